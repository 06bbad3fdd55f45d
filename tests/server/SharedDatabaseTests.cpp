// Two servers on one database, as behind a load balancer: what one of them counts against an
// account, and the credentials it hands out, hold on the other, however their requests interleave.
#include <condition_variable>
#include <future>
#include <mutex>

#include "server/AnswerSealer.h"
#include "server/FormFields.h"
#include "server/PlatformCatalog.h"
#include "tests/server/ServerFixture.h"
#ifdef VUM_SERVER_WITH_POSTGRES
#include "server/PostgresStorage.h"
#endif

namespace server_tests {

namespace {

// The second server's storage: holds its request before the transaction numbered `pauseAt`, so
// the first server's requests run between a check's reading of the account and its outcome
// (where the slow hash runs).
class HeldStorage : public vum::server::Storage {
 public:
  HeldStorage(vum::server::Storage& inner, int pauseAt) : inner_(inner), pauseAt_(pauseAt) {}

  void transact(const std::function<void(vum::server::StorageTransaction&)>& work) override {
    {
      std::unique_lock lock(mutex_);
      if (++count_ == pauseAt_) {
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
    }
    inner_.transact(work);
  }
  void waitUntilHeld() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; }));
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  vum::server::Storage& inner_;
  const int pauseAt_;
  int count_ = 0;
  bool held_ = false, released_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

class TwoServersOneDatabase : public ServerTest {
 protected:
  // A second service on the same database, with a connection pool of its own where the storage
  // has one (PostgreSQL); it holds its requests before their transaction numbered pauseAt (none
  // for 0). The request carries `credential` where one is given. Gives the reply's body.
  std::future<std::string> onSecondServer(const Endpoints::Request& request, int pauseAt = 0,
                                          const std::optional<std::string>& credential = std::nullopt) {
    if (!second_) {
#ifdef VUM_SERVER_WITH_POSTGRES
      if (GetParam() == Backend::Postgres)
        ownStorage_ = std::make_unique<vum::server::PostgresStorage>(config_.postgresConnection, 2);
#endif
      held_ = std::make_unique<HeldStorage>(ownStorage_ ? *ownStorage_ : *storage_, pauseAt);
      second_ = std::make_unique<vum::server::PlatformService>(
          *held_, vum::server::PlatformCatalog::load(config_.catalogFolder()),
          vum::server::AnswerSealer::fromKeyFile(config_.answerKeyPath()),
          vum::server::ServiceSettings{config_.hashCost, config_.maxFailedLogins, config_.lockoutSeconds},
          [this] { return now_.load(); });
    }
    return std::async(std::launch::async, [this, request, credential] {
      std::string body;
      for (const auto& [name, value] : request.form)
        body += (body.empty() ? "" : "&") + vum::server::FormFields::encode(name) + "=" +
                vum::server::FormFields::encode(value);
      return second_->handle(true, request.path, vum::server::FormFields::parse(body), {}, credential).body;
    });
  }
  // Held after it has read the account, while the slow check would run.
  std::future<std::string> heldRequest(const Endpoints::Request& request) {
    auto answer = onSecondServer(request, 2);
    held_->waitUntilHeld();
    return answer;
  }
  std::future<Types::UserLoginData> heldLogin(const std::string& user, const std::string& password) {
    return std::async(std::launch::deferred, [body = heldRequest(Endpoints::UserLogin(user, password)).share()] {
      return engine::json::read<Types::UserLoginData>(body.get()).value_or(Types::UserLoginData{});
    });
  }
  Types::UserLoginData loginHere(const std::string& user, const std::string& password) {
    return reply<Types::UserLoginData>(Endpoints::UserLogin(user, password));
  }

