/*
 * Runs a cpp-httplib server on a background thread and answers requests from a table of scripted
 * replies. The constructors pick a plain or TLS server, then start() registers one handler, binds
 * a port and waits until the accept loop runs. Requests reach handle(), which records them, looks
 * up the script for the path, waits if told to, and fills in the response. The mutex guards the
 * scripts, the records and the stop flag, which the test thread and the server's workers share.
 * The OpenSSL macro has to be set before httplib.h is included, or SSLServer is not declared.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "tests/support/server/TestServer.h"

#include <httplib.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "tests/support/server/TestCertificates.h"

namespace testing_support {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "+" into a space and "%XX" into one byte; a malformed or cut-off escape is copied as it
// stands. So "a%20b+c" gives "a b c", while "100%" and "%zz" stay unchanged.
std::string decodeFormText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool RecordedRequest::hasHeader(const std::string& name) const { return header(name).has_value(); }

// With a repeated header the first one received wins.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::form() const {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  // "a=1" moves start to 4, past the size of 3, and the loop ends. A trailing "&" leaves start
  // equal to the size, so "a=1&" yields a second field with empty name and value. An empty body
  // yields no fields.
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string part = body.substr(start, end - start);
    // Splits at the first "=" and before decoding, so "a=b=c" gives "a" and "b=c", and an encoded
    // "%3D" cannot split a field.
    size_t eq = part.find('=');
    if (eq == std::string::npos)
      fields.emplace_back(decodeFormText(part), "");
    else
      fields.emplace_back(decodeFormText(part.substr(0, eq)), decodeFormText(part.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

TestServer::TestServer() : https_(false), server_(std::make_unique<httplib::Server>()) { start(); }

TestServer::TestServer(const TestCertificates& certificates)
    : https_(true),
      server_(std::make_unique<httplib::SSLServer>(certificates.serverCertificateFile().c_str(),
                                                   certificates.serverKeyFile().c_str())) {
  if (!server_->is_valid()) throw std::runtime_error("test server: the HTTPS server could not load its certificate");
  start();
}

void TestServer::start() {
  // One request per connection: an idle kept-alive connection would hold a worker thread, and
  // the server's stop, until its time-out.
  server_->set_keep_alive_max_count(1);
  // The patterns match any path; choosing by path is left to handle(), so scripts can be added
  // while the server runs.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(&req, &res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: no free port on 127.0.0.1");
  // Bound before the thread starts: connections made meanwhile wait in the listen queue.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the accept loop runs would be lost, and the loop would never end.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
  {
    // Setting the flag under the mutex means a handler that has just found it false is already
    // waiting when the notification comes. Held handlers must wake before the join below, or it
    // would wait for them.
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestServer::origin() const {
  return (https_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Replaces an earlier script for the path. A request that has already looked up its script keeps
// its own copy.
void TestServer::reply(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t TestServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::vector<RecordedRequest> TestServer::requestsTo(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_)
    if (r.path == path) out.push_back(r);
  return out;
}

void TestServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void TestServer::handle(const void* request, void* response) {
  const auto& req = *static_cast<const httplib::Request*>(request);
  auto& res = *static_cast<httplib::Response*>(response);
  ScriptedReply scripted{404, "", "text/plain"};
  {
    std::unique_lock lock(mutex_);
    RecordedRequest recorded{req.method, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
    // Recorded before any waiting, so a test can see a request whose answer is still held back.
    requests_.push_back(std::move(recorded));
    auto it = replies_.find(req.path);
    if (it != replies_.end()) scripted = it->second;
    if (scripted.neverAnswer) {
      // Waiting releases the mutex, so other requests and the test's calls go on meanwhile. After
      // the stop the handler falls through and builds its reply as usual.
      stopping_.wait(lock, [this] { return stopRequested_; });
    } else if (scripted.delaySeconds > 0) {
      stopping_.wait_for(lock, std::chrono::duration<double>(scripted.delaySeconds), [this] { return stopRequested_; });
    }
  }
  res.status = scripted.status;
  for (const auto& [name, value] : scripted.headers) res.set_header(name, value);
  if (scripted.streamBytes == 0) {
    res.set_content(scripted.body, scripted.contentType);
    return;
  }
  auto chunk = std::make_shared<std::string>(64 * 1024, 'x');
  // The provider runs after handle() has returned, and copies of the lambda must share one
  // countdown, hence the shared pointers. A stream of 100,000 bytes goes out as 65,536 and then
  // 34,464.
  auto left = std::make_shared<size_t>(scripted.streamBytes);
  // Ends when everything is sent or the peer stops reading (the sink's write fails).
  auto provide = [this, chunk, left](httplib::DataSink& sink) {
    if (*left == 0) return false;
    size_t n = std::min(*left, chunk->size());
    if (!sink.write(chunk->data(), n)) return false;
    *left -= n;
    // Atomic, because this runs outside the mutex while a test may be reading the count.
    bytesStreamed_ += n;
    if (*left == 0 && sink.done) sink.done();
    return true;
  };
  if (scripted.declareLength) {
    res.set_content_provider(scripted.streamBytes, scripted.contentType,
                             [provide](size_t, size_t, httplib::DataSink& sink) { return provide(sink); });
  } else {
    res.set_chunked_content_provider(scripted.contentType,
                                     [provide](size_t, httplib::DataSink& sink) { return provide(sink); });
  }
}

}  // namespace testing_support
