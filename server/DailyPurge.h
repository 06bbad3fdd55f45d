#pragma once

#include <cstdint>
#include <functional>

#include "server/Storage.h"

namespace vum::server {

// The retention while serving: a purge at start, then one a day. The day is counted on the clock
// from the last purge, so a wait cut short (a signal) neither skips a purge nor brings one early.
class DailyPurge {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since the epoch; the system's when empty

  // Purges at once.
  DailyPurge(Storage& storage, int retainDays, Clock clock = {});

  // A purge that failed while serving is tried again after this long.
  static constexpr std::int64_t RETRY_SECONDS = 3600;

  // Purges when a day has passed since the last purge; true when it did. A failed purge is
  // logged and tried again after RETRY_SECONDS; the one at start throws.
  bool runIfDue();
  // How long the server may wait before the next purge is due: at least a second, at most a day.
  std::int64_t secondsUntilDue() const;

 private:
  std::int64_t now() const;

  Storage& storage_;
  int retainDays_;
  Clock clock_;
  std::int64_t last_ = 0;
};

}  // namespace vum::server
