#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/SecretHasher.h"

namespace vum::server {

// Settings of one server process, read from "server.json" in its data folder; the command line
// may override single values. The app token has no built-in value: it is written into the data
// folder's settings when the folder is created.
struct ServerConfig {
  std::filesystem::path dataFolder;
  std::string bindAddress = "127.0.0.1";
  int httpsPort = 8443;  // 0 picks a free port
  int probePort = 8080;  // plain HTTP, public site root for the connectivity probe; 0 picks one
  // The port clients reach the site on, named in the catalog's picture addresses: a load
  // balancer's in front of several servers. 0: the probe port this server listens on.
  int sitePort = 0;
  std::string appToken;
  std::filesystem::path certFile;  // default: data folder / "server.crt", generated when missing
  std::filesystem::path keyFile;   // default: data folder / "server.key"
  // Large enough for the widest sessions report a client sends: its cache at its bound of 10 MiB
  // (counted as two bytes per UTF-16 code unit, so 5 Mi units), each unit at most 9 bytes once
  // form-encoded (3 UTF-8 bytes as "%XX" each).
  std::size_t maxBodyBytes = std::size_t{48} * 1024 * 1024;
  HashCost hashCost;  // of new password and answer hashes (Argon2id)
  int maxFailedLogins = 5;
  int lockoutSeconds = 15 * 60;
  int resetWindowSeconds = 10 * 60;
  int credentialSeconds = 30 * 24 * 3600;  // how long a player credential proves its player
  // Takes requests about a player's data without a credential (apps that send none); only from
  // the command line, so that no folder's settings turn the check off for good.
  bool acceptClientsWithoutCredential = false;
  // Play sessions that ended longer ago than this are deleted: at start, then daily while serving.
  int retainDays = 395;
  // Most request threads: they run requests whose bodies are in (connections waiting for their
  // headers or bodies hold none), and start as the requests in progress need them.
  int threads = 512;
  // Open connections of each port, in all and from one client address; beyond them a new
  // connection is closed at once. A connection has headerSeconds for each request's headers (the
  // TLS handshake included), from when it connects or its previous reply went out.
  int maxConnections = 2048;
  int maxConnectionsPerAddress = 64;
  int headerSeconds = 5;
  std::string storage = "sqlite";   // "sqlite" or "postgresql"
  std::string postgresConnection;   // libpq connection text; may hold a password, never logged
  int postgresConnections = 16;     // connections a server process keeps open; requests share them
  std::string sqliteSync = "full";  // "full" or "normal"
  // The web build's folder (build-web), whose page is served below "/play/"; empty for none. Given
  // per run ("serve --web DIR"), never kept in the settings file.
  std::filesystem::path webFolder;

  static constexpr const char* FILE_NAME = "server.json";
  // 0 lets the system pick a free port.
  static constexpr int MAX_PORT = 65535;
  static constexpr std::array<std::string_view, 2> STORAGES{"sqlite", "postgresql"};
  static constexpr std::array<std::string_view, 2> SQLITE_SYNCS{"full", "normal"};

  std::filesystem::path certPath() const { return certFile.empty() ? dataFolder / "server.crt" : certFile; }
  std::filesystem::path keyPath() const { return keyFile.empty() ? dataFolder / "server.key" : keyFile; }
  std::filesystem::path sqlitePath() const { return dataFolder / "platform.db"; }
  std::filesystem::path answerKeyPath() const { return dataFolder / "answers.key"; }
  std::filesystem::path catalogFolder() const { return dataFolder / "catalog"; }
  // The pictures the site serves below "/images/".
  std::filesystem::path picturesFolder() const { return dataFolder / "images"; }

  // Reads the settings file of the folder; missing keys keep the defaults above (keys of older
  // servers that mean nothing any more, such as "hash_iterations", are left alone). Throws
  // std::runtime_error for an unreadable file.
  static ServerConfig load(const std::filesystem::path& dataFolder);
  // Throws std::invalid_argument naming the first setting out of its range: a port outside 0 to
  // MAX_PORT, a count or time that is not positive, a hash cost outside HashCost's bounds, an
  // unknown storage or sync name. Settings from the file and the command line alike.
  void validate() const;
  // Writes the settings file (owner-only, since it holds the token).
  void save() const;
};

}  // namespace vum::server
