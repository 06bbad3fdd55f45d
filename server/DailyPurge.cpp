#include "server/DailyPurge.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "server/PlayerRecords.h"
#include "server/ServerLog.h"

namespace vum::server {

DailyPurge::DailyPurge(Storage& storage, int retainDays, Clock clock)
    : storage_(storage), retainDays_(retainDays), clock_(std::move(clock)) {
  last_ = now();
  PlayerRecords::purge(storage_, retainDays_, last_);
}

bool DailyPurge::runIfDue() {
  const std::int64_t at = now();
  // A clock set back starts the day again from its new time rather than waiting for it to catch up.
  if (at < last_) last_ = at;
  if (at - last_ < PlayerRecords::SECONDS_PER_DAY) return false;
  last_ = at;
  try {
    PlayerRecords::purge(storage_, retainDays_, at);
  } catch (const std::exception& e) {
    // The server goes on serving: a database that failed once (a lost connection, a lock held too
    // long) is asked again within the hour rather than a day later.
    ServerLog::write(std::string("retention: the purge failed, trying again in an hour: ") + e.what());
    last_ = at - PlayerRecords::SECONDS_PER_DAY + RETRY_SECONDS;
    return false;
  }
  return true;
}

std::int64_t DailyPurge::secondsUntilDue() const {
  return std::clamp<std::int64_t>(last_ + PlayerRecords::SECONDS_PER_DAY - now(), 1, PlayerRecords::SECONDS_PER_DAY);
}

std::int64_t DailyPurge::now() const { return clock_ ? clock_() : static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace vum::server
