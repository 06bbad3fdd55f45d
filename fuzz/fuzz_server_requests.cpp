// The platform server's request path below the network: the decoding of the path, the refusal
// from the request's head, the form fields, every endpoint's handler on a real database (log-ins,
// registrations, sessions reports, saves), the site address made from the Host header, and the
// picture names of the site.
//
// Input: lines "method", "path" (still escaped), "Host header", "Content-Length" ("-" for none),
// "app token" ("ok" for the right one), then the body.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/AnswerSealer.h"
#include "server/ApiRequests.h"
#include "server/PlatformCatalog.h"
#include "server/PlatformService.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"
#include "server/SitePictures.h"
#include "server/SqliteStorage.h"
#include "server/UrlUnescape.h"

namespace {

struct Server {
  std::filesystem::path folder;
  vum::server::ServerConfig config;
  std::unique_ptr<vum::server::SqliteStorage> storage;
  std::unique_ptr<vum::server::PlatformService> service;
  std::unique_ptr<vum::server::ApiRequests> requests;

  Server() {
    char name[] = "/tmp/fuzz_server_requests.XXXXXX";
    folder = mkdtemp(name);
    config.dataFolder = folder;
    config.appToken = "f00dfeedf00dfeedf00dfeedf00dfeedf00dfeed";
    config.hashCost = {vum::server::HashCost::MIN_MEMORY_KIB, 1};
    config.maxBodyBytes = 1 << 20;
    vum::server::PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
    storage = std::make_unique<vum::server::SqliteStorage>(config.sqlitePath(), false);
    service = std::make_unique<vum::server::PlatformService>(
        *storage, vum::server::PlatformCatalog::load(config.catalogFolder()),
        vum::server::AnswerSealer::fromKeyFile(config.answerKeyPath()),
        vum::server::ServiceSettings{config.hashCost, config.maxFailedLogins, config.lockoutSeconds,
                                     config.resetWindowSeconds});
    requests = std::make_unique<vum::server::ApiRequests>(*service, config);
  }
  ~Server() {
    requests.reset();
    service.reset();
    storage.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

std::string nextLine(std::string& rest) {
  auto end = rest.find('\n');
  std::string line = rest.substr(0, end);
  rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vum::server::ServerLog::setSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  std::string rest(reinterpret_cast<const char*>(data), size);
  const std::string method = nextLine(rest);
  std::string rawPath = nextLine(rest);
  const std::string host = nextLine(rest);
  const std::string length = nextLine(rest);
  const std::string token = nextLine(rest);

  std::vector<char> path(rawPath.begin(), rawPath.end());
  path.push_back('\0');
  path.resize(vum::server::unescapeUrlPart(path.data()) + 1);
  const std::string decoded(path.data());

  const std::string images = "/images/";
  if (decoded.starts_with(images))
    (void)vum::server::findSitePicture(server.config.picturesFolder(), decoded.substr(images.size()));

  const std::string& sent = token == "ok" ? server.config.appToken : token;
  int refused = server.requests->refusal(method, decoded, sent.c_str(), length == "-" ? nullptr : length.c_str());
  if (refused == 0) {
    auto reply = server.requests->answer(method == "POST", decoded, host, rest, 8080);
    if (reply.status == 500) std::abort();  // a handler threw: every input must have an answer
  }
  return 0;
}
