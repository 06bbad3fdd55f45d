#pragma once

#include <memory>

#include "server/ServerConfig.h"
#include "server/Storage.h"

namespace vum::server {

// The storage the settings name: SQLite in the data folder, or a PostgreSQL database shared by
// several server processes. Throws StorageError when it cannot be opened.
std::unique_ptr<Storage> openStorage(const ServerConfig& config);

}  // namespace vum::server
