#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/PlatformService.h"
#include "server/ServerConfig.h"

namespace vum::server {

// What the HTTPS port does with one request, apart from the network: which requests are refused
// from their head alone, and the answer to the others once their body is in.
class ApiRequests {
 public:
  ApiRequests(PlatformService& service, const ServerConfig& config) : service_(service), config_(config) {}

  // From the method, the path (decoded, without the query), the app token header and the declared
  // body length (Content-Length; none for a chunked body): the status to refuse the request with
  // before a byte of its body is read, or 0 when the body is to be read. In this order: 404 for a
  // method other than GET and POST or a path outside the API, 401 without the right token, 404 or
  // 405 for a path and method no row takes, 413 for a length over max_body_bytes, 400 for a length
  // that is not a number.
  int refusal(std::string_view method, const std::string& path, const char* token, const char* declaredLength) const;
  // The reply to a request that passed refusal(); `host` is its Host header (may be empty), and
  // `sitePort` the port the site is served on, `credential` the player credential header if it came.
  PlatformService::Reply answer(bool isPost, const std::string& path, std::string_view host, const std::string& body,
                                int sitePort, const std::optional<std::string>& credential = std::nullopt);

  std::size_t maxBodyBytes() const { return config_.maxBodyBytes; }

 private:
  PlatformService& service_;
  const ServerConfig& config_;
};

}  // namespace vum::server
