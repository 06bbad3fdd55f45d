/*
 * Creates requests and settles their failures, leaving the transfer to a backend. Each factory
 * builds the shared object first and then starts it, so the caller gets a request that has already
 * been told to start. Failure, abort and destruction all go through detach().
 */
#include "engine/net/HttpRequest.h"

// The parts of a request that do not depend on the transfer backend (HttpRequestCurl.cpp, or
// HttpRequestBrowser.cpp in the browser build).
namespace engine::net {

HttpRequest::HttpRequest(Private, std::string url, ReplyLimits limits)
    : url_(std::move(url)), limits_(std::move(limits)) {}

HttpRequest::~HttpRequest() { detach(); }

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url, const Headers& headers, ReplyLimits limits) {
  // make_shared needs a public constructor, so the private tag type marks it as meant for the
  // factories.
  auto request = std::make_shared<HttpRequest>(Private{}, std::move(url), std::move(limits));
  request->start(Method::Get, {}, headers, false);
  return request;
}

std::shared_ptr<HttpRequest> HttpRequest::post(std::string url, const Form& form, const Headers& headers,
                                               ReplyLimits limits) {
  auto request = std::make_shared<HttpRequest>(Private{}, std::move(url), std::move(limits));
  request->start(Method::Post, encodeForm(form), headers, false);
  return request;
}

std::shared_ptr<HttpRequest> HttpRequest::getFollowingRedirects(std::string url, ReplyLimits limits) {
  auto request = std::make_shared<HttpRequest>(Private{}, std::move(url), std::move(limits));
  request->start(Method::Get, {}, {}, true);
  return request;
}

std::string HttpRequest::overCapMessage() const {
  std::string cap = std::to_string(limits_.maxBodyBytes) + " bytes";
  if (!limits_.capName.empty()) cap += " (" + limits_.capName + ")";
  return "Reply longer than its cap of " + cap;
}

void HttpRequest::fail(std::string error) {
  detach();
  // Bytes received before the failure are dropped, so no partial reply is left in text().
  body_.clear();
  status_ = 0;
  error_ = std::move(error);
  done_ = true;
}

void HttpRequest::release() {
  // Without this check a late abort would overwrite a good reply with an error.
  if (done_) return;
  fail("Request aborted");
}

}  // namespace engine::net
