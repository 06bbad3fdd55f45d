#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/VumAppTypes.h"
#include "server/AnswerSealer.h"
#include "server/FormFields.h"
#include "server/PlatformCatalog.h"
#include "server/SecretHasher.h"
#include "server/Storage.h"

namespace vum::server {

struct ServiceSettings {
  HashCost hashCost;
  int maxFailedLogins = 5;
  int lockoutSeconds = 15 * 60;
  int resetWindowSeconds = 10 * 60;
  int credentialSeconds = 30 * 24 * 3600;
  // Serves the apps that send no player credential: a request without one is taken as it comes;
  // one with a credential that is not the player's is still refused.
  bool acceptClientsWithoutCredential = false;
};

// The behaviour of every endpoint below "/wsmobile/v1", without HTTP: a path, the method and
// the form fields in, an HTTP status and the reply text out. All result codes and message keys
// of the replies are decided here and in the dispatch table.
class PlatformService {
 public:
  using Types = Qerto::Framework::Managers::VumAppTypes;
  using Clock = std::function<std::int64_t()>;  // seconds since the epoch

  struct Reply {
    int status = 200;
    std::string body;
  };

  PlatformService(Storage& storage, PlatformCatalog catalog, AnswerSealer sealer, ServiceSettings settings,
                  Clock clock = {});

  // `path` is below the API path, e.g. "/user/session"; isPost tells the method (else GET).
  // `site` is the address of the server's site as this client reaches it ("http://HOST:PORT"),
  // put in place of "{site}" in the catalog's picture addresses; empty leaves them as they are.
  // The path and method pick the row of the client's endpoint table; a form that lacks one of
  // that row's fields, or has one empty, gets the operation's refusal before any handler runs.
  // 404 for a path outside the table, 405 for a path of the table with the other method.
  // `credential` is the player credential the request carried, if any.
  Reply handle(bool isPost, const std::string& path, const FormFields& form, const std::string& site = {},
               const std::optional<std::string>& credential = std::nullopt);
  // What handle() answers for the path and method whatever the form: 404 or 405, or 0 when a
  // row takes them. Lets the front refuse a request before reading its body.
  static int statusOfPath(bool isPost, const std::string& path);

  // A row of the endpoint table with what the service runs for it (ServiceRoutes.cpp), and what
  // a handler gets.
  struct Route;
  struct Call {
    const FormFields& form;  // every field of the row is there and not empty
    std::string argument;    // of a path with an argument (the app id of the app information)
    const std::string& site;
    const std::optional<std::string>& credential;
  };

  // Admin: creates an account recovered by three answers: the ids of one option of each of the
  // catalog's three lists. Throws std::invalid_argument for an unknown id, a taken or empty
  // name or an empty password.
  std::int64_t addThreeAnswerAccount(const std::string& username, const std::string& password,
                                     const std::array<std::string, 3>& answerIds);
  // One trophy for every full ten minutes played in the game, over all stored sessions.
  static int trophiesFor(std::int64_t playedSeconds) { return static_cast<int>(playedSeconds / TROPHY_SECONDS); }
  static constexpr std::int64_t TROPHY_SECONDS = 600;
  // A session counts at most this long, so one wrong date cannot give a pile of trophies.
  static constexpr std::int64_t MAX_SESSION_SECONDS = std::int64_t{24} * 3600;

  const PlatformCatalog& catalog() const { return catalog_; }
  const SecretHasher& hasher() const { return hasher_; }

 private:
  static const std::vector<Route>& routes();

  // The handlers, one per operation.
  Types::UserLoginData login(const FormFields& form);
  Types::UserLoginData deleteUser(const FormFields& form);
  Types::UserRegistrationData registerUser(const FormFields& form);
  Types::RecoverProcessBeginData recoverBegin(const FormFields& form);
  Types::RecoverProcessEndData recoverEnd(const FormFields& form);
  Types::PasswordResetData resetPassword(const FormFields& form, const std::optional<std::string>& credential);
  Types::SecurityCuestionData questions() const;
  Types::TermsData terms() const;
  Types::PrivacyData privacy() const;
  std::optional<Types::AppData> appInfo(const std::string& appId, const std::string& site) const;
  Types::RecommendationsOnlineData recommendations(const FormFields& form, const std::string& site) const;
  // These three answer 403 with their record's refusal to a request that does not prove the player.
  Reply trophies(const Call& call);
  Types::GameVersionUpdateData validateVersion(const FormFields& form);
  Reply loadGame(const Call& call);
  Reply reportSessions(const Call& call);

  enum class Check { Ok, Blocked, Wrong };
  struct Settled {
    Check check;
    int failures;              // failed checks in a row, after a wrong one
    std::int64_t lockedUntil;  // of a right check refused because the account was locked meanwhile
  };
  Check checkCredentials(const std::string& username, const std::string& password, std::optional<AccountRow>& account);
  // Counts one check of the account's password or recovery answers; onSuccess runs in the same
  // transaction when it was right.
  Settled settleCheck(const AccountRow& account, bool ok, std::int64_t now,
                      const std::function<void(StorageTransaction&)>& onSuccess = {});
  void strengthenPasswordHash(const AccountRow& account, const std::string& password);
  Types::PlayerData playerOf(const AccountRow& account) const;
  // A new credential of the player, of which only the hash is stored.
  std::string issueCredential(std::int64_t playerId);
  // A request's credential as it is looked up: its hash and the time, both taken before the
  // transaction, so that the commit every request joins does not wait on them. The lookup runs in
  // the transaction of the request's own work: one commit per request, not two.
  struct CredentialProof {
    std::optional<std::string> hash;
    std::int64_t now = 0;
  };
  CredentialProof proofOf(const std::optional<std::string>& credential) const;
  // The player whose credential it is, while it has not expired.
  static std::optional<std::int64_t> credentialOwner(StorageTransaction& tx, const CredentialProof& proof);
  // Whether the request may touch the data of `playerId`: it carries a credential of that player
  // that has not expired, or none where clients without one are served.
  bool proves(StorageTransaction& tx, const CredentialProof& proof, std::int64_t playerId) const;

  Storage& storage_;
  PlatformCatalog catalog_;
  AnswerSealer sealer_;
  ServiceSettings settings_;
  SecretHasher hasher_;
  Clock clock_;
};

}  // namespace vum::server
