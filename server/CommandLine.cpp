#include "server/CommandLine.h"

#include <pthread.h>

#include <csignal>
#include <iostream>
#include <map>
#include <stdexcept>

#include "engine/json/Json.h"
#include "server/AnswerSealer.h"
#include "server/PlatformCatalog.h"
#include "server/PlatformHttpServer.h"
#include "server/PlatformService.h"
#include "server/SecretHasher.h"
#include "server/SelfSignedCertificate.h"
#include "server/ServerLog.h"
#include "server/StorageFactory.h"
#include "server/TextFiles.h"

namespace vum::server {

namespace {

using Options = std::map<std::string, std::string>;

Options parseOptions(const std::vector<std::string>& args, std::size_t from) {
  Options options;
  for (std::size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--") || i + 1 >= args.size()) throw std::invalid_argument("unexpected argument: " + a);
    options[a.substr(2)] = args[++i];
  }
  return options;
}

std::string need(const Options& o, const char* name) {
  auto it = o.find(name);
  if (it == o.end() || it->second.empty()) throw std::invalid_argument(std::string("missing --") + name);
  return it->second;
}

int number(const std::string& text, const char* name) {
  try {
    std::size_t used = 0;
    int v = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument(text);
    return v;
  } catch (const std::exception&) {
    throw std::invalid_argument(std::string("--") + name + " needs a whole number");
  }
}

ServerConfig configFor(const Options& o) {
  ServerConfig config = ServerConfig::load(need(o, "data"));
  for (const auto& [name, value] : o) {
    if (name == "data") continue;
    if (name == "token")
      config.appToken = value;
    else if (name == "https-port")
      config.httpsPort = number(value, "https-port");
    else if (name == "probe-port")
      config.probePort = number(value, "probe-port");
    else if (name == "bind")
      config.bindAddress = value;
    else if (name == "cert")
      config.certFile = value;
    else if (name == "key")
      config.keyFile = value;
    else if (name == "threads")
      config.threads = number(value, "threads");
    else if (name == "storage")
      config.storage = value;
    else if (name == "postgres")
      config.postgresConnection = value;
    else if (name == "sqlite-sync")
      config.sqliteSync = value;
    else if (name == "hash-iterations")
      config.hashIterations = number(value, "hash-iterations");
  }
  return config;
}

ServiceSettings settingsOf(const ServerConfig& c) {
  return ServiceSettings{c.hashIterations, c.maxFailedLogins, c.lockoutSeconds, c.resetWindowSeconds};
}

struct Running {
  std::unique_ptr<Storage> storage;
  std::unique_ptr<PlatformService> service;
};

Running open(const ServerConfig& config) {
  Running r;
  r.storage = openStorage(config);
  r.service = std::make_unique<PlatformService>(*r.storage, PlatformCatalog::load(config.catalogFolder()),
                                                AnswerSealer::fromKeyFile(config.answerKeyPath()), settingsOf(config));
  return r;
}

int init(const Options& o, std::ostream& out) {
  std::filesystem::create_directories(need(o, "data"));
  ServerConfig config = configFor(o);
  if (config.appToken.empty()) config.appToken = SecretHasher::randomHex(20);
  config.save();
  if (!std::filesystem::exists(config.catalogFolder()))
    PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
  ensureCertificate(config.certPath(), config.keyPath());
  AnswerSealer::fromKeyFile(config.answerKeyPath());
  ServerConfig once = config;
  once.postgresConnections = 1;
  openStorage(once);
  out << "data folder ready: " << config.dataFolder.string() << " (the app token is in "
      << (config.dataFolder / ServerConfig::FILE_NAME).string() << ")\n";
  return 0;
}

int serve(const Options& o, std::ostream& err) {
  ServerConfig config = configFor(o);
  // Signals are taken by this thread alone, so the request threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  Running r = open(config);
  PlatformHttpServer server(*r.service, config);
  server.start();
  writeTextFile(config.dataFolder / "listening.json", "{\"https_port\":" + std::to_string(server.httpsPort()) +
                                                          ",\"probe_port\":" + std::to_string(server.probePort()) +
                                                          "}\n");
  int received = 0;
  sigwait(&signals, &received);
  ServerLog::write("stopping on signal " + std::to_string(received));
  server.stop();
  std::error_code ignored;
  std::filesystem::remove(config.dataFolder / "listening.json", ignored);
  (void)err;
  return 0;
}

int addRecovery2Account(const Options& o, std::istream& in, std::ostream& out) {
  ServerConfig config = configFor(o);
  std::string answers = need(o, "answers");
  std::array<std::string, 3> ids;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    auto comma = answers.find(',', start);
    if ((i < 2) == (comma == std::string::npos)) throw std::invalid_argument("--answers needs three ids: ID1,ID2,ID3");
    ids[static_cast<std::size_t>(i)] =
        answers.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma + 1;
  }
  config.postgresConnections = 1;
  std::string password;
  std::getline(in, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  Running r = open(config);
  auto id = r.service->addThreeAnswerAccount(need(o, "user"), password, ids);
  out << "account " << id << " created\n";
  return 0;
}

int setVersion(const Options& o, std::ostream& out) {
  ServerConfig config = configFor(o);
  config.postgresConnections = 1;
  LatestVersionRow row{number(need(o, "game"), "game"), need(o, "so"), need(o, "version"), need(o, "link")};
  if (row.os != "android" && row.os != "ios" && row.os != "windows")
    throw std::invalid_argument("--so must be android, ios or windows");
  auto storage = openStorage(config);
  storage->transact([&](StorageTransaction& tx) { tx.setLatestVersion(row); });
  out << "latest version of game " << row.gameId << " on " << row.os << ": " << row.version << "\n";
  return 0;
}

int listSessions(const Options& o, std::ostream& out) {
  ServerConfig config = configFor(o);
  config.postgresConnections = 1;
  auto storage = openStorage(config);
  std::vector<SessionRow> rows;
  bool found = true;
  storage->transact([&](StorageTransaction& tx) {
    std::int64_t id = 0;
    if (o.count("user")) {
      auto account = tx.findAccountByName(o.at("user"));
      if (!account) {
        found = false;
        return;
      }
      id = account->id;
    } else {
      id = number(need(o, "player"), "player");
    }
    rows = tx.sessionsOf(id);
  });
  if (!found) throw std::invalid_argument("no account named " + o.at("user"));
  for (const auto& row : rows) {
    PlatformService::Types::GameSessionData s;
    s.player_id = std::to_string(row.playerId);
    s.game_id = row.gameId;
    s.game_info = engine::json::Value::parse(row.gameInfoJson).get<std::vector<std::string>>();
    s.game_data = row.gameData;
    s.date_start = row.dateStart;
    s.date_end = row.dateEnd;
    s.user_agent = row.userAgent;
    out << engine::json::write(s) << "\n";
  }
  return 0;
}

const char* USAGE =
    "usage: vumserver COMMAND --data DIR [options]\n"
    "  serve [--https-port N] [--probe-port N] [--bind ADDR] [--cert FILE --key FILE] [--threads N]\n"
    "        [--storage sqlite|postgresql] [--postgres CONNINFO] [--sqlite-sync full|normal]\n"
    "  init [--token HEX] [--https-port N] [--probe-port N] [--storage ...] [--postgres CONNINFO]\n"
    "  seed   (rewrites the default catalog and its pictures)\n"
    "  add-recovery2-account --user NAME --answers ID1,ID2,ID3   (password on standard input)\n"
    "  set-version --game N --so android|ios|windows --version V --link URL\n"
    "  list-sessions --player ID | --user NAME\n";

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << USAGE;
    return 2;
  }
  try {
    Options o = parseOptions(args, 1);
    const std::string& command = args[0];
    if (command == "serve") return serve(o, err);
    if (command == "init") return init(o, out);
    if (command == "seed") {
      ServerConfig config = configFor(o);
      PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
      out << "catalog written\n";
      return 0;
    }
    if (command == "add-recovery2-account") return addRecovery2Account(o, in, out);
    if (command == "set-version") return setVersion(o, out);
    if (command == "list-sessions") return listSessions(o, out);
    err << USAGE;
    return 2;
  } catch (const std::invalid_argument& e) {
    err << "vumserver: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "vumserver: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vum::server
