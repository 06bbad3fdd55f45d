#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/VumAppTypes.h"
#include "platform/VumEndpoints.h"
#include "server/PlatformHttpServer.h"
#include "server/PlatformService.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"
#include "tests/support/TempFolder.h"

namespace httplib {
class SSLClient;
}

namespace server_tests {

using Types = Qerto::Framework::Managers::VumAppTypes;
namespace Endpoints = Qerto::Framework::Managers::VumEndpoints;

enum class Backend { Sqlite, Postgres };
std::string backendName(const testing::TestParamInfo<Backend>& info);

inline constexpr const char* TOKEN = "a1b2c3d4e5f60718293a4b5c6d7e8f9012345678";

// A throw-away PostgreSQL cluster with a fresh database per test. A test run (ctest) starts one
// cluster for all its test programs (tests/server/postgres-cluster.sh, named by the environment
// variable VUM_TEST_POSTGRES); a test program started by hand starts its own on a loopback port.
// Unavailable (with the reason) where PostgreSQL is not installed or cannot be started here.
class PostgresCluster {
 public:
  static PostgresCluster& instance();
  bool available() const { return available_; }
  const std::string& reason() const { return reason_; }
  // A libpq connection text for a new, empty database.
  std::string freshDatabase();
  ~PostgresCluster();

 private:
  PostgresCluster();
  void startOwn();
  void adopt(const std::string& infoFolder);
  bool available_ = false;
  std::string reason_;
  std::string folder_;  // of the cluster this program started; empty for the run's shared one
  std::string bin_;
  std::string connection_;  // host, port and user of the cluster
  std::vector<std::string> databases_;
  bool asPostgresUser_ = false;
};

struct HttpReply {
  int status = 0;  // 0 when no answer came
  std::string body;
};

// A running server on ephemeral loopback ports with its own data folder, a clock the test sets,
// a cheap hash cost, and an HTTPS client that checks the server's certificate.
class ServerTest : public testing::TestWithParam<Backend> {
 public:
  ServerTest();
  ~ServerTest() override;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Like the app, post() keeps the credential each account reply hands out and sends it with the
  // requests about that player's data (a player id in the form, or the first session's of a
  // player it has one of).
  HttpReply post(const std::string& path, const Endpoints::FormFields& form, const char* token = TOKEN);
  HttpReply post(const Endpoints::Request& request) { return post(request.path, request.form); }
  // With the given credential header, or none.
  HttpReply postWithCredential(const Endpoints::Request& request, const std::optional<std::string>& credential);
  HttpReply get(const std::string& path, const char* token = TOKEN);
  HttpReply postBody(const std::string& path, const std::string& body, const char* token = TOKEN,
                     const std::optional<std::string>& credential = std::nullopt);
  // The credential the last account reply gave the player, if any.
  std::optional<std::string> credentialOf(const std::string& playerId);
  // The one post() sends with the form.
  std::optional<std::string> credentialFor(const Endpoints::FormFields& form);

  template <class T>
  T reply(const Endpoints::Request& request) {
    HttpReply r = request.method == Endpoints::Method::POST ? post(request) : get(request.path);
    EXPECT_EQ(r.status, 200) << request.path << ": " << r.body;
    auto record = engine::json::read<T>(r.body);
    EXPECT_TRUE(record.has_value()) << request.path;
    return record.value_or(T{});
  }

  // Registers "name" with the pet question (3) and answer; returns the new id.
  std::string registerPlayer(const std::string& name, const std::string& password = "pass-1",
                             const std::string& answer = "Toby");
  std::string sessionJson(const std::string& playerId, const std::string& dateStart, const std::string& dateEnd,
                          std::optional<std::string> gameData = std::nullopt, int gameId = 7);
  std::string batch(const std::vector<std::string>& sessions);

  void restartServer();

  testing_support::TempFolder folder_;
  vum::server::ServerConfig config_;
  std::atomic<std::int64_t> now_{1'700'000'000};
  std::unique_ptr<vum::server::Storage> storage_;
  std::unique_ptr<vum::server::PlatformService> service_;
  std::unique_ptr<vum::server::PlatformHttpServer> server_;
  std::unique_ptr<httplib::SSLClient> client_;

 private:
  std::mutex credentialsMutex_;
  std::map<std::string, std::string> credentials_;  // by player id
};

}  // namespace server_tests
