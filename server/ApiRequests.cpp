/*
 * Judges and answers API calls in two steps. refusal needs only the method, path, token and
 * declared length, and returns the status to refuse with or 0 to go on; answer then parses the
 * body and hands the call to the service. answer relies on the path prefix having been checked,
 * since it cuts the prefix off by length alone.
 */
#include "server/ApiRequests.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/VumEndpoints.h"
#include "server/FormFields.h"
#include "server/SecretHasher.h"
#include "server/ServerLog.h"
#include "server/SitePictures.h"

namespace vum::server {

namespace ApiEndpoints = Qerto::Framework::Managers::VumEndpoints;

int ApiRequests::refusal(std::string_view method, const std::string& path, const char* token,
                         const char* declaredLength) const {
  const std::string apiPath(ApiEndpoints::API_PATH);
  if ((method != "GET" && method != "POST") || !path.starts_with(apiPath + "/")) return 404;
  // Checked before the path is looked up, so below the prefix a caller without the token gets 401
  // for known and unknown paths alike.
  if (!token || !SecretHasher::constantTimeEquals(token, config_.appToken)) return 401;
  if (int status = PlatformService::statusOfPath(method == "POST", path.substr(apiPath.size()))) return status;
  if (!declaredLength) return 0;
  std::uint64_t length = 0;
  const char* end = declaredLength + std::strlen(declaredLength);
  auto [last, error] = std::from_chars(declaredLength, end, length);
  // A number too large for 64 bits is still a number, hence 413; "12x", "-5" or an empty value
  // gives 400.
  if (error == std::errc::result_out_of_range) return 413;
  if (error != std::errc() || last != end) return 400;
  return length > config_.maxBodyBytes ? 413 : 0;
}

PlatformService::Reply ApiRequests::answer(bool isPost, const std::string& path, std::string_view host,
                                           const std::string& body, int sitePort,
                                           const std::optional<std::string>& credential) {
  const std::string apiPath(ApiEndpoints::API_PATH);
  try {
    // The site as this client reaches the server: the host it asked for, on the site's port.
    auto site = siteAddress(host, config_.bindAddress, sitePort);
    return service_.handle(isPost, path.substr(apiPath.size()), FormFields::parse(body), site, credential);
  } catch (const std::exception& e) {
    // A standard exception ends as this log line and an empty 500 reply instead of reaching the
    // caller.
    ServerLog::write(std::string("request failed: ") + path + ": " + e.what());
    return {500, ""};
  }
}

}  // namespace vum::server
