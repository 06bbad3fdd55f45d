/*
 * Deletes play sessions past their retention and gathers one player's data into a JSON text. Both
 * jobs do their database work in a single Storage transaction and use the results after it has
 * ended, so an error in it reaches the caller before anything is logged or built.
 */
#include "server/PlayerRecords.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/PlatformService.h"
#include "server/ServerLog.h"

namespace vum::server::PlayerRecords {

std::string retentionCutoff(int retainDays, std::int64_t now) {
  // Days count as 86400 seconds each: 30 days take off 2592000, so the local hour can shift by one
  // across a clock change.
  const std::time_t at = static_cast<std::time_t>(now - static_cast<std::int64_t>(retainDays) * SECONDS_PER_DAY);
  std::tm local{};
  localtime_r(&at, &local);
  char text[32];
  // Zero-padded from year down to second, so comparing two such texts also orders them by time.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::int64_t purge(Storage& storage, int retainDays, std::int64_t now) {
  const std::string cutoff = retentionCutoff(retainDays, now);
  std::int64_t purged = 0;
  storage.transact([&](StorageTransaction& tx) { purged = tx.purgeSessionsEndedBefore(cutoff); });
  ServerLog::write("retention: " + std::to_string(purged) + " sessions ended before " + cutoff + " deleted (" +
                   std::to_string(retainDays) + " days kept)");
  return purged;
}

std::optional<std::string> exportPlayer(Storage& storage, const std::string& username) {
  std::optional<AccountRow> account;
  std::vector<SessionRow> sessions;
  std::vector<std::pair<int, std::int64_t>> totals;
  nlohmann::ordered_json saves = nlohmann::ordered_json::array();
  storage.transact([&](StorageTransaction& tx) {
    account = tx.findAccountByName(username);
    // Leaves only the lambda; the check after the transaction turns the missing account into
    // nullopt.
    if (!account) return;
    sessions = tx.sessionsOf(account->id);
    totals = tx.playTotalsOf(account->id);
    std::vector<int> games;
    // A game recurs in many sessions but is looked up once: 7, 3, 7 becomes 7, 3 and, sorted, 3,
    // 7. A game without a save adds no entry.
    for (const auto& s : sessions)
      if (std::find(games.begin(), games.end(), s.gameId) == games.end()) games.push_back(s.gameId);
    std::sort(games.begin(), games.end());
    for (int game : games)
      if (auto save = tx.newestGameData(account->id, game))
        saves.push_back({{"game_id", game}, {"game_data", save->first}, {"date_end", save->second}});
  });
  if (!account) return std::nullopt;

  nlohmann::ordered_json doc;
  // The password hash and the recovery answers (hashed or sealed) stay out: they prove who the
  // player is and are of no use to a parent reading what is held.
  doc["account"] = {{"id", account->id},
                    {"username", account->username},
                    {"avatar", account->avatar},
                    {"edad", account->edad},
                    {"status", account->status},
                    {"gender", account->gender},
                    {"privacy_accepted", account->privacyAccepted},
                    {"recovery_type", account->recoveryType},
                    {"question_index", account->questionIndex},
                    {"failed_logins", account->failedLogins},
                    {"locked_until", account->lockedUntil}};
  // The reference must be done with before the next key is added: ordered_json keeps its members
  // in a vector, which may move them as it grows.
  auto& list = doc["sessions"] = nlohmann::ordered_json::array();
  for (const auto& s : sessions) {
    // Without exceptions, text that is not JSON parses to a discarded value, and is then exported
    // as a plain string.
    nlohmann::ordered_json info = nlohmann::ordered_json::parse(s.gameInfoJson, nullptr, false);
    list.push_back({{"game_id", s.gameId},
                    {"game_info", info.is_discarded() ? nlohmann::ordered_json(s.gameInfoJson) : info},
                    {"game_data", s.gameData ? nlohmann::ordered_json(*s.gameData) : nlohmann::ordered_json()},
                    {"date_start", s.dateStart},
                    {"date_end", s.dateEnd},
                    {"user_agent", s.userAgent},
                    {"played_seconds", s.playedSeconds}});
  }
  doc["saves"] = std::move(saves);
  auto& trophies = doc["trophies"] = nlohmann::ordered_json::array();
  // Seconds come from the stored running totals, not from summing the sessions above; 1500 seconds
  // give 2 trophies.
  for (const auto& [game, seconds] : totals)
    trophies.push_back(
        {{"game_id", game}, {"played_seconds", seconds}, {"trophies", PlatformService::trophiesFor(seconds)}});
  return doc.dump(2);
}

}  // namespace vum::server::PlayerRecords
