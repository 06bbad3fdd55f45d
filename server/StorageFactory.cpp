/*
 * Picks the storage backend by an exact, case-sensitive match on the configured name and gives the
 * caller sole ownership of it.
 */
#include "server/StorageFactory.h"

#include "server/SqliteStorage.h"
#ifdef VUM_SERVER_WITH_POSTGRES
#include "server/PostgresStorage.h"
#endif

namespace vum::server {

std::unique_ptr<Storage> openStorage(const ServerConfig& config) {
  // Full sync is the fallback: any sync setting but exactly "normal", even a misspelled one,
  // selects it.
  if (config.storage == "sqlite")
    return std::make_unique<SqliteStorage>(config.sqlitePath(), config.sqliteSync != "normal");
  if (config.storage == "postgresql") {
#ifdef VUM_SERVER_WITH_POSTGRES
    // Clamped before the cast, since -1 would otherwise turn into a huge unsigned count.
    return std::make_unique<PostgresStorage>(config.postgresConnection,
                                             static_cast<std::size_t>(std::max(1, config.postgresConnections)));
#else
    throw StorageError("this server was built without PostgreSQL");
#endif
  }
  throw StorageError("unknown storage \"" + config.storage + "\" (sqlite or postgresql)");
}

}  // namespace vum::server