  std::unique_ptr<vum::server::Storage> ownStorage_;
  std::unique_ptr<HeldStorage> held_;
  std::unique_ptr<vum::server::PlatformService> second_;
};

// The right password was being checked on the second server while wrong ones on the first locked
// the account: the lock wins, and stays.
TEST_P(TwoServersOneDatabase, ALockSetMeanwhileRefusesARightPassword) {
  registerPlayer("ivy", "right");
  auto login = heldLogin("ivy", "right");
  for (int i = 1; i < config_.maxFailedLogins; ++i) EXPECT_EQ(loginHere("ivy", "bad").s, 203) << "attempt " << i;
  EXPECT_EQ(loginHere("ivy", "bad").s, 201);
  held_->release();
  auto held = login.get();
  EXPECT_EQ(held.s, 201);
  EXPECT_FALSE(held.player_data.has_value());
  EXPECT_FALSE(held.credential.has_value());
  EXPECT_EQ(loginHere("ivy", "right").s, 201) << "the lock was cleared";
}

// Wrong passwords right after a lock expired, on both servers: each one counts, so the fifth locks
// again; the one that read the account while the old lock stood does not start the count anew.
TEST_P(TwoServersOneDatabase, WrongPasswordsAfterALockAreEachCountedOnce) {
  registerPlayer("ada", "right");
  for (int i = 0; i < config_.maxFailedLogins; ++i) loginHere("ada", "bad");
  now_ += config_.lockoutSeconds;
  auto login = heldLogin("ada", "bad");
  for (int i = 1; i < config_.maxFailedLogins; ++i) EXPECT_EQ(loginHere("ada", "bad").s, 203) << "attempt " << i;
  held_->release();
  EXPECT_EQ(login.get().s, 201) << "the fifth wrong password in a row locks";
  EXPECT_EQ(loginHere("ada", "right").s, 201);
  now_ += config_.lockoutSeconds;
  EXPECT_EQ(loginHere("ada", "right").s, 200);
}

// The same for a recovery answer: a right one checked while the account was locked meanwhile
// opens no password reset.
TEST_P(TwoServersOneDatabase, ALockSetMeanwhileRefusesARightRecoveryAnswer) {
  std::string id = registerPlayer("eve", "right", "Toby");
  auto held = heldRequest(Endpoints::PasswordResetEndMethod1("eve", "3", "Toby"));
  for (int i = 0; i < config_.maxFailedLogins; ++i) loginHere("eve", "bad");
  held_->release();
  auto end = engine::json::read<Types::RecoverProcessEndData>(held.get());
  ASSERT_TRUE(end);
  EXPECT_EQ(end->s, 807);
  EXPECT_FALSE(end->credential.has_value());
  EXPECT_EQ(reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, "mine", "mine")).s, 901);
}

// A credential is the database's, not a server's: one handed out by either server proves the
// player on the other, and a deletion through one revokes those of both.
TEST_P(TwoServersOneDatabase, CredentialsAndTheirRevocationHoldOnBothServers) {
  std::string id = registerPlayer("kim", "right");
  auto fromFirst = credentialOf(id);
  ASSERT_TRUE(fromFirst);
  auto login = engine::json::read<Types::UserLoginData>(onSecondServer(Endpoints::UserLogin("kim", "right")).get());
  ASSERT_TRUE(login && login->credential);
  EXPECT_EQ(postWithCredential(Endpoints::Trophies(7, id), login->credential).status, 200);
  auto deleted = engine::json::read<Types::UserLoginData>(onSecondServer(Endpoints::DeleteUser("kim", "right")).get());
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->s, 200);
  EXPECT_EQ(postWithCredential(Endpoints::Trophies(7, id), fromFirst).status, 403);
}

// A report sent again while the first is still being stored (a client that timed out) reaches
// the other server: both race on the same sessions, which are stored and counted once.
TEST_P(TwoServersOneDatabase, OneReportRacingOnBothServersIsStoredOnce) {
  std::string id = registerPlayer("ivo");
  const auto report = Endpoints::ReportSessions(batch({sessionJson(id, "2026-06-01 10:00:00", "2026-06-01 10:12:00"),
                                                       sessionJson(id, "2026-06-01 11:00:00", "2026-06-01 11:09:30")}));
  std::vector<std::future<std::string>> fromSecond;
  for (int i = 0; i < 4; ++i) fromSecond.push_back(onSecondServer(report, 0, credentialOf(id)));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reply<Types::ReportSessionsResultData>(report).trophies, 2);
  for (auto& body : fromSecond) {
    auto r = engine::json::read<Types::ReportSessionsResultData>(body.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->s, 1000);
    EXPECT_EQ(r->trophies, 2);
  }
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, id)).trophies, 2);
}

INSTANTIATE_TEST_SUITE_P(Storage, TwoServersOneDatabase, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace server_tests
