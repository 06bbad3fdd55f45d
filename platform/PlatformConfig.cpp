/*
 * Builds the platform's settings from a JSON text, lays command line values over them and checks
 * the result. load() runs these steps in order: fromFile() reads and parses, apply() overrides,
 * and validate() turns the list from problems() into one ConfigError. load() only returns the
 * settings; they come into use through setCurrent(), which replaces the one static object that
 * current() reads. Parsing refuses wrong types and unknown URLType names, while addresses, token
 * and caps are judged only after the overrides.
 */
#include "platform/PlatformConfig.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Storage.h"
#include "platform/VumEndpoints.h"

namespace Qerto::Framework::Managers {

namespace {

constexpr size_t APP_TOKEN_LENGTH = 40;

// The one object behind current() and setCurrent(). It is assigned to, never replaced, so a
// reference from current() stays valid and shows the new values after a later setCurrent() or a
// reset.
PlatformConfig& currentConfig() {
  static PlatformConfig config;
  // The initializer of a static runs once, so the reset is registered at the first access and not
  // again.
  static const bool registered = [] {
    engine::StaticState::registerReset([] { config = PlatformConfig{}; });
    return true;
  }();
  (void)registered;
  return config;
}

// For example "../ca.pem" with the base folder "/etc/app" gives "/etc/ca.pem". An empty name must
// stay empty, as it stands for no CA file; joined to the folder it would name the folder itself.
std::string resolved(const std::string& file, const std::filesystem::path& baseFolder) {
  if (file.empty() || baseFolder.empty() || std::filesystem::path(file).is_absolute()) return file;
  return (baseFolder / file).lexically_normal().string();
}

// "scheme://host[:port]" followed by the rest; false when there is no host.
bool splitAddress(std::string_view url, std::string_view scheme, std::string_view& rest) {
  if (!url.starts_with(scheme)) return false;
  std::string_view afterScheme = url.substr(scheme.size());
  size_t slash = afterScheme.find('/');
  std::string_view host = afterScheme.substr(0, slash);
  // Before the first slash, "?" or "#" would start a query or fragment and "@" would end user
  // information, so what was cut out would not be a plain host and port.
  if (host.empty() || host.find_first_of(" ?#@") != std::string_view::npos) return false;
  rest = slash == std::string_view::npos ? std::string_view{} : afterScheme.substr(slash);
  return true;
}

std::string checkServerAddress(const char* which, const std::string& url) {
  std::string_view path;
  // The path must match exactly: a trailing slash or a query after it is refused, and so is an
  // empty address, which lacks the scheme.
  if (splitAddress(url, "https://", path) && path == VumEndpoints::API_PATH) return "";
  return std::string("The ") + which + " server address must be an HTTPS address whose path is " +
         std::string(VumEndpoints::API_PATH) + " (for example https://localhost:8443" +
         std::string(VumEndpoints::API_PATH) + "), not \"" + url + "\"";
}

// A member that is absent or null leaves the field as it was, which is how the defaults of
// PlatformConfig survive. The JSON library's exception becomes a ConfigError that names the
// member.
template <class T>
void take(const engine::json::Value& v, const char* key, T& field) {
  auto it = v.find(key);
  if (it == v.end() || it->is_null()) return;
  try {
    it->get_to(field);
  } catch (const nlohmann::json::exception&) {
    throw ConfigError(std::string("The configuration member \"") + key + "\" has the wrong type");
  }
}

}  // namespace

std::optional<EUrlType> urlTypeFromName(std::string_view name) {
  // Names are matched exactly, case included, through urlTypeName(). A new enumerator has to be
  // added both to this list and to the switch there.
  for (EUrlType t :
       {EUrlType::Development, EUrlType::Production, EUrlType::DevelopmentHTTPS, EUrlType::ProductionHTTPS})
    if (name == urlTypeName(t)) return t;
  return std::nullopt;
}

const char* urlTypeName(EUrlType type) {
  switch (type) {
    case EUrlType::Development:
      return "Development";
    case EUrlType::Production:
      return "Production";
    case EUrlType::DevelopmentHTTPS:
      return "DevelopmentHTTPS";
    case EUrlType::ProductionHTTPS:
      return "ProductionHTTPS";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an int.
  return "";
}

const PlatformConfig& PlatformConfig::current() { return currentConfig(); }

void PlatformConfig::setCurrent(PlatformConfig config) {
  // Must come before the next line, which moves the strings out of config.
  engine::net::HttpClient::setCaFile(config.caFile);
  currentConfig() = std::move(config);
}

PlatformConfig PlatformConfig::fromText(std::string_view text, const std::filesystem::path& baseFolder) {
  engine::json::Value v;
  try {
    v = engine::json::Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw ConfigError(std::string("The configuration is not valid JSON: ") + e.what());
  }
  if (!v.is_object()) throw ConfigError("The configuration must be a JSON object");
  // Has to agree with the take() calls below: a member read there but not listed here would be
  // reported as ignored although it took effect.
  static const std::vector<std::string> known{"URLType",       "developmentURL", "productionURL",  "siteURL",
                                              "appToken",      "gameID",         "debug",          "caFile",
                                              "maxReplyBytes", "maxProbeBytes",  "maxPictureBytes"};
  for (const auto& [key, value] : v.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      engine::Log::warning("Configuration member \"" + key + "\" is not a setting and is ignored");

  PlatformConfig config;
  std::string urlType;
  take(v, "URLType", urlType);
  // A missing, null or empty "URLType" keeps the default, Development; any other unknown name is
  // an error.
  if (!urlType.empty()) {
    auto type = urlTypeFromName(urlType);
    if (!type) throw ConfigError("\"URLType\" must be Development, Production, DevelopmentHTTPS or ProductionHTTPS");
    config.URLType = *type;
  }
  take(v, "developmentURL", config.developmentURL);
  take(v, "productionURL", config.productionURL);
  take(v, "siteURL", config.siteURL);
  take(v, "appToken", config.appToken);
  take(v, "gameID", config.gameID);
  take(v, "debug", config.debug);
  take(v, "caFile", config.caFile);
  take(v, "maxReplyBytes", config.maxReplyBytes);
  take(v, "maxProbeBytes", config.maxProbeBytes);
  take(v, "maxPictureBytes", config.maxPictureBytes);
  // Only a name from the text is taken from baseFolder. One given in Overrides comes later, in
  // apply(), and stays as typed.
  config.caFile = resolved(config.caFile, baseFolder);
  return config;
}

PlatformConfig PlatformConfig::fromFile(const std::filesystem::path& file) {
  auto text = engine::storage::readFile(file);
  if (!text) throw ConfigError("The configuration file " + file.string() + " cannot be read");
  try {
    return fromText(*text, file.parent_path());
  } catch (const ConfigError& e) {
    // fromText() does not know where its text came from, so the file's name is put in front here.
    throw ConfigError(file.string() + ": " + e.what());
  }
}

std::optional<std::filesystem::path> PlatformConfig::packagedFile() {
  return engine::storage::Resources::locate("Config/platform");
}

// A value that is set but empty still counts: an empty caFile override clears the one from the
// file.
void PlatformConfig::apply(const Overrides& o) {
  if (o.URLType) URLType = *o.URLType;
  if (o.developmentURL) developmentURL = *o.developmentURL;
  if (o.productionURL) productionURL = *o.productionURL;
  if (o.siteURL) siteURL = *o.siteURL;
  if (o.appToken) appToken = *o.appToken;
  if (o.gameID) gameID = *o.gameID;
  if (o.debug) debug = *o.debug;
  if (o.caFile) caFile = *o.caFile;
}

std::vector<std::string> PlatformConfig::problems() const {
  std::vector<std::string> out;
  bool tokenOk = appToken.size() == APP_TOKEN_LENGTH && std::all_of(appToken.begin(), appToken.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                 });
  // The token is a secret: the message tells its length, never its text.
  if (!tokenOk)
    out.push_back(
        "The app token must be 40 lowercase hexadecimal characters (\"appToken\" in the configuration file or "
        "--app-token); the one set has " +
        std::to_string(appToken.size()) + " characters" +
        (appToken.size() == APP_TOKEN_LENGTH ? ", not all of them lowercase hexadecimal digits" : ""));
  bool development = URLType == EUrlType::Development || URLType == EUrlType::DevelopmentHTTPS;
  // The address of the server in use is required. The other one may be left empty, but once given
  // it has to be valid too.
  if (development || !developmentURL.empty())
    if (auto p = checkServerAddress("development", developmentURL); !p.empty()) out.push_back(p);
  if (!development || !productionURL.empty())
    if (auto p = checkServerAddress("production", productionURL); !p.empty()) out.push_back(p);
  std::string_view sitePath;
  if (!splitAddress(siteURL, "http://", sitePath) || !(sitePath.empty() || sitePath == "/"))
    out.push_back(
        "The public web site root must be a plain HTTP address without a path (for example "
        "http://localhost:8080), not \"" +
        siteURL + "\"");
  for (auto [name, cap] : {std::pair{"maxReplyBytes", maxReplyBytes}, std::pair{"maxProbeBytes", maxProbeBytes},
                           std::pair{"maxPictureBytes", maxPictureBytes}})
    if (cap <= 0)
      out.push_back(std::string("\"") + name + "\" must be a positive number of bytes, not " + std::to_string(cap));
  if (!caFile.empty() && !std::filesystem::is_regular_file(caFile))
    out.push_back("The CA file " + caFile + " does not exist");
  return out;
}

void PlatformConfig::validate() const {
  auto list = problems();
  if (list.empty()) return;
  std::string message = "The platform configuration cannot be used:";
  for (const auto& p : list) message += "\n  - " + p;
  throw ConfigError(message);
}

PlatformConfig PlatformConfig::load(const std::optional<std::filesystem::path>& file, const Overrides& overrides) {
  // A given file is the only candidate: when it cannot be read, fromFile() throws and the packaged
  // one is not tried.
  auto chosen = file ? file : packagedFile();
  if (!chosen)
    throw ConfigError(
        "No platform configuration: the packaged Config/platform file is missing; give one with --config FILE");
  PlatformConfig config = fromFile(*chosen);
  // Overriding before the check lets the command line supply a token or address that the file
  // lacks or has wrong. A member of the wrong type fails earlier, in fromFile().
  config.apply(overrides);
  config.validate();
  return config;
}

}  // namespace Qerto::Framework::Managers
