#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

class TestCertificates;

// What the server answers on one path.
struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  double delaySeconds = 0;   // before answering
  bool neverAnswer = false;  // hold the request until the server stops
  std::vector<std::pair<std::string, std::string>> headers = {};
  // Non-zero: the body is this many bytes made as they are sent, never held whole; chunked unless
  // the length is declared.
  size_t streamBytes = 0;
  bool declareLength = false;

  static ScriptedReply never() {
    ScriptedReply r;
    r.neverAnswer = true;
    return r;
  }
  static ScriptedReply redirect(int status, std::string location) {
    ScriptedReply r{status, "moved", "text/plain"};
    r.headers.emplace_back("Location", std::move(location));
    return r;
  }
  static ScriptedReply stream(size_t bytes, bool declareLength) {
    ScriptedReply r{200, "", "application/octet-stream"};
    r.streamBytes = bytes;
    r.declareLength = declareLength;
    return r;
  }
};

struct RecordedRequest {
  std::string method;
  std::string path;  // without the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  bool hasHeader(const std::string& name) const;
  // The header's value, or none; names compare without case.
  std::optional<std::string> header(const std::string& name) const;
  // The body read as "application/x-www-form-urlencoded", fields in their order, decoded.
  std::vector<std::pair<std::string, std::string>> form() const;
};

// A real HTTP or HTTPS peer on 127.0.0.1 for the tests, running in its own threads. Replies are
// scripted per path (any method); paths without a script answer 404. Every request is recorded
// in the order it arrived.
class TestServer {
 public:
  // Plain HTTP.
  TestServer();
  // HTTPS with the server certificate of the given authority.
  explicit TestServer(const TestCertificates& certificates);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", or "https://localhost:PORT" (the name the certificate was made for).
  std::string origin() const;

  void reply(const std::string& path, ScriptedReply reply);

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  // Requests to a path, in order.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  void clearRequests();
  // Body bytes of streamed replies handed to the connection so far.
  size_t bytesStreamed() const { return bytesStreamed_; }

 private:
  void start();
  void handle(const void* request, void* response);

  bool https_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopRequested_ = false;
  std::map<std::string, ScriptedReply> replies_;
  std::vector<RecordedRequest> requests_;
  std::atomic<size_t> bytesStreamed_{0};
};

}  // namespace testing_support
