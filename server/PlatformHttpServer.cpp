#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/PlatformHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/VumEndpoints.h"
#include "server/SecretHasher.h"
#include "server/SelfSignedCertificate.h"
#include "server/ServerLog.h"
#include "server/SitePictures.h"
#include "server/TextFiles.h"
#include "server/WebPage.h"

namespace vum::server {

namespace Endpoints = Qerto::Framework::Managers::VumEndpoints;

namespace {

void logRequest(const httplib::Request& req, int status, std::chrono::steady_clock::time_point began) {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
  // The path only: query strings and bodies may hold secrets.
  ServerLog::write(req.method + " " + req.path + " " + std::to_string(status) + " " + std::to_string(micros / 1000) +
                   "." + std::to_string(micros % 1000 / 100) + "ms");
}

// The HTTP library hands each accepted connection to one task, which serves it for as long as the
// client keeps it open (idle ones up to the keep-alive timeout). With a fixed number of threads,
// the connections beyond it would wait, unserved, until another client went away. These threads
// grow with the connections, up to a bound: a thread is started whenever a connection arrives and
// every thread is busy. Threads that are started stay (idle ones wait on a condition and cost
// only their stacks) until the server stops.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t most) : most_(std::max<std::size_t>(1, most)) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    if (idle_ >= jobs_.size() || threads_.size() >= most_) {
      ready_.notify_one();
      return;
    }
    threads_.emplace_back([this] { work(); });
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (jobs_.empty()) return;  // stopping, and every connection taken has been served
      auto fn = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;  // only grows, and is joined only once the listener stops enqueuing
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

PlatformHttpServer::PlatformHttpServer(PlatformService& service, const ServerConfig& config)
    : service_(service), config_(config) {
  if (config_.appToken.empty()) throw std::runtime_error("no app token is configured");
  if (ensureCertificate(config_.certPath(), config_.keyPath()))
    ServerLog::write("generated a self-signed certificate: " + config_.certPath().string());
  api_ = std::make_unique<httplib::SSLServer>(config_.certPath().c_str(), config_.keyPath().c_str());
  if (!api_->is_valid()) throw std::runtime_error("cannot load the certificate " + config_.certPath().string());
  probe_ = std::make_unique<httplib::Server>();

  std::size_t threads = static_cast<std::size_t>(std::max(2, config_.threads));
  api_->new_task_queue = [threads] { return new ConnectionThreads(threads); };
  api_->set_payload_max_length(config_.maxBodyBytes);
  api_->set_keep_alive_max_count(1000);
  api_->set_keep_alive_timeout(2);
  api_->set_tcp_nodelay(true);
  api_->set_read_timeout(30, 0);
  api_->set_write_timeout(30, 0);

  // The web page before the API's catch-all: the first matching route serves a request.
  api_->Get("/play/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    auto began = std::chrono::steady_clock::now();
    res.status = 404;
    if (auto page = findWebPageFile(config_.webFolder, req.matches[1].str())) {
      try {
        res.set_content(readTextFile(page->file), page->contentType);
        res.set_header("Cache-Control", "no-cache");
        res.status = 200;
      } catch (const std::exception& e) {
        ServerLog::write(std::string("web page file unreadable: ") + e.what());
      }
    }
    logRequest(req, res.status, began);
  });
  auto api = [this](const httplib::Request& req, httplib::Response& res) { handleApi(&req, &res); };
  api_->Get(".*", api);
  // POST bodies are read here: the library's own reading answers 413 to any form body over
  // 8 KiB, whatever the payload bound, which would refuse every sessions report beyond a few
  // dozen sessions. The library still applies the payload bound while this reads.
  api_->Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    std::string body;
    const bool complete = read([&body](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    if (!complete) {
      if (res.status < 400) res.status = 400;
      return;
    }
    httplib::Request withBody = req;
    withBody.body = std::move(body);
    handleApi(&withBody, &res);
  });
  // A body over the bound never reaches the handlers; the library answers 413 itself.
  api_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.status == 413) ServerLog::write(req.method + " " + req.path + " 413 body too large");
  });

  probe_->new_task_queue = [] { return new httplib::ThreadPool(4); };
  probe_->set_payload_max_length(4096);
  // The site is public and carries no credentials: any page may read it, so the web page, whose
  // origin is the API's HTTPS listener, reaches the probe and the pictures on this other port.
  probe_->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  probe_->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });
  // The catalog's pictures: files of the pictures folder by plain name, nothing else.
  probe_->Get("/images/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    auto began = std::chrono::steady_clock::now();
    res.status = 404;
    if (auto picture = findSitePicture(config_.picturesFolder(), req.matches[1].str())) {
      try {
        res.set_content(readTextFile(picture->file), picture->contentType);
        res.status = 200;
      } catch (const std::exception& e) {
        ServerLog::write(std::string("picture unreadable: ") + e.what());
      }
    }
    logRequest(req, res.status, began);
  });
}

