/*
 * Sets up what a server test needs: a storage backend, a PlatformService on top of it, an HTTPS
 * server and a client that verifies its certificate. SetUp picks SQLite or a fresh PostgreSQL
 * database and ends in restartServer(), which builds the rest; TearDown takes it apart in reverse.
 * Requests go through postBody() or get(). postBody() also remembers the credential found in
 * account replies, and post() looks it up again for later requests about the same player. The
 * PostgreSQL cluster is one per process, started or adopted on first use and cleaned up when the
 * program ends.
 */
#include "tests/server/ServerFixture.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/AnswerSealer.h"
#include "server/FormFields.h"
#include "server/PlatformCatalog.h"
#include "server/SqliteStorage.h"
#ifdef VUM_SERVER_WITH_POSTGRES
#include <libpq-fe.h>

#include "server/PostgresStorage.h"
#endif

#include <httplib.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace server_tests {

namespace {

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname(). The socket is closed again so that the cluster can listen there.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // Each step runs only if the one before succeeded, so addr holds a real port only when bound is
  // true.
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error(std::string("no free loopback port: ") + std::strerror(errno));
  return ntohs(addr.sin_port);
}

}  // namespace

// Becomes the last part of the test's name, as in "Storage/ServerSafety.<test>/Sqlite". GoogleTest
// allows only letters, digits and underscores here.
std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Created on the first call, which SetUp makes only for a Postgres test, so a run of SQLite tests
// alone starts no cluster. As a static it is destroyed at program exit, and that stops the cluster
// or drops its databases.
PostgresCluster& PostgresCluster::instance() {
  static PostgresCluster cluster;
  return cluster;
}

PostgresCluster::PostgresCluster() {
#ifndef VUM_SERVER_WITH_POSTGRES
  reason_ = "the server was built without libpq";
#else
  // An empty variable counts as unset.
  if (const char* shared = std::getenv("VUM_TEST_POSTGRES"); shared && *shared)
    adopt(shared);
  else
    startOwn();
#endif
}

namespace {

// Nothing for a file that is missing or empty; a file that begins with a blank line gives an empty
// text.
std::optional<std::string> firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

}  // namespace

// The folder holds either "connection" or "reason", and the first wins if both are there. folder_
// stays empty here, which is how the destructor knows that the cluster is not its own to stop.
void PostgresCluster::adopt(const std::string& infoFolder) {
  if (auto connection = firstLine(std::filesystem::path(infoFolder) / "connection")) {
    // The space separates this text from the "dbname=..." that is appended later.
    connection_ = *connection + " ";
    available_ = true;
  } else if (auto why = firstLine(std::filesystem::path(infoFolder) / "reason")) {
    reason_ = *why;
  } else {
    reason_ = "the test run's cluster was not started (no " + infoFolder + "/connection)";
  }
}

// Finds the installed binaries, makes a folder, runs initdb and starts the server. Every early
// return leaves available_ false and a reason_ for the skip message.
void PostgresCluster::startOwn() {
  std::vector<std::filesystem::path> found;
  // With the error code a missing folder gives an empty loop instead of an exception, and so ends
  // in the "no initdb" reason.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
  if (found.empty()) {
    reason_ = "no initdb under /usr/lib/postgresql (install the postgresql package)";
    return;
  }
  // The last in path order is taken: of 15/bin and 16/bin, the second.
  std::sort(found.begin(), found.end());
  bin_ = found.back().string();
  std::string pattern = "/tmp/vum-pg-XXXXXX";
  // mkdtemp() writes the real name over the X's, so the text must be modifiable.
  if (!::mkdtemp(pattern.data())) {
    reason_ = "cannot create a folder for the cluster";
    return;
  }
  // Set only once the folder exists, because the destructor deletes whatever folder_ names.
  folder_ = pattern;
  // PostgreSQL refuses to run as root: the cluster then belongs to the postgres user.
  if (::getuid() == 0) {
    // mkdtemp() makes the folder for its owner only, so it has to be handed over before postgres
    // can create anything in it.
    passwd* pw = ::getpwnam("postgres");
    if (!pw || ::chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      reason_ = "running as root and there is no postgres user to run the cluster";
      return;
    }
    asPostgresUser_ = true;
  }
  std::string as = asPostgresUser_ ? "runuser -u postgres -- " : "";
  // "trust" lets the user vum in without a password, which is why connection_ carries none.
  // Flushing to disk is skipped, as the data need not survive a crash.
  std::string init =
      as + bin_ + "/initdb -D " + folder_ + "/data -A trust -U vum -E UTF8 --no-sync >" + folder_ + "/initdb.log 2>&1";
  if (std::system(init.c_str()) != 0) {
    reason_ = "initdb failed (see " + folder_ + "/initdb.log)";
    return;
  }
  int port = freePort();
  // "-w" waits until the server accepts connections, so the first freshDatabase() can connect at
  // once. "-k" puts the Unix socket in the cluster's own folder instead of the system-wide one,
  // which this user may not be able to write to.
  std::string start = as + bin_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ + "/server.log -w -o \"-p " +
                      std::to_string(port) + " -k " + folder_ +
                      " -c listen_addresses=127.0.0.1 -c fsync=off\" start >" + folder_ + "/pg_ctl.log 2>&1";
  if (std::system(start.c_str()) != 0) {
    reason_ = "pg_ctl start failed (see " + folder_ + "/server.log)";
    return;
  }
  connection_ = "host=127.0.0.1 port=" + std::to_string(port) + " user=vum ";
  available_ = true;
}

