#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vum::server {

struct AccountRow {
  std::int64_t id = 0;
  std::string username;
  std::string passwordHash;
  std::string avatar;
  std::string edad;
  std::string status = "1";
  int gender = 0;
  bool privacyAccepted = false;
  // 1: one question (questionIndex, answerHash, answerSealed); 2: three answers (answerHashes).
  int recoveryType = 1;
  int questionIndex = 0;
  std::string answerHash;
  std::string answerSealed;
  std::array<std::string, 3> answerHashes;
  int failedLogins = 0;
  std::int64_t lockedUntil = 0;  // seconds since the epoch; 0 when not locked
};

struct SessionRow {
  std::int64_t playerId = 0;
  int gameId = 0;
  std::string gameInfoJson = "[]";  // the session's info lines as a JSON array
  std::optional<std::string> gameData;
  std::string dateStart;
  std::string dateEnd;
  std::string userAgent;
  std::int64_t playedSeconds = 0;
};

struct LatestVersionRow {
  int gameId = 0;
  std::string os;  // "android", "ios" or "windows"
  std::string version;
  std::string storeLink;
};

// What one request does to the database, inside one transaction (see Storage::transact).
class StorageTransaction {
 public:
  virtual ~StorageTransaction() = default;

  virtual std::optional<AccountRow> findAccountByName(const std::string& username) = 0;
  virtual std::optional<AccountRow> findAccountById(std::int64_t id) = 0;
  // The new account's id, or none when the user name is taken.
  virtual std::optional<std::int64_t> insertAccount(const AccountRow& account) = 0;
  // Counts one failed check made at `now` and gives the new count: a lock that has expired by then
  // starts the count from zero, and the count reaching maxFailures locks the account until
  // lockUntil. One statement on the row as it is, so checks that run in parallel, in this process
  // or in another on the same database, are each counted once.
  virtual int recordFailedLogin(std::int64_t id, int maxFailures, std::int64_t now, std::int64_t lockUntil) = 0;
  // Starts the count again after a right check, unless the account is locked at `now`: checks that
  // failed meanwhile may have locked it since it was read. False then (or for no such account).
  virtual bool clearFailedLogins(std::int64_t id, std::int64_t now) = 0;
  // Leaves the failure count and any lock as they are: a new password proves nothing about who
  // made the failed checks.
  virtual void updatePassword(std::int64_t id, const std::string& passwordHash) = 0;
  // Replaces the password hash only while it is still `current`; false when it was not.
  virtual bool replacePasswordHash(std::int64_t id, const std::string& current, const std::string& replacement) = 0;
  // Removes the account with its sessions, credentials and pending reset; false when there was none.
  virtual bool deleteAccount(std::int64_t id) = 0;

  // Records that the account passed the recovery check at `now`, replacing an earlier grant.
  virtual void grantReset(std::int64_t id, std::int64_t now) = 0;
  // Takes the account's grant if it was made at or after notBefore; a grant is taken only once.
  virtual bool takeResetGrant(std::int64_t id, std::int64_t notBefore) = 0;

  // Stores the session once per player, game, start and end date; false when it was stored before.
  virtual bool insertSession(const SessionRow& session) = 0;
  virtual std::int64_t playedSeconds(std::int64_t playerId, int gameId) = 0;
  // The save text and end date of the newest session (by end date, then by arrival) that carried one.
  virtual std::optional<std::pair<std::string, std::string>> newestGameData(std::int64_t playerId, int gameId) = 0;
  virtual std::vector<SessionRow> sessionsOf(std::int64_t playerId) = 0;
  // The played seconds of every game the player has a total for, by game id.
  virtual std::vector<std::pair<int, std::int64_t>> playTotalsOf(std::int64_t playerId) = 0;
  // Deletes the sessions that ended before the date text, keeping each player's newest save;
  // gives how many went. The played totals (and so the trophies) stay.
  virtual std::int64_t purgeSessionsEndedBefore(const std::string& dateEnd) = 0;

  // Player credentials, kept by the SHA-256 of their text only. Storing one also drops the
  // player's expired ones, so they do not pile up.
  virtual void insertCredential(std::int64_t playerId, const std::string& hash, std::int64_t now,
                                std::int64_t expiresAt) = 0;
  // The player a credential belongs to, while it has not expired.
  virtual std::optional<std::int64_t> credentialOwner(const std::string& hash, std::int64_t now) = 0;
  // Revokes every credential of the player but the one whose hash is `keep` (empty: all).
  virtual void revokeCredentials(std::int64_t playerId, const std::string& keep) = 0;

  virtual void setLatestVersion(const LatestVersionRow& row) = 0;
  virtual std::vector<LatestVersionRow> latestVersions(int gameId) = 0;
};

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database behind the server. Each request runs its work as one transaction: committed when
// the work returns, rolled back when it throws (the exception goes on to the caller).
class Storage {
 public:
  virtual ~Storage() = default;
  virtual void transact(const std::function<void(StorageTransaction&)>& work) = 0;
};

}  // namespace vum::server