PlatformHttpServer::~PlatformHttpServer() { stop(); }

void PlatformHttpServer::handleApi(const void* request, void* response) {
  const auto& req = *static_cast<const httplib::Request*>(request);
  auto& res = *static_cast<httplib::Response*>(response);
  auto began = std::chrono::steady_clock::now();
  const std::string apiPath(Endpoints::API_PATH);
  if (!req.path.starts_with(apiPath + "/")) {
    res.status = 404;
    logRequest(req, res.status, began);
    return;
  }
  std::string token = req.get_header_value(std::string(Endpoints::APP_TOKEN_HEADER));
  if (!SecretHasher::constantTimeEquals(token, config_.appToken)) {
    res.status = 401;
    logRequest(req, res.status, began);
    return;
  }
  try {
    // The site as this client reaches the server: the host it asked for, on the site's port.
    auto site = siteAddress(req.get_header_value("Host"), config_.bindAddress, probePort_);
    auto reply =
        service_.handle(req.method == "POST", req.path.substr(apiPath.size()), FormFields::parse(req.body), site);
    res.status = reply.status;
    if (!reply.body.empty()) res.set_content(reply.body, "application/json; charset=utf-8");
  } catch (const std::exception& e) {
    ServerLog::write(std::string("request failed: ") + req.path + ": " + e.what());
    res.status = 500;
  }
  logRequest(req, res.status, began);
}

void PlatformHttpServer::start() {
  // TLS writes to a client that has gone away raise SIGPIPE, whose default ends the process:
  // a disconnecting client must only end its own request.
  std::signal(SIGPIPE, SIG_IGN);
  auto bind = [this](httplib::Server& server, int port, const char* what) {
    int bound = port == 0 ? server.bind_to_any_port(config_.bindAddress)
                          : (server.bind_to_port(config_.bindAddress, port) ? port : -1);
    if (bound <= 0)
      throw std::runtime_error(std::string("cannot listen for ") + what + " on " + config_.bindAddress + ":" +
                               std::to_string(port));
    return bound;
  };
  httpsPort_ = bind(*api_, config_.httpsPort, "HTTPS");
  probePort_ = bind(*probe_, config_.probePort, "the probe");
  apiThread_ = std::thread([this] { api_->listen_after_bind(); });
  probeThread_ = std::thread([this] { probe_->listen_after_bind(); });
  // A stop() that comes before a listening thread has started running is ignored by the HTTP
  // library, and that thread would then never end: start() returns only once both run.
  for (int waited = 0; (!api_->is_running() || !probe_->is_running()) && waited < 10000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ServerLog::write("listening: https://" + config_.bindAddress + ":" + std::to_string(httpsPort_) +
                   std::string(Endpoints::API_PATH) + ", probe http://" + config_.bindAddress + ":" +
                   std::to_string(probePort_) + "/");
}

void PlatformHttpServer::stop() {
  if (api_) api_->stop();
  if (probe_) probe_->stop();
  if (apiThread_.joinable()) apiThread_.join();
  if (probeThread_.joinable()) probeThread_.join();
}

}  // namespace vum::server
