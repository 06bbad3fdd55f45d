#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/Storage.h"

namespace vum::server {

// What the server keeps about a player and for how long: play sessions go once they are older
// than the retention, and a parent may ask for everything held about one player.
namespace PlayerRecords {

inline constexpr std::int64_t SECONDS_PER_DAY = std::int64_t{24} * 3600;

// The date text, in the server's local time and in the form the clients write session dates,
// `retainDays` days before `now` (seconds since the epoch).
std::string retentionCutoff(int retainDays, std::int64_t now);

// Deletes the sessions that ended before the cutoff, keeping each player's newest save, and logs
// how many went. Gives that number.
std::int64_t purge(Storage& storage, int retainDays, std::int64_t now);

// Everything held about the player of that name as one JSON document: the account without its
// password hash and recovery answers, every session, the newest save of each game and the
// played time with its trophies per game. None when no account has the name.
std::optional<std::string> exportPlayer(Storage& storage, const std::string& username);

}  // namespace PlayerRecords

}  // namespace vum::server
