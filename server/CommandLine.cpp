/*
 * Turns the argument list into one administrative action or a running server. Each setting given
 * as an option is kept as an edit; after parsing, configFor() loads the data folder's settings,
 * applies the edits and validates the result, and the chosen command works from that
 * configuration. The commands open the storage, and where accounts or requests are involved the
 * service on top of it, through shared helpers and report on the given stream. Errors leave the
 * commands as exceptions, which runCommandLine() turns into exit codes.
 */
#include "server/CommandLine.h"

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <map>
#include <stdexcept>

#include "engine/json/Json.h"
#include "server/AnswerSealer.h"
#include "server/DailyPurge.h"
#include "server/PlatformCatalog.h"
#include "server/PlatformHttpServer.h"
#include "server/PlatformService.h"
#include "server/PlayerRecords.h"
#include "server/SecretHasher.h"
#include "server/SelfSignedCertificate.h"
#include "server/ServerLog.h"
#include "server/StorageFactory.h"
#include "server/TextFiles.h"

namespace vum::server {

namespace {

// Settings given on the command line, put over those of the data folder's "server.json".
struct Overrides {
  // One entry for each setting that was given, run in order on the loaded configuration. A setting
  // left out adds no entry, so the loaded value stands.
  std::vector<std::function<void(ServerConfig&)>> edits;

  template <class Field>
  CLI::Option* add(CLI::App& command, const std::string& name, Field ServerConfig::*field,
                   const std::string& description) {
    return add<Field>(command, name, description, [field](ServerConfig& c) -> Field& { return c.*field; });
  }
  // For a setting inside a nested part of the configuration, such as the memory cost within
  // hashCost: two member pointers are followed instead of one.
  template <class Part, class Field>
  CLI::Option* add(CLI::App& command, const std::string& name, Part ServerConfig::*part, Field Part::*field,
                   const std::string& description) {
    return add<Field>(command, name, description, [part, field](ServerConfig& c) -> Field& { return c.*part.*field; });
  }

