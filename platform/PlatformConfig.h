#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EUrlType.h"

namespace Qerto::Framework::Managers {

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform's settings: which server, its addresses, the app token, the game and the debug
// flag. They come from the app's configuration file (JSON, members named as the fields below,
// "URLType" by name); the app's command line may set each of them over the file (see Overrides).
struct PlatformConfig {
  EUrlType URLType = EUrlType::Development;
  // Base addresses of the two servers: HTTPS, with the path "/wsmobile/v1".
  std::string developmentURL;
  std::string productionURL;
  // The public web site root used by the connectivity probe: plain HTTP, no path.
  std::string siteURL;
  // 40 lowercase hexadecimal characters, sent with every API request.
  std::string appToken;
  int gameID = 0;
  bool debug = false;
  // PEM file of further authorities to trust (a local server's); empty for the system's alone.
  std::string caFile;
  // Caps of the reply bodies, in bytes; a longer reply fails its request. The largest API reply is
  // a game save as long as a cached session may be (5,242,880 UTF-16 code units), which JSON
  // escaping may take to 30 MiB. The site root is a home page or a captive portal's answer.
  // Pictures are icons of at most 2048 x 2048 pixels.
  int64_t maxReplyBytes = int64_t{32} * 1024 * 1024;
  int64_t maxProbeBytes = int64_t{2} * 1024 * 1024;
  int64_t maxPictureBytes = int64_t{8} * 1024 * 1024;

  // The settings in use; empty until the app (or a test) sets them.
  static const PlatformConfig& current();
  // Makes these the settings in use and hands the CA file to the HTTP layer.
  static void setCurrent(PlatformConfig config);

  // Reads a configuration text; a relative CA file is taken from baseFolder. Throws ConfigError.
  static PlatformConfig fromText(std::string_view text, const std::filesystem::path& baseFolder = {});
  static PlatformConfig fromFile(const std::filesystem::path& file);
  // The app's configuration file among the packaged resources ("Config/platform"), if shipped.
  static std::optional<std::filesystem::path> packagedFile();

  // Values given over the configuration file (the app's command line); unset ones leave the
  // file's value.
  struct Overrides {
    std::optional<EUrlType> URLType;
    std::optional<std::string> developmentURL;
    std::optional<std::string> productionURL;
    std::optional<std::string> siteURL;
    std::optional<std::string> appToken;
    std::optional<int> gameID;
    std::optional<bool> debug;
    std::optional<std::string> caFile;
  };
  void apply(const Overrides& overrides);

  // What is wrong with the settings, one clear sentence each; empty when they can be used.
  std::vector<std::string> problems() const;
  // Throws ConfigError naming every problem.
  void validate() const;

  // The app's start: the given file or else the packaged one, then the overrides; checked.
  // Throws ConfigError.
  static PlatformConfig load(const std::optional<std::filesystem::path>& file, const Overrides& overrides);
};

std::optional<EUrlType> urlTypeFromName(std::string_view name);
const char* urlTypeName(EUrlType type);

}  // namespace Qerto::Framework::Managers
