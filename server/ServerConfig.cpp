#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/TextFiles.h"

namespace vum::server {

namespace {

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
  if (!std::filesystem::exists(file)) return config;
  try {
    auto j = nlohmann::json::parse(readTextFile(file));
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    std::string cert, key;
    take(j, "bind_address", config.bindAddress);
    take(j, "https_port", config.httpsPort);
    take(j, "probe_port", config.probePort);
    take(j, "app_token", config.appToken);
    take(j, "cert_file", cert);
    take(j, "key_file", key);
    take(j, "max_body_bytes", config.maxBodyBytes);
    take(j, "hash_iterations", config.hashIterations);
    take(j, "max_failed_logins", config.maxFailedLogins);
    take(j, "lockout_seconds", config.lockoutSeconds);
    take(j, "reset_window_seconds", config.resetWindowSeconds);
    take(j, "threads", config.threads);
    take(j, "storage", config.storage);
    take(j, "postgres", config.postgresConnection);
    take(j, "postgres_connections", config.postgresConnections);
    take(j, "sqlite_sync", config.sqliteSync);
    if (!cert.empty()) config.certFile = cert;
    if (!key.empty()) config.keyFile = key;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("unreadable " + file.string() + ": " + e.what());
  }
  return config;
}

void ServerConfig::save() const {
  nlohmann::ordered_json j;
  j["bind_address"] = bindAddress;
  j["https_port"] = httpsPort;
  j["probe_port"] = probePort;
  j["app_token"] = appToken;
  j["cert_file"] = certFile.string();
  j["key_file"] = keyFile.string();
  j["max_body_bytes"] = maxBodyBytes;
  j["hash_iterations"] = hashIterations;
  j["max_failed_logins"] = maxFailedLogins;
  j["lockout_seconds"] = lockoutSeconds;
  j["reset_window_seconds"] = resetWindowSeconds;
  j["threads"] = threads;
  j["storage"] = storage;
  j["postgres"] = postgresConnection;
  j["postgres_connections"] = postgresConnections;
  j["sqlite_sync"] = sqliteSync;
  writeTextFile(dataFolder / FILE_NAME, j.dump(2) + "\n", true);
}

}  // namespace vum::server
