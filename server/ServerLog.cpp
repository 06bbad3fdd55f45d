/*
 * Sends each log line to the installed sink, or to standard error behind a UTC time stamp, under
 * one mutex that setSink shares.
 */
#include "server/ServerLog.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

namespace vum::server::ServerLog {

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

Sink& sink() {
  static Sink s;
  return s;
}

}  // namespace

void write(std::string_view line) {
  std::lock_guard guard(lock());
  if (sink()) {
    // The sink runs with the lock held, so it must not call write or setSink itself.
    sink()(line);
    return;
  }
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::cerr << stamp << ' ' << line << '\n';
}

void setSink(Sink s) {
  std::lock_guard guard(lock());
  sink() = std::move(s);
}

}  // namespace vum::server::ServerLog
