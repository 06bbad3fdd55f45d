/*
 * Moves the server's settings between a ServerConfig and the JSON file in its data folder, and
 * checks their ranges. load() starts from the defaults and overwrites just the keys it finds; it
 * checks no ranges, so validate() has to run once the final values are in. save() writes the same
 * keys that load() reads, so a key added to one belongs in the other too.
 */
#include "server/ServerConfig.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/TextFiles.h"

namespace vum::server {

namespace {

// Leaves the field at its default when the key is missing or null. A value of the wrong kind, such
// as text for a port, throws the JSON library's exception, which load() turns into its own.
template <class T>
void take(const nlohmann::json& j, const char* key, T& field) {
  auto it = j.find(key);
  if (it != j.end() && !it->is_null()) it->get_to(field);
}

}  // namespace

ServerConfig ServerConfig::load(const std::filesystem::path& dataFolder) {
  ServerConfig config;
  config.dataFolder = dataFolder;
  auto file = dataFolder / FILE_NAME;
  // A folder without a settings file is no error: the defaults are returned, with an empty app
  // token.
  if (!std::filesystem::exists(file)) return config;
  try {
    auto j = nlohmann::json::parse(readTextFile(file));
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    std::string cert, key;
    take(j, "bind_address", config.bindAddress);
    take(j, "https_port", config.httpsPort);
    take(j, "probe_port", config.probePort);
    take(j, "site_port", config.sitePort);
    take(j, "app_token", config.appToken);
    take(j, "cert_file", cert);
    take(j, "key_file", key);
    take(j, "max_body_bytes", config.maxBodyBytes);
    take(j, "hash_memory_kib", config.hashCost.memoryKiB);
    take(j, "hash_passes", config.hashCost.passes);
    take(j, "max_failed_logins", config.maxFailedLogins);
    take(j, "lockout_seconds", config.lockoutSeconds);
    take(j, "reset_window_seconds", config.resetWindowSeconds);
    take(j, "credential_seconds", config.credentialSeconds);
    take(j, "retain_days", config.retainDays);
    take(j, "threads", config.threads);
    take(j, "max_connections", config.maxConnections);
    take(j, "max_connections_per_address", config.maxConnectionsPerAddress);
    take(j, "header_seconds", config.headerSeconds);
    take(j, "storage", config.storage);
    take(j, "postgres", config.postgresConnection);
    take(j, "postgres_connections", config.postgresConnections);
    take(j, "sqlite_sync", config.sqliteSync);
    // An empty path counts as not set, so certPath() and keyPath() go on naming the files in the
    // data folder. A given path is taken as written and is not joined to that folder.
    if (!cert.empty()) config.certFile = cert;
    if (!key.empty()) config.keyFile = key;
  } catch (const nlohmann::json::exception& e) {
    // Reached for broken JSON and for values of the wrong kind; adds the file's path, which the
    // library's message lacks.
    throw std::runtime_error("unreadable " + file.string() + ": " + e.what());
  }
  return config;
}

void ServerConfig::validate() const {
  // Both ends are allowed. The values are long long so that int and 32-bit unsigned settings are
  // compared without wrapping.
  auto within = [](const char* name, long long value, long long low, long long high) {
    if (value < low || value > high)
      throw std::invalid_argument(std::string(name) + " " + std::to_string(value) + " is not in " +
                                  std::to_string(low) + " to " + std::to_string(high));
  };
  // The upper end is 2147483647, which also bounds max_body_bytes to just under 2 GiB.
  auto positive = [&](const char* name, long long value) { within(name, value, 1, INT32_MAX); };
  auto oneOf = [](const char* name, const std::string& value, const auto& names) {
    if (std::find(names.begin(), names.end(), value) == names.end())
      throw std::invalid_argument(std::string(name) + " \"" + value + "\" is none of the known names");
  };
  within("https_port", httpsPort, 0, MAX_PORT);
  within("probe_port", probePort, 0, MAX_PORT);
  within("site_port", sitePort, 0, MAX_PORT);
  // Capped before the cast, as a size above INT64_MAX would turn negative and the message would
  // show a number nobody set. The capped value is still far above the limit and is refused.
  positive("max_body_bytes", static_cast<long long>(std::min<std::size_t>(maxBodyBytes, INT64_MAX)));
  within("hash_memory_kib", hashCost.memoryKiB, HashCost::MIN_MEMORY_KIB, HashCost::MAX_MEMORY_KIB);
  within("hash_passes", hashCost.passes, 1, HashCost::MAX_PASSES);
  positive("max_failed_logins", maxFailedLogins);
  positive("lockout_seconds", lockoutSeconds);
  positive("reset_window_seconds", resetWindowSeconds);
  positive("credential_seconds", credentialSeconds);
  positive("retain_days", retainDays);
  positive("threads", threads);
  positive("max_connections", maxConnections);
  positive("max_connections_per_address", maxConnectionsPerAddress);
  positive("header_seconds", headerSeconds);
  positive("postgres_connections", postgresConnections);
  oneOf("storage", storage, STORAGES);
  oneOf("sqlite_sync", sqliteSync, SQLITE_SYNCS);
}

// Writes the current values, defaults included, so later changes to the built-in defaults do not
// reach a folder once saved. The ordered JSON type keeps the keys in the order assigned here.
void ServerConfig::save() const {
  nlohmann::ordered_json j;
  j["bind_address"] = bindAddress;
  j["https_port"] = httpsPort;
  j["probe_port"] = probePort;
  j["site_port"] = sitePort;
  j["app_token"] = appToken;
  // An unset path is written as "", which load() reads back as unset, so the data folder's own
  // file stays the default.
  j["cert_file"] = certFile.string();
  j["key_file"] = keyFile.string();
  j["max_body_bytes"] = maxBodyBytes;
  j["hash_memory_kib"] = hashCost.memoryKiB;
  j["hash_passes"] = hashCost.passes;
  j["max_failed_logins"] = maxFailedLogins;
  j["lockout_seconds"] = lockoutSeconds;
  j["reset_window_seconds"] = resetWindowSeconds;
  j["credential_seconds"] = credentialSeconds;
  j["retain_days"] = retainDays;
  j["threads"] = threads;
  j["max_connections"] = maxConnections;
  j["max_connections_per_address"] = maxConnectionsPerAddress;
  j["header_seconds"] = headerSeconds;
  j["storage"] = storage;
  j["postgres"] = postgresConnection;
  j["postgres_connections"] = postgresConnections;
  j["sqlite_sync"] = sqliteSync;
  // The final true makes the file owner-only; besides the token it may hold the database password
  // in "postgres".
  writeTextFile(dataFolder / FILE_NAME, j.dump(2) + "\n", true);
}

}  // namespace vum::server
