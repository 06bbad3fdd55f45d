#pragma once

#include <string>

namespace vum::server {

enum class SqlDialect { Sqlite, Postgres };

// The server's tables, written once for both storages; the dialect decides how an id and a
// 64-bit number are declared and which indexes the sessions have. Every statement creates only
// what is missing, so it runs at each start on new and existing databases alike.
std::string schemaSql(SqlDialect dialect);

// The columns of an account, in the order the storages read them.
inline constexpr const char* ACCOUNT_COLUMNS =
    "id, username, password_hash, avatar, edad, status, gender, privacy_accepted, recovery_type, question_index, "
    "answer_hash, answer_sealed, answer_hash_1, answer_hash_2, answer_hash_3, failed_logins, locked_until";

// The columns of a session as it is stored and listed.
inline constexpr const char* SESSION_COLUMNS =
    "player_id, game_id, game_info, game_data, date_start, date_end, user_agent, played_seconds";

// A session is stored once per player, game, start and end: a report repeated after a lost reply
// stores nothing twice, while two sessions of one player that start in the same second (a pause
// and a resume within it) are both kept. Databases made before the end was part of it had a
// unique constraint on the first three columns instead, which each storage replaces at start.
inline constexpr const char* SESSION_KEY = "player_id, game_id, date_start, date_end";

// The two statements of Storage's failure count: $1 is the time of the check, $2 the failures
// that lock, $3 the end of the lock, $4 the account (numbered in the order they first appear).
inline constexpr const char* RECORD_FAILED_CHECK_SQL =
    "UPDATE accounts SET failed_logins = CASE WHEN locked_until <> 0 AND locked_until <= $1 THEN 1 ELSE "
    "failed_logins + 1 END, locked_until = CASE WHEN (CASE WHEN locked_until <> 0 AND locked_until <= $1 THEN 1 ELSE "
    "failed_logins + 1 END) >= $2 THEN $3 WHEN locked_until <= $1 THEN 0 ELSE locked_until END WHERE id = $4 "
    "RETURNING failed_logins";
// $1 the account, $2 the time of the check; changes no row while the account is locked.
inline constexpr const char* CLEAR_FAILED_CHECKS_SQL =
    "UPDATE accounts SET failed_logins = 0, locked_until = 0 WHERE id = $1 AND locked_until <= $2";

// Deletes the sessions that ended before $1 (a date text as the clients write it, "YYYY-MM-DD
// HH:MM:SS", so text order is time order), except the newest one of a player and game that
// carries a save: the save lives in it, and the player's game would start empty without it.
inline constexpr const char* PURGE_SESSIONS_SQL =
    "DELETE FROM sessions WHERE date_end < $1 AND (game_data IS NULL OR EXISTS (SELECT 1 FROM sessions AS newer "
    "WHERE newer.player_id = sessions.player_id AND newer.game_id = sessions.game_id AND newer.game_data IS NOT "
    "NULL AND (newer.date_end > sessions.date_end OR (newer.date_end = sessions.date_end AND newer.id > "
    "sessions.id))))";

}  // namespace vum::server
