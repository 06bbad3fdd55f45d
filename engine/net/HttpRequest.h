#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

// Extra request headers and form fields, in the order they are sent.
using Headers = std::vector<std::pair<std::string, std::string>>;
using Form = std::vector<std::pair<std::string, std::string>>;

// "application/x-www-form-urlencoded" text of the fields in their order: ASCII letters, digits
// and "*-._" as they are, a space as "+", every other byte of the UTF-8 text as %XX.
std::string encodeForm(const Form& form);

// What a request takes back. A reply body longer than the cap fails the request (a network-level
// failure, so the reply is empty) and writes a warning naming the cap: a peer cannot grow the
// app's memory beyond it.
struct ReplyLimits {
  size_t maxBodyBytes = size_t{1024} * 1024;
  // The setting the cap comes from, named in the warning; may be empty.
  std::string capName;
};

// An asynchronous HTTP request. It starts when it is made and advances once per frame (see
// HttpClient); nothing blocks. A frame task can wait for it with `co_await request`.
//
// A request fails when it ends at the network level (no connection, TLS rejected, a time limit
// reached, a reply over its cap, aborted) or with an HTTP status of 400 or above: error() is then
// present. After a network-level failure the reply is empty; a failed status keeps the body the
// server sent.
//
// Redirects: get() and post() follow none (a 3xx answer is the reply), since the headers they
// carry may be credentials that libcurl would hand to whatever host a redirect names. In the
// browser a redirect's status is hidden from the page: such a reply has the status 300 and no
// body.
// getFollowingRedirects() sends no header of ours and follows up to ten, never from https to
// plain http.
//
// Holders share the handle: releasing it early aborts the transfer, and every holder then finds
// it done, failed and empty. When the last holder lets go of a running request, it is aborted.
class HttpRequest {
 public:
  static std::shared_ptr<HttpRequest> get(std::string url, const Headers& headers = {}, ReplyLimits limits = {});
  // A form POST ("application/x-www-form-urlencoded", UTF-8).
  static std::shared_ptr<HttpRequest> post(std::string url, const Form& form, const Headers& headers = {},
                                           ReplyLimits limits = {});
  // A GET of a public address, such as a picture named in a reply.
  static std::shared_ptr<HttpRequest> getFollowingRedirects(std::string url, ReplyLimits limits = {});

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  bool failed() const { return error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }
  // The HTTP status of the final response; 0 while running or when no response came.
  long status() const { return status_; }
  const std::string& text() const { return body_; }
  std::span<const unsigned char> bytes() const {
    return {reinterpret_cast<const unsigned char*>(body_.data()), body_.size()};
  }

  // Aborts a request that is still running; a finished request keeps its outcome.
  void release();

 private:
  friend class HttpClient;
  struct Private {};

 public:
  HttpRequest(Private, std::string url, ReplyLimits limits);

 private:
  enum class Method { Get, Post };
  void start(Method method, std::string body, const Headers& headers, bool followRedirects);
  void finish(int curlResult);
  // The browser build: takes the outcome of the page's finished fetch.
  void collect();
  void fail(std::string error);
  void detach();
  std::string overCapMessage() const;

  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static size_t onHeader(char* data, size_t size, size_t count, void* self);

  std::string url_;
  void* easy_ = nullptr;        // CURL*, while running
  int fetch_ = 0;               // the page's fetch in the browser build, while running
  void* headerList_ = nullptr;  // curl_slist*, while running
  std::string postBody_;
  bool done_ = false;
  std::optional<std::string> error_;
  long status_ = 0;
  std::string statusLine_;
  std::string body_;
  std::string curlError_;
  ReplyLimits limits_;
  bool overCap_ = false;
  // What went wrong inside a libcurl callback, which must never let an exception out.
  std::optional<std::string> callbackError_;
};

}  // namespace engine::net