 private:
  template <class Field, class Place>
  CLI::Option* add(CLI::App& command, const std::string& name, const std::string& description, Place place) {
    // Runs during parsing, before any configuration exists, so the value is copied into the edit
    // and stored later through `place`. It holds `this`, so the Overrides object must stay where
    // it is until parsing is over.
    auto keep = [this, place](const Field& value) {
      edits.emplace_back([place, value](ServerConfig& c) { place(c) = value; });
    };
    return command.add_option_function<Field>(name, keep, description)
        ->group("Settings (over those of the data folder's server.json)");
  }
};

std::vector<std::string> namesOf(const auto& names) { return std::vector<std::string>(names.begin(), names.end()); }

// Every command takes the folder and every setting, so a command always works on the settings
// the server would run with.
void addSettings(CLI::App& command, std::string& data, Overrides& o) {
  using C = ServerConfig;
  command.add_option("--data", data, "the server's data folder")->required();
  // Range checks run while parsing, so a port of -1 ends as a command line error before the data
  // folder is touched.
  const auto port = CLI::Range(0, C::MAX_PORT);
  o.add(command, "--token", &C::appToken, "the app token clients send (init generates one when not given)");
  o.add(command, "--https-port", &C::httpsPort, "port of the API over HTTPS (0: any free one)")->check(port);
  o.add(command, "--probe-port", &C::probePort, "port of the plain-HTTP site and probe (0: any free one)")->check(port);
  o.add(command, "--site-port", &C::sitePort,
        "port clients reach the site on, for the pictures' addresses (a load balancer's; 0: the probe port)")
      ->check(port);
  o.add(command, "--bind", &C::bindAddress, "address both ports listen on");
  o.add(command, "--cert", &C::certFile, "certificate file (PEM)");
  o.add(command, "--key", &C::keyFile, "its key file (PEM)");
  o.add(command, "--threads", &C::threads, "most request threads")->check(CLI::Range(1, INT32_MAX));
  o.add(command, "--max-connections", &C::maxConnections, "most open connections of each port")
      ->check(CLI::Range(1, INT32_MAX));
  o.add(command, "--max-connections-per-address", &C::maxConnectionsPerAddress,
        "most open connections of one client address to each port")
      ->check(CLI::Range(1, INT32_MAX));
  o.add(command, "--header-seconds", &C::headerSeconds,
        "time a connection has for each request's headers (the TLS handshake included)")
      ->check(CLI::Range(1, INT32_MAX));
  o.add(command, "--storage", &C::storage, "the database")->check(CLI::IsMember(namesOf(C::STORAGES)));
  o.add(command, "--postgres", &C::postgresConnection, "libpq connection text of the PostgreSQL database");
  o.add(command, "--sqlite-sync", &C::sqliteSync,
        "full: a reply waits until its commit is on disk; normal: until it is written")
      ->check(CLI::IsMember(namesOf(C::SQLITE_SYNCS)));
  o.add(command, "--credential-seconds", &C::credentialSeconds, "how long a player credential is valid")
      ->check(CLI::Range(1, INT32_MAX));
  o.add(command, "--hash-memory-kib", &C::hashCost, &HashCost::memoryKiB, "memory of each new password hash, KiB")
      ->check(CLI::Range(HashCost::MIN_MEMORY_KIB, HashCost::MAX_MEMORY_KIB));
  o.add(command, "--hash-passes", &C::hashCost, &HashCost::passes, "passes of each new password hash")
      ->check(CLI::Range(1u, HashCost::MAX_PASSES));
  o.add(command, "--retain-days", &C::retainDays, "days a play session is kept after it ended")
      ->check(CLI::Range(1, INT32_MAX));
}

// Validation comes after the edits, so it judges the values the command will use, including
// combinations of a loaded value and an overridden one.
ServerConfig configFor(const std::string& data, const Overrides& o) {
  ServerConfig config = ServerConfig::load(data);
  for (const auto& edit : o.edits) edit(config);
  config.validate();
  return config;
}

// The values are given by position, so their order must follow that of ServiceSettings.
ServiceSettings settingsOf(const ServerConfig& c) {
  return ServiceSettings{c.hashCost,           c.maxFailedLogins,   c.lockoutSeconds,
                         c.resetWindowSeconds, c.credentialSeconds, c.acceptClientsWithoutCredential};
}

// Members are destroyed in reverse order, so the service goes before the storage it was built on.
// Keep the storage first.
struct Running {
  std::unique_ptr<Storage> storage;
  std::unique_ptr<PlatformService> service;
};

// Moving the result out moves only the pointers; the storage object keeps its address, so what the
// service was given stays valid.
Running open(const ServerConfig& config) {
  Running r;
  r.storage = openStorage(config);
  r.service = std::make_unique<PlatformService>(*r.storage, PlatformCatalog::load(config.catalogFolder()),
                                                AnswerSealer::fromKeyFile(config.answerKeyPath()), settingsOf(config));
  return r;
}

int init(ServerConfig config, std::ostream& out) {
  std::filesystem::create_directories(config.dataFolder);
  // A token from the option or from the loaded settings is kept, so running init again doesn't
  // lock out clients that use it. It must be settled before save() for the file to hold it.
  if (config.appToken.empty()) config.appToken = SecretHasher::randomHex(20);
  config.save();
  if (!std::filesystem::exists(config.catalogFolder()))
    PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
  ensureCertificate(config.certPath(), config.keyPath());
  // The sealer is thrown away; the call is made for the key file, which the help text lists among
  // the things init creates.
  AnswerSealer::fromKeyFile(config.answerKeyPath());
  // Opening the database is all that is wanted here, so a copy limited to one connection is used
  // and the result is closed at once.
  ServerConfig once = config;
  once.postgresConnections = 1;
  openStorage(once);
  out << "data folder ready: " << config.dataFolder.string() << " (the app token is in "
      << (config.dataFolder / ServerConfig::FILE_NAME).string() << ")\n";
  return 0;
}

int serve(const ServerConfig& config) {
  // Signals are taken by this thread alone, so the request threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit the signal mask, so this must come before anything that may start one. A
  // signal that arrives during startup stays pending and is picked up by the first sigtimedwait()
  // below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  Running r = open(config);
  // The constructor purges at once, so a failing purge ends the command before the server starts.
  // Declared after the storage and before the server, it is also destroyed between them.
  DailyPurge purge(*r.storage, config.retainDays);
  PlatformHttpServer server(*r.service, config);
  server.start();
  // Written only after start(), when a configured port of 0 has become a real one. A program that
  // started the server can read the ports here.
  writeTextFile(config.dataFolder / "listening.json", "{\"https_port\":" + std::to_string(server.httpsPort()) +
                                                          ",\"probe_port\":" + std::to_string(server.probePort()) +
                                                          "}\n");
  int received = 0;
  // The signal ends the wait; until one comes, the retention purges each day.
  for (;;) {
    // The wait ends with a signal number, such as 2 for SIGINT on Linux, or with -1 on a timeout
    // or interruption. After -1, runIfDue() consults the clock itself, so waking early does no
    // purge.
    const timespec wait{static_cast<std::time_t>(purge.secondsUntilDue()), 0};
    if ((received = sigtimedwait(&signals, nullptr, &wait)) >= 0) break;
    purge.runIfDue();
  }
  ServerLog::write("stopping on signal " + std::to_string(received));
  server.stop();
  // With an error code, remove() doesn't throw: a file that is already gone must not turn a
  // requested stop into a failure exit.
  std::error_code ignored;
  std::filesystem::remove(config.dataFolder / "listening.json", ignored);
  return 0;
}

int addRecovery2Account(ServerConfig config, const std::string& user, const std::array<std::string, 3>& ids,
                        std::istream& in, std::ostream& out) {
  // One command runs one piece of work at a time, so a single connection replaces the configured
  // number. The configuration is a private copy and isn't saved.
  config.postgresConnections = 1;
  std::string password;
  std::getline(in, password);
  // getline() drops the line feed only; input with CRLF line ends would otherwise leave a carriage
  // return as part of the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  Running r = open(config);
  auto id = r.service->addThreeAnswerAccount(user, password, ids);
  out << "account " << id << " created\n";
  return 0;
}

int setVersion(ServerConfig config, const LatestVersionRow& row, std::ostream& out) {
  config.postgresConnections = 1;
  // Only the storage is opened, so this command needs neither the catalog nor the answer key.
  auto storage = openStorage(config);
  storage->transact([&](StorageTransaction& tx) { tx.setLatestVersion(row); });
  out << "latest version of game " << row.gameId << " on " << row.os << ": " << row.version << "\n";
  return 0;
}

int purgeNow(ServerConfig config, std::ostream& out) {
  config.postgresConnections = 1;
  auto storage = openStorage(config);
  // The same purge the running server does daily, with the current time as its reference.
  const auto purged = PlayerRecords::purge(*storage, config.retainDays, std::time(nullptr));
  out << purged << " sessions deleted that ended more than " << config.retainDays << " days ago\n";
  return 0;
}

int exportPlayer(ServerConfig config, const std::string& user, std::ostream& out) {
  config.postgresConnections = 1;
  auto storage = openStorage(config);
  auto document = PlayerRecords::exportPlayer(*storage, user);
  // An unknown name is reported as an invalid argument, which gives exit code 2 rather than 1.
  if (!document) throw std::invalid_argument("no account named " + user);
  out << *document << "\n";
  return 0;
}

// Either a player id or a user name.
int listSessions(ServerConfig config, std::int64_t player, const std::string& user, std::ostream& out) {
  config.postgresConnections = 1;
  auto storage = openStorage(config);
  std::vector<SessionRow> rows;
  // An unknown user is only noted inside the transaction, which then ends normally; the exception
  // is thrown once it is over.
  bool found = true;
  storage->transact([&](StorageTransaction& tx) {
    // A user name, when given, takes precedence and is resolved to its id in the same transaction
    // that reads the sessions.
    std::int64_t id = player;
    if (!user.empty()) {
      auto account = tx.findAccountByName(user);
      if (!account) {
        found = false;
        return;
      }
      id = account->id;
    }
    rows = tx.sessionsOf(id);
  });
  if (!found) throw std::invalid_argument("no account named " + user);
  // The rows were copied out of the transaction, so slow output doesn't hold it open.
  for (const auto& row : rows) {
    PlatformService::Types::GameSessionData s;
    s.player_id = std::to_string(row.playerId);
    s.game_id = row.gameId;
    // The column holds JSON text; parsing it first makes it an array of strings in the output
    // rather than one quoted string.
    s.game_info = engine::json::Value::parse(row.gameInfoJson).get<std::vector<std::string>>();
    s.game_data = row.gameData;
    s.date_start = row.dateStart;
    s.date_end = row.dateEnd;
    s.user_agent = row.userAgent;
    out << engine::json::write(s) << "\n";
  }
  return 0;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  CLI::App app("The local platform server: the platform's API over HTTPS and its site over plain HTTP.", "vumserver");
  // At most one command while parsing, so that an unknown word is named as such; none is
  // refused after.
  app.require_subcommand(0, 1);
  std::string data;
  Overrides o;
  // All commands bind their options to the same `data` and `o`. That works because at most one
  // command is accepted, and both variables outlive the parse.
  auto command = [&](const char* name, const char* description) {
    CLI::App* c = app.add_subcommand(name, description);
    addSettings(*c, data, o);
    return c;
  };
  CLI::App* serveCommand = command("serve", "serve until SIGINT or SIGTERM; writes the ports to listening.json");
  bool acceptWithoutCredential = false;
  serveCommand->add_flag("--accept-clients-without-credential", acceptWithoutCredential,
                         "take requests about a player's data that carry no player credential, as apps made before "
                         "it send them (a wrong credential is still refused)");
  std::string webFolder;
  serveCommand->add_option("--web", webFolder, "the web build's folder (build-web), its page served below /play/");
  CLI::App* initCommand =
      command("init", "create the data folder: settings, catalog, pictures, certificate, answer key, database");
  CLI::App* seedCommand = command("seed", "rewrite the default catalog and its pictures");
  CLI::App* addCommand = command("add-recovery2-account",
                                 "create an account recovered by three answers; the password is the first line of "
                                 "standard input");
  std::string user;
  std::vector<std::string> answers;
  addCommand->add_option("--user", user, "its user name")->required();
  // The comma splits one argument, so "a,b,c" gives three entries. Any other count is refused
  // while parsing, which is what lets the code below index answers[0] to answers[2].
  addCommand
      ->add_option("--answers", answers, "ID1,ID2,ID3: one option of each of the three lists of catalog/recovery.json")
      ->required()
      ->delimiter(',')
      ->expected(3);
  CLI::App* versionCommand = command("set-version", "the latest version a client is compared with, and its store link");
  LatestVersionRow latest;
  versionCommand->add_option("--game", latest.gameId, "the game id")->required()->check(CLI::Range(1, INT32_MAX));
  versionCommand->add_option("--so", latest.os, "the system")
      ->required()
      ->check(CLI::IsMember({"android", "ios", "windows"}));
  versionCommand->add_option("--version", latest.version, "the version")->required();
  versionCommand->add_option("--link", latest.storeLink, "the store address")->required();
  CLI::App* listCommand = command("list-sessions", "the sessions of a player, one JSON session per line");
  std::int64_t player = 0;
  std::string listed;
  CLI::Option_group* whose = listCommand->add_option_group("Player", "one of");
  whose->add_option("--player", player, "the player id (0: the default player)")
      ->check(CLI::Range(std::int64_t{0}, INT64_MAX));
  whose->add_option("--user", listed, "the player's user name");
  // Exactly one of the two must be given; neither and both are refused.
  whose->require_option(1);

  CLI::App* purgeCommand = command("purge", "delete now the play sessions older than the retention (retain_days)");
  CLI::App* exportCommand =
      command("export", "everything held about one player, as one JSON document (no password hash, no answers)");
  std::string exported;
  exportCommand->add_option("--user", exported, "the player's user name")->required();

  try {
    // CLI11 takes the arguments of a vector from its back, so they are handed over in reverse.
    // They must not include the program name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as an exception, with exit code 0 and its text on `out`.
    // CLI11's various error codes all become 2.
    return app.exit(e, out, err) == 0 ? 0 : 2;
  }
  if (app.get_subcommands().empty()) {
    err << "vumserver: a command is required\n" << app.help();
    return 2;
  }
  try {
    ServerConfig config = configFor(data, o);
    // These two don't pass through the edits: they are set after validation and whether or not
    // their option was given, so they replace anything loaded. Commands other than serve get false
    // and an empty folder.
    config.acceptClientsWithoutCredential = acceptWithoutCredential;
    config.webFolder = webFolder;
    if (*serveCommand) return serve(config);
    if (*initCommand) return init(config, out);
    if (*seedCommand) {
      PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
      out << "catalog written\n";
      return 0;
    }
    if (*addCommand) return addRecovery2Account(config, user, {answers[0], answers[1], answers[2]}, in, out);
    if (*versionCommand) return setVersion(config, latest, out);
    if (*purgeCommand) return purgeNow(config, out);
    if (*exportCommand) return exportPlayer(config, exported, out);
    // At least one command was parsed and the others have returned, so this one is list-sessions.
    return listSessions(config, player, listed, out);
  } catch (const std::invalid_argument& e) {
    // This handler must stay ahead of the one for std::exception, the base class, which would
    // otherwise catch refusals too and return 1.
    err << "vumserver: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "vumserver: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vum::server