#ifdef VUM_SERVER_WITH_POSTGRES
namespace {

// Runs one statement on the cluster's maintenance database; the error text, empty on success.
std::string runOnCluster(const std::string& connection, const std::string& statement) {
  // A failed connection still gives an object. PQexec() then returns null, which libpq reads as a
  // failed result, so connection errors come back through the same text as statement errors.
  PGconn* conn = PQconnectdb((connection + "dbname=postgres").c_str());
  PGresult* r = PQexec(conn, statement.c_str());
  // The message is copied into the string here because PQfinish() frees it with the connection.
  std::string error = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : PQerrorMessage(conn);
  PQclear(r);
  PQfinish(conn);
  return error;
}

}  // namespace
#endif

// Only a shared cluster has its databases dropped one by one, by force, so that connections still
// open do not block it. An own cluster is stopped and its folder deleted, which removes them all
// together.
PostgresCluster::~PostgresCluster() {
#ifdef VUM_SERVER_WITH_POSTGRES
  // A shared cluster outlives this program: its databases go with it.
  if (available_ && folder_.empty())
    for (const auto& name : databases_) runOnCluster(connection_, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
#endif
  if (folder_.empty()) return;
  if (available_) {
    std::string as = asPostgresUser_ ? "runuser -u postgres -- " : "";
    // Immediate mode skips the orderly shutdown, since the data is about to be deleted. Waiting
    // matters, as the server must not be writing to the folder while it is removed.
    std::string stop = as + bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop >/dev/null 2>&1";
    if (std::system(stop.c_str()) != 0)
      std::fprintf(stderr, "could not stop the test cluster in %s\n", folder_.c_str());
  }
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

// Call it only when available() is true.
std::string PostgresCluster::freshDatabase() {
#ifdef VUM_SERVER_WITH_POSTGRES
  // The process id keeps test programs that share a cluster apart, and the counter separates the
  // tests of one program: process 4711 makes test_4711_1, then test_4711_2.
  std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(databases_.size() + 1);
  if (auto error = runOnCluster(connection_, "CREATE DATABASE " + name); !error.empty())
    throw std::runtime_error("CREATE DATABASE failed: " + error);
  // Recorded only after it was created. The list is both what the destructor drops and the source
  // of the next number.
  databases_.push_back(name);
  return connection_ + "dbname=" + name;
#else
  return connection_;
#endif
}

// Defined here and not in the header, where httplib::SSLClient is only declared: destroying the
// unique_ptr needs the complete type.
ServerTest::ServerTest() = default;
ServerTest::~ServerTest() = default;

void ServerTest::SetUp() {
  config_.dataFolder = folder_.path();
  // Port 0 lets the system choose, so test programs can run side by side; restartServer() asks for
  // the real port.
  config_.httpsPort = 0;
  config_.probePort = 0;
  config_.appToken = TOKEN;
  // The hash cost is the one setting tests lower: at the real cost the account tests would
  // spend most of their time deriving keys.
  config_.hashCost = {64, 1};
  config_.threads = 8;
  config_.maxBodyBytes = std::size_t{1024} * 1024;
  // Must come before restartServer(), which loads the catalog from this folder.
  vum::server::PlatformCatalog::writeDefaults(config_.catalogFolder(), config_.picturesFolder());
  if (GetParam() == Backend::Postgres) {
    auto& cluster = PostgresCluster::instance();
    // Returns from SetUp at once, and the test body does not run. TearDown still does, and
    // resetting the empty pointers has no effect.
    if (!cluster.available()) GTEST_SKIP() << "PostgreSQL cannot be used here: " << cluster.reason();
#ifdef VUM_SERVER_WITH_POSTGRES
    config_.storage = "postgresql";
    config_.postgresConnection = cluster.freshDatabase();
    storage_ = std::make_unique<vum::server::PostgresStorage>(config_.postgresConnection, 4);
#endif
  } else {
    storage_ = std::make_unique<vum::server::SqliteStorage>(config_.sqlitePath(), true);
  }
  restartServer();
}

// Builds service, server and client anew over the same storage, data folder, clock and remembered
// credentials, so a test can check what survives a restart.
void ServerTest::restartServer() {
  // The server was built on *service_, so it has to go before service_ is replaced.
  client_.reset();
  server_.reset();
  // The clock callback reads now_ on every call, so a test that adds seconds to now_ moves the
  // running server's time at once.
  service_ = std::make_unique<vum::server::PlatformService>(
      *storage_, vum::server::PlatformCatalog::load(config_.catalogFolder()),
      vum::server::AnswerSealer::fromKeyFile(config_.answerKeyPath()),
      vum::server::ServiceSettings{config_.hashCost, config_.maxFailedLogins, config_.lockoutSeconds,
                                   config_.resetWindowSeconds, config_.credentialSeconds,
                                   config_.acceptClientsWithoutCredential},
      [this] { return now_.load(); });
  server_ = std::make_unique<vum::server::PlatformHttpServer>(*service_, config_);
  server_->start();
  // Made after start(), when the chosen port is known. The client accepts only a certificate that
  // checks out against the file at certPath() and fits the name "localhost".
  client_ = std::make_unique<httplib::SSLClient>("localhost", server_->httpsPort());
  client_->set_ca_cert_path(config_.certPath().c_str());
  client_->enable_server_certificate_verification(true);
  client_->set_read_timeout(30, 0);
}

// The reverse of the order of construction, since each object refers to the one released after it.
void ServerTest::TearDown() {
  client_.reset();
  server_.reset();
  service_.reset();
  storage_.reset();
}

namespace {

// Names and values are encoded one by one, so an "&" or "=" inside a value cannot split the form.
// An empty form gives an empty body.
std::string formBody(const Endpoints::FormFields& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += '&';
    body += vum::server::FormFields::encode(name) + "=" + vum::server::FormFields::encode(value);
  }
  return body;
}

// The players a request is about: its "player_id", or those of a report's sessions.
std::vector<std::string> playersOfForm(const Endpoints::FormFields& form) {
  std::vector<std::string> players;
  for (const auto& [name, value] : form) {
    if (name == "player_id") players.push_back(value);
    if (name != "game_sessions") continue;
    // Tests also send reports that are not JSON. With exceptions off these give a discarded value,
    // which is not an object and is passed over.
    auto batch = nlohmann::json::parse(value, nullptr, false);
    if (!batch.is_object() || !batch.contains("game_sessions") || !batch["game_sessions"].is_array()) continue;
    for (const auto& session : batch["game_sessions"])
      if (session.is_object() && session.contains("player_id") && session["player_id"].is_string())
        players.push_back(session["player_id"].get<std::string>());
  }
  return players;
}

}  // namespace

// Returns a copy, which stays valid after the lock is released even if a later reply replaces the
// entry.
std::optional<std::string> ServerTest::credentialOf(const std::string& playerId) {
  std::lock_guard lock(credentialsMutex_);
  auto it = credentials_.find(playerId);
  if (it == credentials_.end()) return std::nullopt;
  return it->second;
}

// The one place that sends a POST. A null token or an absent credential leaves its header out
// altogether, which differs from sending an empty one.
HttpReply ServerTest::postBody(const std::string& path, const std::string& body, const char* token,
                               const std::optional<std::string>& credential) {
  httplib::Headers headers;
  if (token) headers.emplace(std::string(Endpoints::APP_TOKEN_HEADER), token);
  if (credential) headers.emplace(std::string(Endpoints::PLAYER_CREDENTIAL_HEADER), *credential);
  auto r = client_->Post(std::string(Endpoints::API_PATH) + path, headers, body, "application/x-www-form-urlencoded");
  // No response at all, such as a broken connection, gives status 0 and an empty body.
  if (!r) return {};
  auto reply = nlohmann::json::parse(r->body, nullptr, false);
  // Each level's type is checked before it is read, because a body may be any JSON or none. A
  // newer credential replaces the player's old one.
  if (reply.is_object() && reply.contains("credential") && reply["credential"].is_string() &&
      reply.contains("player_data") && reply["player_data"].is_object() && reply["player_data"].contains("id") &&
      reply["player_data"]["id"].is_string()) {
    std::lock_guard lock(credentialsMutex_);
    credentials_[reply["player_data"]["id"].get<std::string>()] = reply["credential"].get<std::string>();
  }
  return {r->status, r->body};
}

// Takes the first player with a known credential: in a batch whose first session names player "0"
// and whose second names a registered one, the second player's is sent.
std::optional<std::string> ServerTest::credentialFor(const Endpoints::FormFields& form) {
  for (const auto& player : playersOfForm(form))
    if (auto credential = credentialOf(player)) return credential;
  return std::nullopt;
}

HttpReply ServerTest::post(const std::string& path, const Endpoints::FormFields& form, const char* token) {
  return postBody(path, formBody(form), token, credentialFor(form));
}

// Skips the lookup that post() does, so a test can send a wrong credential, another player's, or
// none.
HttpReply ServerTest::postWithCredential(const Endpoints::Request& request,
                                         const std::optional<std::string>& credential) {
  return postBody(request.path, formBody(request.form), TOKEN, credential);
}

// Sends no player credential and does not look for one in the reply.
HttpReply ServerTest::get(const std::string& path, const char* token) {
  httplib::Headers headers;
  if (token) headers.emplace(std::string(Endpoints::APP_TOKEN_HEADER), token);
  auto r = client_->Get(std::string(Endpoints::API_PATH) + path, headers);
  if (!r) return {};
  return {r->status, r->body};
}

// A refused registration is recorded as a failure but does not stop the test, and the id returned
// is then empty. The reply passes through postBody(), so the new player's credential is kept for
// later requests.
std::string ServerTest::registerPlayer(const std::string& name, const std::string& password,
                                       const std::string& answer) {
  auto r = reply<Types::UserRegistrationData>(
      Endpoints::UserRegistration(name, password, password, "3", answer, "1", "7", true));
  EXPECT_EQ(r.s, 300) << name << ": " << r.m.value_or("");
  return r.player_data && r.player_data->id ? *r.player_data->id : "";
}

// Nothing is validated, so tests can pass impossible dates or ids to see them refused. Without
// gameData the session carries no save.
std::string ServerTest::sessionJson(const std::string& playerId, const std::string& dateStart,
                                    const std::string& dateEnd, std::optional<std::string> gameData, int gameId) {
  Types::GameSessionData s;
  s.player_id = playerId;
  s.game_id = gameId;
  s.game_info = std::vector<std::string>{"level 1"};
  s.game_data = std::move(gameData);
  s.date_start = dateStart;
  s.date_end = dateEnd;
  s.user_agent = "Android OS 13";
  return engine::json::write(s);
}

// Joins the texts as they are, so a test can slip in entries that are not sessions: "null" and
// "[1,2]" give {"game_sessions":[null,[1,2]]}.
std::string ServerTest::batch(const std::vector<std::string>& sessions) {
  std::string text = "{\"game_sessions\":[";
  for (std::size_t i = 0; i < sessions.size(); ++i) text += (i ? "," : "") + sessions[i];
  return text + "]}";
}

}  // namespace server_tests
