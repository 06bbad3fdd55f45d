#include "server/StorageSchema.h"

#include <string_view>

namespace vum::server {

namespace {

// "{ID}" is an account's own key, "{SESSION_ID}" a session's, "{INT64}" a number that may pass 32
// bits (ids of other tables, seconds). SQLite's INTEGER holds 64 bits already and must stay the
// exact type of its key column for the key to be the row id. "{SESSION_INDEXES}" are the indexes
// of the sessions (see schemaSql).
const char* SCHEMA_TEMPLATE = R"SQL(
CREATE TABLE IF NOT EXISTS accounts (
  id {ID},
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  avatar TEXT NOT NULL DEFAULT '',
  edad TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT '1',
  gender INTEGER NOT NULL DEFAULT 0,
  privacy_accepted INTEGER NOT NULL DEFAULT 0,
  recovery_type INTEGER NOT NULL DEFAULT 1,
  question_index INTEGER NOT NULL DEFAULT 0,
  answer_hash TEXT NOT NULL DEFAULT '',
  answer_sealed TEXT NOT NULL DEFAULT '',
  answer_hash_1 TEXT NOT NULL DEFAULT '',
  answer_hash_2 TEXT NOT NULL DEFAULT '',
  answer_hash_3 TEXT NOT NULL DEFAULT '',
  failed_logins INTEGER NOT NULL DEFAULT 0,
  locked_until {INT64} NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  id {SESSION_ID},
  player_id {INT64} NOT NULL,
  game_id INTEGER NOT NULL,
  game_info TEXT NOT NULL,
  game_data TEXT,
  date_start TEXT NOT NULL,
  date_end TEXT NOT NULL,
  user_agent TEXT NOT NULL,
  played_seconds {INT64} NOT NULL
);
{SESSION_INDEXES}
CREATE TABLE IF NOT EXISTS play_totals (
  player_id {INT64} NOT NULL,
  game_id INTEGER NOT NULL,
  played_seconds {INT64} NOT NULL,
  PRIMARY KEY (player_id, game_id)
);
CREATE TABLE IF NOT EXISTS reset_grants (
  player_id {INT64} PRIMARY KEY,
  granted_at {INT64} NOT NULL
);
CREATE TABLE IF NOT EXISTS player_credentials (
  credential_hash TEXT PRIMARY KEY,
  player_id {INT64} NOT NULL,
  expires_at {INT64} NOT NULL
);
CREATE INDEX IF NOT EXISTS player_credentials_by_player ON player_credentials (player_id);
CREATE TABLE IF NOT EXISTS latest_versions (
  game_id INTEGER NOT NULL,
  os TEXT NOT NULL,
  version TEXT NOT NULL,
  store_link TEXT NOT NULL,
  PRIMARY KEY (game_id, os)
);
)SQL";

void replaceAll(std::string& text, std::string_view token, std::string_view by) {
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
    text.replace(at, token.size(), by);
}

}  // namespace

std::string schemaSql(SqlDialect dialect) {
  std::string sql = SCHEMA_TEMPLATE;
  const bool sqlite = dialect == SqlDialect::Sqlite;
  // An account's id is never given again, even after the account is deleted: clients and logs
  // may still name it.
  replaceAll(sql, "{ID}", sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
  // A session's id only orders the sessions there are (the newest save among equal end dates,
  // the listing): SQLite's plain row id gives a new row one more than the largest, which is all
  // that takes, without AUTOINCREMENT's counter row written by every commit that stores one.
  // Tables made earlier keep their AUTOINCREMENT, which means the same to every reader.
  replaceAll(sql, "{SESSION_ID}", sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY");
  // SQLite: one index keeps a session once and finds a player's game by end date, its columns
  // in that order (a unique key is the same set of columns in any order, and ON CONFLICT names
  // them as SESSION_KEY does): each stored session writes one index page instead of two.
  // Databases made with the two indexes keep them; both serve the same statements.
  replaceAll(sql, "{SESSION_INDEXES}",
             sqlite ? "CREATE UNIQUE INDEX IF NOT EXISTS sessions_once ON sessions (player_id, game_id, date_end, "
                      "date_start);"
                    : std::string("CREATE UNIQUE INDEX IF NOT EXISTS sessions_once ON sessions (") + SESSION_KEY +
                          ");\nCREATE INDEX IF NOT EXISTS sessions_by_end ON sessions (player_id, game_id, date_end);");
  replaceAll(sql, "{INT64}", sqlite ? "INTEGER" : "BIGINT");
  return sql;
}

}  // namespace vum::server
