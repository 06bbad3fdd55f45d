/*
 * Answers the platform's API calls on accounts, catalog texts, versions, saves and play sessions,
 * turning form fields into reply records with a result code or message key. Storage is reached in
 * short transactions and passwords and answers are hashed between them, so what was decided from
 * an account read earlier is settled again on the stored row. Log-in, registration and a passed
 * recovery issue a credential, which the calls on saves, trophies and sessions check. Recovery has
 * an order: recoverBegin offers the options, recoverEnd checks the answer and grants a reset, and
 * resetPassword uses that grant up.
 */
#include "server/PlatformService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <stdexcept>

#include "engine/json/Json.h"
#include "platform/ServerMessageKeys.h"
#include "server/PlayerCredential.h"
#include "server/ServerLog.h"
#include "server/SitePictures.h"

namespace vum::server {

namespace Keys = Qerto::Framework::Localization::ServerMessageKeys;
using Types = PlatformService::Types;
using EUserSessionResult = Types::EUserSessionResult;
using EUserRegistrationResult = Types::EUserRegistrationResult;
using ERecoverProcessResult = Types::ERecoverProcessResult;
using EResetPasswordResult = Types::EResetPasswordResult;
using EReportSessionsResult = Types::EReportSessionsResult;

namespace {

// A catalog address on the server's own site, completed for the asking client.
void onSite(std::optional<std::string>& address, const std::string& site) {
  // Without a site the address goes out as the catalog has it, and an absent address stays absent.
  if (address && !site.empty()) *address = expandSite(*address, site);
}

template <class E>
int code(E e) {
  return static_cast<int>(e);
}

std::string key(std::string_view k) { return std::string(k); }

// Decimal digits only, as ids and numbers are sent; none for anything else.
std::optional<std::int64_t> parseId(const std::optional<std::string>& text) {
  // Eighteen digits stay below 10^18, which an int64 holds, so the loop below cannot overflow. No
  // sign is accepted, so a result is never negative, and leading zeros are: "007" gives 7.
  if (!text || text->empty() || text->size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A whole number as a person types an age, read as the registration panel reads it: blanks
// (space, tab to carriage return) around it and a "+" before it are allowed.
std::optional<int> parseTypedNumber(const std::string& text) {
  const char* blanks = " \t\n\v\f\r";
  auto begin = text.find_first_not_of(blanks);
  auto end = text.find_last_not_of(blanks);
  if (begin == std::string::npos) return std::nullopt;
  // Only one "+" is skipped and the digits must follow it directly: "+30" gives 30, while "++30"
  // and "+ 30" fail in parseId.
  if (text[begin] == '+') ++begin;
  // A lone "+" leaves nothing to read: for " + " both positions are 1, and begin has just moved to
  // 2.
  if (begin > end) return std::nullopt;
  auto id = parseId(text.substr(begin, end - begin + 1));
  // The bound also keeps the narrowing to int below from losing anything.
  if (!id || *id > 1000) return std::nullopt;
  return static_cast<int>(*id);
}

// "2019-03-07 09:05:00" (the clients' local time, no zone) as seconds on a common scale; only
// differences between two such texts mean anything.
std::optional<std::int64_t> parseDateText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::tm tm{};
  int year, month, day, hour, minute, second;
  char tail;
  // The %c is there to catch text after the seconds: "2019-03-07 09:05:00Z" converts seven items
  // instead of six and is refused, and a date without a time converts only three.
  if (std::sscanf(text->c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
    return std::nullopt;
  // The day is not compared with the length of its month; timegm carries the excess over, so
  // 2019-02-30 counts as 2 March. Second 60 lets a leap second through.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC. With mktime the server's own time zone and its daylight saving
  // changes would enter the difference between two texts.
  return static_cast<std::int64_t>(timegm(&tm));
}

// Versions compare part by part ("3.10" is newer than "3.9"); parts that are not numbers compare
// as text.
int compareVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& v) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
      auto dot = v.find('.', start);
      out.push_back(v.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return out;
  };
  auto pa = parts(a), pb = parts(b);
  std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    // A missing part counts as "0", so "3.1" and "3.1.0" are equal: 3 with 3, 1 with 1, then the
    // filled-in "0" with "0".
    std::string x = i < pa.size() ? pa[i] : "0", y = i < pb.size() ? pb[i] : "0";
    auto nx = parseId(x), ny = parseId(y);
    // Parts equal as numbers let the loop go on even when their texts differ, as "01" and "1" do.
    // One part that is not a number is enough for the text comparison: in "3.b" against "3.9", "b"
    // sorts after "9" and the result is 1.
    if (nx && ny) {
      if (*nx != *ny) return *nx < *ny ? -1 : 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return 0;
}

// The unsigned product wraps modulo 2^64, which is well defined. The value seeds the shuffles in
// recoverBegin, so changing a constant would rearrange the options that accounts are shown;
// std::hash would not do, since its values may differ between library builds.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, and a plain char may be signed,
  // so bytes above 127 have to pass through unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

template <class T>
std::string json(const T& record) {
  return engine::json::write(record);
}

// A request about a player's data that did not prove the player: 403 (a failed request to the
// client, which then keeps what it has) with the record's own failure in the body.
template <class Record>
PlatformService::Reply refusedForCredential(Record record, const std::string& what) {
  // Only the message is set here. A caller whose record also has a result code, as in
  // reportSessions, must set it before passing the record in.
  record.m = key(Keys::ERROR_PLAYER_CREDENTIAL);
  ServerLog::write(what + " refused: no valid credential of the player");
  return {403, json(record)};
}

}  // namespace

// An empty clock stands for the system clock in whole seconds. Lockouts, the reset window and the
// life of credentials are all reckoned from clock_, so a caller that passes its own clock controls
// them all.
PlatformService::PlatformService(Storage& storage, PlatformCatalog catalog, AnswerSealer sealer,
                                 ServiceSettings settings, Clock clock)
    : storage_(storage),
      catalog_(std::move(catalog)),
      sealer_(std::move(sealer)),
      settings_(settings),
      hasher_(settings.hashCost),
      clock_(clock ? std::move(clock) : Clock([] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
      })) {}

// What login, registerUser and recoverEnd tell a client about an account goes through here, so a
// field added here appears in all three replies. The hashes and the lock are left out.
Types::PlayerData PlatformService::playerOf(const AccountRow& a) const {
  Types::PlayerData p(std::to_string(a.id), a.username);
  p.avatar = a.avatar;
  p.edad = a.edad;
  p.status = a.status;
  return p;
}

// The caller gets the credential itself while storage gets only its hash, so the returned text has
// to reach the client in this reply. The expiry counts from now: issued at 1000 with
// credentialSeconds at 3600, it is stored with 4600.
std::string PlatformService::issueCredential(std::int64_t playerId) {
  std::string credential = PlayerCredential::make();
  const std::int64_t now = clock_();
  storage_.transact([&](StorageTransaction& tx) {
    tx.insertCredential(playerId, PlayerCredential::hashOf(credential), now, now + settings_.credentialSeconds);
  });
  return credential;
}

// Hashing and reading the clock happen here, before the caller opens its transaction. The 0 for a
// missing credential is never used as a time, because credentialOwner and proves look at the hash
// first.
PlatformService::CredentialProof PlatformService::proofOf(const std::optional<std::string>& credential) const {
  if (!credential) return {std::nullopt, 0};
  return {PlayerCredential::hashOf(*credential), clock_()};
}

std::optional<std::int64_t> PlatformService::credentialOwner(StorageTransaction& tx, const CredentialProof& proof) {
  if (!proof.hash) return std::nullopt;
  return tx.credentialOwner(*proof.hash, proof.now);
}

// The setting helps only a client that sent no credential at all; one that sent an unknown
// credential is refused even when the setting is on. An empty owner never equals a player id, so
// that comparison is false.
bool PlatformService::proves(StorageTransaction& tx, const CredentialProof& proof, std::int64_t playerId) const {
  if (!proof.hash) return settings_.acceptClientsWithoutCredential;
  return credentialOwner(tx, proof) == playerId;
}

// The slow hash runs outside any transaction, so a log-in never holds the database while it
// derives a key; the failure count is then kept with one statement.
PlatformService::Check PlatformService::checkCredentials(const std::string& username, const std::string& password,
                                                         std::optional<AccountRow>& account) {
  storage_.transact([&](StorageTransaction& tx) { account = tx.findAccountByName(username); });
  std::int64_t now = clock_();
  if (!account) {
    // Returning at once would answer an unknown name sooner than a wrong password and so tell the
    // two apart; the result is the same Wrong for both.
    hasher_.spendVerificationTime(password);
    return Check::Wrong;
  }
  // A locked account is turned away before its password is looked at, so even the right one gets
  // Blocked, and the attempt is not counted. The lock ends at its time, not after it: with
  // lockedUntil 1300, a log-in at 1299 is refused and one at 1300 is checked.
  if (account->lockedUntil > now) return Check::Blocked;
  return settleCheck(*account, hasher_.verify(password, account->passwordHash), now).check;
}

// Log-ins and recovery answers count against the same account: wrong ones in a row, of either
// kind, lock it; a right one starts the count again. A lock that has expired is cleared first,
// so the count after it starts from zero. `account` was read before the slow check, and other
// checks of it (on this server or another on the same database) may have counted since, so the
// count and the lock are decided on the stored row, never on that copy.
PlatformService::Settled PlatformService::settleCheck(const AccountRow& account, bool ok, std::int64_t now,
                                                      const std::function<void(StorageTransaction&)>& onSuccess) {
  Settled result{Check::Ok, 0, 0};
  storage_.transact([&](StorageTransaction& tx) {
    if (ok) {
      // False is taken as a lock set by another check since the account was read, so a right
      // answer still ends as Blocked. If the row cannot be found any more, lockedUntil stays 0.
      if (tx.clearFailedLogins(account.id, now)) {
        // Running the callback in this transaction ties its effect to the cleared count:
        // recoverEnd's reset grant is never made for an account found locked here.
        if (onSuccess) onSuccess(tx);
        return;
      }
      result.check = Check::Blocked;
      if (auto locked = tx.findAccountById(account.id)) result.lockedUntil = locked->lockedUntil;
      return;
    }
    // With maxFailedLogins at 5 and lockoutSeconds at 300, a fourth wrong check in a row at 1000
    // returns 4 and ends as Wrong; a fifth returns 5 and ends as Blocked, with 1300 passed as the
    // end of the lock.
    result.failures = tx.recordFailedLogin(account.id, settings_.maxFailedLogins, now, now + settings_.lockoutSeconds);
    result.check = result.failures >= settings_.maxFailedLogins ? Check::Blocked : Check::Wrong;
  });
  return result;
}

// The password is known right only at a log-in: that is when a hash made before (PBKDF2, or a
// lower cost) is made again at the current cost. It replaces the one that was verified only,
// so a password reset meanwhile is never undone.
void PlatformService::strengthenPasswordHash(const AccountRow& account, const std::string& password) {
  // Leaving here spares an ordinary log-in the cost of a second slow hash.
  if (!hasher_.isWeakerThanNew(account.passwordHash)) return;
  std::string stronger = hasher_.hash(password);
  bool replaced = false;
  storage_.transact(
      [&](StorageTransaction& tx) { replaced = tx.replacePasswordHash(account.id, account.passwordHash, stronger); });
  // When the stored hash changed after the check, nothing is replaced and nothing is logged, but
  // the log-in goes on, as the password was right when it was verified.
  if (replaced)
    ServerLog::write("password hash of account " + std::to_string(account.id) + " made again with Argon2id");
}

Types::UserLoginData PlatformService::login(const FormFields& form) {
  Types::UserLoginData reply;
  std::optional<AccountRow> account;
  switch (checkCredentials(form.at("us"), form.at("ps"), account)) {
    // Ok is returned only for an account that was found, so account can be dereferenced in this
    // case.
    case Check::Ok:
      strengthenPasswordHash(*account, form.at("ps"));
      reply.s = code(EUserSessionResult::Ok);
      reply.m = key(Keys::LOGIN_OK);
      reply.player_data = playerOf(*account);
      reply.credential = issueCredential(account->id);
      break;
    case Check::Blocked:
      reply.s = code(EUserSessionResult::BlockedUser);
      reply.m = key(Keys::ERROR_BLOCKED_USER);
      break;
    case Check::Wrong:
      reply.s = code(EUserSessionResult::NotEnoughData);
      reply.m = key(Keys::ERROR_WRONG_USER_PASSWORD);
      break;
  }
  return reply;
}

// Asks for the user name and password again instead of taking a credential. Wrong attempts go
// through the same check as a log-in and so count towards the same lock.
Types::UserLoginData PlatformService::deleteUser(const FormFields& form) {
  Types::UserLoginData reply;
  std::optional<AccountRow> account;
  switch (checkCredentials(form.at("us"), form.at("ps"), account)) {
    case Check::Ok: {
      bool deleted = false;
      storage_.transact([&](StorageTransaction& tx) { deleted = tx.deleteAccount(account->id); });
      // Another request may have deleted the account between the check and this transaction. The
      // reply is then the one for a name without an account.
      if (!deleted) {
        reply.s = code(EUserSessionResult::NotEnoughData);
        reply.m = key(Keys::ERROR_WRONG_USER_PASSWORD);
        break;
      }
      reply.s = code(EUserSessionResult::Ok);
      reply.m = key(Keys::DELETE_USER_OK);
      // The account is gone: whoever plays on is the default player.
      reply.player_data = Types::PlayerData("0", "Default");
      break;
    }
    case Check::Blocked:
      reply.s = code(EUserSessionResult::BlockedUser);
      reply.m = key(Keys::ERROR_BLOCKED_USER);
      break;
    case Check::Wrong:
      reply.s = code(EUserSessionResult::NotEnoughData);
      reply.m = key(Keys::ERROR_WRONG_USER_PASSWORD);
      break;
  }
  return reply;
}

Types::UserRegistrationData PlatformService::registerUser(const FormFields& form) {
  Types::UserRegistrationData reply;
  auto fail = [&reply](EUserRegistrationResult r, std::string_view k) {
    reply.s = code(r);
    reply.m = key(k);
    return reply;
  };
  const std::string &us = form.at("us"), &psa = form.at("psa"), &aw = form.at("aw"), &ed = form.at("ed");
  if (psa != form.at("psb"))
    return fail(EUserRegistrationResult::NoMatchingPasswords, Keys::ERROR_NO_MATCHING_PASSWORDS);
  // The comparison is exact, so "true" or "1" does not count as consent.
  if (form.at("pp") != "True") return fail(EUserRegistrationResult::NotEnoughData, Keys::ERROR_PRIVACY_NOT_ACCEPTED);
  auto question = parseId(form.at("qs"));
  std::size_t offered = std::min(catalog_.questions.size(), PlatformCatalog::RECOVERY_QUESTIONS);
  // qs counts from 1, so "2" stands for questions[1]. The range is tested first, which keeps the
  // index valid, and the question must also have status "1".
  if (!question || *question < 1 || static_cast<std::size_t>(*question) > offered ||
      catalog_.questions[static_cast<std::size_t>(*question - 1)].status != std::optional<std::string>("1"))
    return fail(EUserRegistrationResult::CapturingError, Keys::ERROR_CAPTURING);
  auto gender = parseId(form.at("gn"));
  if (!gender || (*gender != 1 && *gender != 2) || !parseTypedNumber(ed))
    return fail(EUserRegistrationResult::CapturingError, Keys::ERROR_CAPTURING);

  bool taken = false;
  // This look-up only spares a taken name the two slow hashes below; it does not reserve the name.
  storage_.transact([&](StorageTransaction& tx) { taken = tx.findAccountByName(us).has_value(); });
  if (taken) return fail(EUserRegistrationResult::UserAlreadyExists, Keys::ERROR_USER_ALREADY_EXISTS);

  AccountRow account;
  account.username = us;
  account.passwordHash = hasher_.hash(psa);
  // The age is stored as typed; parseTypedNumber served only as a test, so " 30" keeps its blank.
  account.edad = ed;
  account.gender = static_cast<int>(*gender);
  account.privacyAccepted = true;
  account.recoveryType = 1;
  account.questionIndex = static_cast<int>(*question);
  // The answer is kept in two forms: the hash is what recoverEnd verifies against, and the sealed
  // text lets recoverBegin show the real answer among the decoys. Both must come from the same
  // text, or the option offered would not pass the check.
  account.answerHash = hasher_.hash(aw);
  account.answerSealed = sealer_.seal(aw);
  std::optional<std::int64_t> id;
  storage_.transact([&](StorageTransaction& tx) { id = tx.insertAccount(account); });
  // Two registrations of one name can both pass the look-up above. The insert decides between
  // them, and the one that gets no id is told that the name is taken.
  if (!id) return fail(EUserRegistrationResult::UserAlreadyExists, Keys::ERROR_USER_ALREADY_EXISTS);
  account.id = *id;
  reply.s = code(EUserRegistrationResult::Ok);
  reply.m = key(Keys::REGISTER_OK);
  reply.player_data = playerOf(account);
  reply.credential = issueCredential(account.id);
  return reply;
}

Types::RecoverProcessBeginData PlatformService::recoverBegin(const FormFields& form) {
  Types::RecoverProcessBeginData reply;
  auto fail = [&reply](ERecoverProcessResult r, std::string_view k) {
    reply.s = code(r);
    reply.m = key(k);
    return reply;
  };
  std::optional<AccountRow> account;
  storage_.transact([&](StorageTransaction& tx) { account = tx.findAccountByName(form.at("us")); });
  if (!account) return fail(ERecoverProcessResult::NonExistingUser, Keys::ERROR_NON_EXISTING_USER);

  if (account->recoveryType == 2) {
    // Accounts of this type get the three full lists, the same for all of them, so no decoys have
    // to be chosen. The indexes below rely on there being exactly three.
    if (catalog_.threeAnswerLists.size() != 3)
      return fail(ERecoverProcessResult::MissingData, Keys::ERROR_MISSING_DATA);
    auto toList = [](const std::vector<Types::AnswerData>& list) {
      return std::vector<std::optional<Types::AnswerData>>(list.begin(), list.end());
    };
    reply.a1 = toList(catalog_.threeAnswerLists[0]);
    reply.a2 = toList(catalog_.threeAnswerLists[1]);
    reply.a3 = toList(catalog_.threeAnswerLists[2]);
    reply.tq = 2;
  } else if (account->recoveryType == 1) {
    std::size_t count = std::min(catalog_.questions.size(), PlatformCatalog::RECOVERY_QUESTIONS);
    // Without the opened answer, or with a question that is no longer among those offered, the
    // real option could not be shown, so the recovery stops here instead of offering decoys alone.
    auto answer = sealer_.open(account->answerSealed);
    if (!answer || account->questionIndex < 1 || static_cast<std::size_t>(account->questionIndex) > count)
      return fail(ERecoverProcessResult::MissingData, Keys::ERROR_MISSING_DATA);
    reply.qs.emplace(catalog_.questions.begin(), catalog_.questions.begin() + static_cast<std::ptrdiff_t>(count));
    // The decoys and the place of the real answer stay the same for an account on every call,
    // so comparing replies does not single the real answer out.
    std::mt19937_64 random(fnv1a(account->answerHash));
    // There are four lists to fill, so count must not exceed 4; raising RECOVERY_QUESTIONS beyond
    // that would index past this array. One generator serves all questions in turn, so a change to
    // the decoys of one can also change the options of those after it.
    Types::RecordList<Types::AnswerData>* lists[4] = {&reply.n1, &reply.n2, &reply.n3, &reply.n4};
    constexpr std::size_t OPTIONS = 4;
    for (std::size_t q = 0; q < count; ++q) {
      bool real = static_cast<int>(q) + 1 == account->questionIndex;
      std::vector<std::string> pool;
      if (q < catalog_.decoys.size())
        for (const auto& d : catalog_.decoys[q])
          if (lowered(d) != lowered(*answer)) pool.push_back(d);
      // This first shuffle decides which decoys survive the cut below; the second one, after the
      // real answer is appended, decides where it stands. Without the second the real answer would
      // always come last.
      std::shuffle(pool.begin(), pool.end(), random);
      // With seven decoys left, the real question keeps three and gets the answer as its fourth
      // option, and another question keeps four. With only two left, the real question shows three
      // options in all.
      pool.resize(std::min(pool.size(), real ? OPTIONS - 1 : OPTIONS));
      if (real) pool.push_back(*answer);
      std::shuffle(pool.begin(), pool.end(), random);
      // The list is created even when the pool is empty, so each question sent has its list, while
      // those beyond count stay absent.
      auto& list = lists[q]->emplace();
      for (std::size_t i = 0; i < pool.size(); ++i) {
        Types::AnswerData a;
        // The id is only a place in this list. For this type recoverEnd verifies the text of the
        // answer, not this number.
        a.id = std::to_string(i + 1);
        a.answer = pool[i];
        a.status = "1";
        list.emplace_back(std::move(a));
      }
    }
    reply.tq = 1;
  } else {
    return fail(ERecoverProcessResult::NoTypeQuestion, Keys::ERROR_NO_TYPE_QUESTION);
  }
  reply.s = code(ERecoverProcessResult::Ok);
  reply.m = key(Keys::RECOVER_USER_FOUND);
  return reply;
}

Types::RecoverProcessEndData PlatformService::recoverEnd(const FormFields& form) {
  Types::RecoverProcessEndData reply;
  auto fail = [&reply](ERecoverProcessResult r, std::string_view k) {
    reply.s = code(r);
    reply.m = key(k);
    return reply;
  };
  std::optional<AccountRow> account;
  storage_.transact([&](StorageTransaction& tx) { account = tx.findAccountByName(form.at("us")); });
  if (!account) {
    ServerLog::write("recovery answer for a user name without an account");
    return fail(ERecoverProcessResult::NonExistingUser, Keys::ERROR_NON_EXISTING_USER);
  }

  // Lines name the account and the outcome, never what was answered.
  const std::string who = "account " + std::to_string(account->id);
  std::int64_t now = clock_();
  // As at log-in, the lock is tested before any slow hash, and an answer sent while it lasts is
  // not counted.
  if (account->lockedUntil > now) {
    // A locked account answers as a wrong answer: the recovery panels have no text for a lock.
    ServerLog::write("recovery refused for " + who + ": locked for another " +
                     std::to_string(account->lockedUntil - now) + " s");
    return fail(ERecoverProcessResult::WrongAnswer, Keys::ERROR_WRONG_ANSWER);
  }
  // The dispatch has picked the form of the method that "tq" names, with all its fields.
  const int method = form.at("tq") == "1" ? 1 : 2;
  bool right = false;
  // The method the client names must also be the account's own. Otherwise the last branch leaves
  // right false, and the mismatch counts as a failed check.
  if (method == 1 && account->recoveryType == 1) {
    auto question = parseId(form.at("qs"));
    right = question && *question == account->questionIndex && hasher_.verify(form.at("aw"), account->answerHash);
  } else if (method == 2 && account->recoveryType == 2) {
    right = true;
    const char* fields[3] = {"a1", "a2", "a3"};
    // verify stands before right on purpose: all three answers are hashed whichever is wrong. The
    // other way round, the first wrong answer would end the work early and the reply time would
    // show which one it was.
    for (std::size_t i = 0; i < 3; ++i) right = hasher_.verify(form.at(fields[i]), account->answerHashes[i]) && right;
  } else {
    hasher_.spendVerificationTime(form.at(method == 1 ? "aw" : "a3"));
  }
  auto settled = settleCheck(*account, right, now, [&](StorageTransaction& tx) { tx.grantReset(account->id, now); });
  // The answer was right, but other checks locked the account while it was being hashed. No reset
  // was granted, so the reply must not be Ok. The max below keeps the logged time from going
  // negative, for instance when lockedUntil is 0.
  if (right && settled.check == Check::Blocked) {
    ServerLog::write("recovery refused for " + who + ": locked for another " +
                     std::to_string(std::max<std::int64_t>(settled.lockedUntil - now, 0)) + " s");
    return fail(ERecoverProcessResult::WrongAnswer, Keys::ERROR_WRONG_ANSWER);
  }
  if (!right) {
    ServerLog::write(
        "recovery answer wrong for " + who + " (" + std::to_string(settled.failures) + " failed checks in a row" +
        (settled.check == Check::Blocked ? "; locked for " + std::to_string(settings_.lockoutSeconds) + " s)" : ")"));
    return fail(ERecoverProcessResult::WrongAnswer, Keys::ERROR_WRONG_ANSWER);
  }
  ServerLog::write("recovery passed for " + who);
  reply.s = code(ERecoverProcessResult::Ok);
  reply.m = key(Keys::RECOVER_ANSWER_OK);
  reply.player_data = playerOf(*account);
  reply.credential = issueCredential(account->id);
  return reply;
}

// A new password is accepted only for an account that answered its recovery check within the
// last ten minutes, and only once per passed check: the player id alone proves nothing. It
// revokes the account's credentials, all but the one the request carries (the recovery's own).
Types::PasswordResetData PlatformService::resetPassword(const FormFields& form,
                                                        const std::optional<std::string>& credential) {
  Types::PasswordResetData reply;
  auto fail = [&reply](EResetPasswordResult r, std::string_view k) {
    reply.s = code(r);
    reply.m = key(k);
    return reply;
  };
  const std::string& psa = form.at("psa");
  if (psa != form.at("psb")) return fail(EResetPasswordResult::NoMatchingPasswords, Keys::ERROR_NO_MATCHING_PASSWORDS);
  auto id = parseId(form.at("pi"));
  // An unreadable id gets the same reply as an account without a grant.
  if (!id) return fail(EResetPasswordResult::MissingParameters, Keys::ERROR_RESET_NOT_ALLOWED);
  // The new password is hashed before anyone knows whether a grant exists, because the slow hash
  // must not run inside the transaction that takes the grant.
  std::string hash = hasher_.hash(psa);
  // With a window of 600 seconds and the clock at 10000 this is 9400: a grant made at 9500 is
  // recent enough, one made at 9300 is too old.
  std::int64_t notBefore = clock_() - settings_.resetWindowSeconds;
  bool allowed = false;
  storage_.transact([&](StorageTransaction& tx) {
    // The grant is taken first, and in the same transaction as the change it allows; without one,
    // neither the password nor the credentials are touched.
    allowed = tx.takeResetGrant(*id, notBefore);
    if (!allowed) return;
    tx.updatePassword(*id, hash);
    tx.revokeCredentials(*id, credential ? PlayerCredential::hashOf(*credential) : std::string());
  });
  if (!allowed) return fail(EResetPasswordResult::MissingParameters, Keys::ERROR_RESET_NOT_ALLOWED);
  reply.s = code(EResetPasswordResult::Ok);
  reply.m = key(Keys::PASSWORD_RESET_OK);
  return reply;
}

Types::SecurityCuestionData PlatformService::questions() const {
  Types::SecurityCuestionData reply;
  reply.s = code(Types::ECatalogResult::Ok);
  reply.m = key(Keys::CATALOG_OK);
  // registerUser reads qs as a place in this same list, so entries have to keep their positions:
  // leaving an inactive question out here would renumber those after it.
  reply.cat_question.emplace(catalog_.questions.begin(), catalog_.questions.end());
  return reply;
}

Types::TermsData PlatformService::terms() const {
  Types::TermsData reply = catalog_.terms;
  reply.s = code(Types::ECatalogResult::Ok);
  reply.m = key(Keys::CATALOG_OK);
  return reply;
}

Types::PrivacyData PlatformService::privacy() const {
  Types::PrivacyData reply = catalog_.privacy;
  reply.s = code(Types::ECatalogResult::Ok);
  reply.m = key(Keys::CATALOG_OK);
  return reply;
}

std::optional<Types::AppData> PlatformService::appInfo(const std::string& appId, const std::string& site) const {
  // An id that is not a number and one without an app both give an empty result, which leaves the
  // answer to the caller. The match below is on text, so "07" does not find the app "7".
  if (!parseId(appId)) return std::nullopt;
  for (const auto& app : catalog_.apps)
    if (app.id == appId) {
      // The addresses are completed on a copy, since another client may reach the server under a
      // different site and needs the catalog's own form.
      Types::AppData reply = app;
      onSite(reply.imagename, site);
      onSite(reply.icon, site);
      return reply;
    }
  return std::nullopt;
}

Types::RecommendationsOnlineData PlatformService::recommendations(const FormFields& form,
                                                                  const std::string& site) const {
  Types::RecommendationsOnlineData reply;
  const std::string &so = form.at("so"), &game = form.at("game_id");
  if (!parseId(game)) {
    reply.s = code(Types::ERecommendationsResult::IncompleteURL);
    reply.m = key(Keys::ERROR_INCOMPLETE_URL);
    return reply;
  }
  reply.s = code(Types::ERecommendationsResult::Ok);
  reply.m = key(Keys::RECOMMENDATIONS_OK);
  // The list is created before the look-up, so a platform without recommendations gets Ok with an
  // empty list and not a failure.
  auto& list = reply.list_recom.emplace();
  auto it = catalog_.recommendations.find(so);
  if (it == catalog_.recommendations.end()) return reply;
  for (const auto& r : it->second)
    if (r.id != game) {
      Types::RecommendationsOnline entry = r;
      onSite(entry.imagename, site);
      onSite(entry.icon, site);
      onSite(entry.mobile_icon, site);
      list.emplace_back(std::move(entry));
    }
  return reply;
}

PlatformService::Reply PlatformService::trophies(const Call& call) {
  const FormFields& form = call.form;
  Types::TrophiesData reply;
  auto game = parseId(form.at("game_id")), player = parseId(form.at("player_id"));
  // The upper bound protects the cast to int below, which would otherwise turn a large id into
  // that of another game.
  if (!game || !player || *game > INT32_MAX) {
    reply.m = key(Keys::ERROR_MISSING_PARAMETERS);
    return {200, json(reply)};
  }
  const auto proof = proofOf(call.credential);
  bool proven = false;
  std::int64_t seconds = 0;
  storage_.transact([&](StorageTransaction& tx) {
    // The credential is judged in the transaction that reads the data, and the played time is not
    // read at all until it has proved the player.
    proven = proves(tx, proof, *player);
    if (proven) seconds = tx.playedSeconds(*player, static_cast<int>(*game));
  });
  if (!proven) return refusedForCredential(reply, "trophies of player " + std::to_string(*player));
  reply.m = key(Keys::TROPHIES_OK);
  reply.trophies = trophiesFor(seconds);
  return {200, json(reply)};
}

Types::GameVersionUpdateData PlatformService::validateVersion(const FormFields& form) {
  Types::GameVersionUpdateData reply;
  const std::string &so = form.at("so"), &version = form.at("version");
  auto game = parseId(form.at("game_id"));
  if (!game || *game > INT32_MAX) {
    reply.m = key(Keys::ERROR_MISSING_PARAMETERS);
    return reply;
  }
  std::vector<LatestVersionRow> rows;
  storage_.transact([&](StorageTransaction& tx) { rows = tx.latestVersions(static_cast<int>(*game)); });
  auto mine = std::find_if(rows.begin(), rows.end(), [&](const LatestVersionRow& r) { return r.os == so; });
  // No row for the client's system also means nothing new. Otherwise "3.9" against a stored "3.10"
  // compares as -1 and goes on to the offer, while an equal or newer client stops here.
  if (mine == rows.end() || compareVersions(version, mine->version) >= 0) {
    reply.m = key(Keys::NO_NEW_VERSION);
    return reply;
  }
  Types::VersionData entry;
  // Only the client's own system decided whether there is news, but the entry carries the versions
  // and links of all three known systems; rows of others are skipped.
  for (const auto& r : rows) {
    if (r.os == "ios") {
      entry.appstore = r.storeLink;
      entry.ios_version = r.version;
    } else if (r.os == "android") {
      entry.googleplay = r.storeLink;
      entry.android_version = r.version;
    } else if (r.os == "windows") {
      entry.windows_store = r.storeLink;
      entry.windows_version = r.version;
    }
  }
  reply.m = key(Keys::NEW_VERSION_AVAILABLE);
  reply.version.emplace().emplace_back(std::move(entry));
  return reply;
}

PlatformService::Reply PlatformService::loadGame(const Call& call) {
  Types::GameData reply;
  auto player = parseId(call.form.at("player_id")), game = parseId(call.form.at("game_id"));
  if (!player || !game || *game > INT32_MAX) {
    reply.m = key(Keys::ERROR_MISSING_PARAMETERS);
    return {200, json(reply)};
  }
  const auto proof = proofOf(call.credential);
  bool proven = false;
  std::optional<std::pair<std::string, std::string>> saved;
  storage_.transact([&](StorageTransaction& tx) {
    proven = proves(tx, proof, *player);
    if (proven) saved = tx.newestGameData(*player, static_cast<int>(*game));
  });
  // This comes before the test for a missing save, so a client that proved nothing does not learn
  // whether the player has one.
  if (!proven) return refusedForCredential(reply, "save of player " + std::to_string(*player));
  if (!saved) {
    reply.m = key(Keys::ERROR_NO_GAME_DATA);
    return {200, json(reply)};
  }
  reply.m = key(Keys::GAME_LOADED);
  reply.game_data = saved->first;
  reply.date_end = saved->second;
  return {200, json(reply)};
}

// A batch whose text is readable is confirmed (1000) even when some of its sessions are not
// usable: those are counted in `noprocessed` and dropped, the others are stored. Rejecting the
// whole batch would keep the client sending the same bad session for ever. A session already
// stored (a report repeated after a lost reply) counts as processed and is not stored again.
// A batch is one player's: its usable sessions must all be of the player whose credential came
// with it, or the whole batch is refused, and the client keeps it to send again.
PlatformService::Reply PlatformService::reportSessions(const Call& call) {
  const FormFields& form = call.form;
  Types::ReportSessionsResultData reply;
  engine::json::Value batch;
  try {
    batch = engine::json::Value::parse(form.at("game_sessions"));
  } catch (const nlohmann::json::exception&) {
    // A null value is not an object, so text that cannot be parsed ends in the same reply as a
    // batch without its list.
    batch = nullptr;
  }
  // The field holds JSON text whose object has a member of the same name, as in {"game_sessions":
  // [...]}. Both iterators must come from batch, because the library does not compare iterators of
  // different values.
  auto list = batch.is_object() ? batch.find("game_sessions") : batch.end();
  if (!batch.is_object() || list == batch.end() || !list->is_array()) {
    reply.s = code(EReportSessionsResult::MissingParameters);
    reply.m = key(Keys::ERROR_MISSING_PARAMETERS);
    return {200, json(reply)};
  }

  std::vector<SessionRow> rows;
  int rejected = 0;
  for (const auto& item : *list) {
    Types::GameSessionData session;
    try {
      session = engine::json::fromValue<Types::GameSessionData>(item);
    } catch (const engine::json::ReadError&) {
      ++rejected;
      continue;
    }
    auto player = parseId(session.player_id);
    auto start = parseDateText(session.date_start), end = parseDateText(session.date_end);
    // Player 0 is the default player that deleteUser hands back, who has no account to store
    // sessions under.
    if (!player || *player == 0 || session.game_id <= 0 || !start || !end) {
      ++rejected;
      continue;
    }
    SessionRow row;
    row.playerId = *player;
    row.gameId = session.game_id;
    row.gameInfoJson = engine::json::Value(session.game_info.value_or(std::vector<std::string>{})).dump();
    row.gameData = session.game_data;
    row.dateStart = *session.date_start;
    row.dateEnd = *session.date_end;
    row.userAgent = session.user_agent.value_or("");
    // A session from 09:05:00 to 09:35:00 counts 1800 seconds, or the maximum if that is less. One
    // that ends before it starts is still stored, with 0.
    row.playedSeconds = std::clamp<std::int64_t>(*end - *start, 0, MAX_SESSION_SECONDS);
    rows.push_back(std::move(row));
  }
  // A batch without usable sessions touches no player's data.
  const bool needsProof = call.credential || (!rows.empty() && !settings_.acceptClientsWithoutCredential);
  // A credential that was sent is checked even when clients without one are accepted, or when no
  // session was usable. A batch with neither credential nor usable sessions needs no proof and is
  // confirmed.
  const auto proof = proofOf(call.credential);
  std::optional<std::int64_t> owner;
  bool refused = false;
  int processed = 0;
  std::int64_t seconds = 0;
  storage_.transact([&](StorageTransaction& tx) {
    if (needsProof) {
      owner = credentialOwner(tx, proof);
      refused =
          !owner || std::any_of(rows.begin(), rows.end(), [&](const SessionRow& r) { return r.playerId != *owner; });
      // Leaving before the first insert means that a refused batch stores nothing, not even the
      // sessions that do belong to the owner.
      if (refused) return;
    }
    // Remembers for each player whether the account exists, so a long batch looks each one up
    // once. Several players can occur only when no proof was needed.
    std::map<std::int64_t, bool> known;
    // A credential goes with its account, in the same transaction: its owner need not be looked up.
    if (owner) known.emplace(*owner, true);
    for (const auto& row : rows) {
      auto k = known.find(row.playerId);
      if (k == known.end()) k = known.emplace(row.playerId, tx.findAccountById(row.playerId).has_value()).first;
      if (!k->second) {
        ++rejected;
        continue;
      }
      tx.insertSession(row);
      ++processed;
    }
    if (processed > 0) {
      // Finds the last session in the batch whose player has an account. As processed is above 0
      // there is one, so the dereference is valid, and the loop has entered each player in known,
      // so the [] adds nothing.
      const auto& last =
          *std::find_if(rows.rbegin(), rows.rend(), [&](const SessionRow& r) { return known[r.playerId]; });
      // Read after the inserts and in their transaction, so the total includes the sessions just
      // reported.
      seconds = tx.playedSeconds(last.playerId, last.gameId);
    }
  });
  if (refused) {
    reply.s = code(EReportSessionsResult::MissingParameters);
    return refusedForCredential(reply, "sessions report" + (owner ? " of player " + std::to_string(*owner) : ""));
  }
  reply.s = code(EReportSessionsResult::Ok);
  reply.m = key(Keys::SESSIONS_REPORTED);
  reply.processed = processed;
  // Counts unreadable sessions together with those of players without an account: of five
  // sessions, one with a bad date and one of an unknown player give processed 3 and noprocessed 2.
  reply.noprocessed = rejected;
  reply.trophies = trophiesFor(seconds);
  return {200, json(reply)};
}

// Creates an account that recovers by three chosen options. Failures are thrown, not put in a
// reply. The ids are checked against the catalog first, because an id that is not in its list
// could never be picked in a recovery.
std::int64_t PlatformService::addThreeAnswerAccount(const std::string& username, const std::string& password,
                                                    const std::array<std::string, 3>& ids) {
  if (username.empty() || password.empty()) throw std::invalid_argument("the user name and password must not be empty");
  if (catalog_.threeAnswerLists.size() != 3) throw std::invalid_argument("the catalog has no three answer lists");
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& list = catalog_.threeAnswerLists[i];
    if (std::none_of(list.begin(), list.end(), [&](const Types::AnswerData& a) { return a.id == ids[i]; }))
      throw std::invalid_argument("answer list " + std::to_string(i + 1) + " has no option with id " + ids[i]);
  }
  AccountRow account;
  account.username = username;
  account.passwordHash = hasher_.hash(password);
  account.recoveryType = 2;
  account.privacyAccepted = true;
  // The option ids are hashed, not their texts, and in list order, since recoverEnd verifies a1,
  // a2 and a3 against these places. No sealed answer is needed, as recoverBegin sends the whole
  // lists.
  account.answerHashes = {hasher_.hash(ids[0]), hasher_.hash(ids[1]), hasher_.hash(ids[2])};
  std::optional<std::int64_t> id;
  storage_.transact([&](StorageTransaction& tx) { id = tx.insertAccount(account); });
  if (!id) throw std::invalid_argument("the user name " + username + " is taken");
  return *id;
}

}  // namespace vum::server
