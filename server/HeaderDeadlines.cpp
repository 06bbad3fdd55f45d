#include "server/HeaderDeadlines.h"

#include <sys/socket.h>
#include <unistd.h>

#include "server/ServerLog.h"

namespace vum::server {

HeaderDeadlines::HeaderDeadlines(std::chrono::milliseconds allowed, std::string what)
    : allowed_(allowed), what_(std::move(what)), sweeper_([this] { sweep(); }) {}

HeaderDeadlines::~HeaderDeadlines() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  sweeper_.join();
  for (auto& [connection, state] : connections_) ::close(state.socket);
}

void HeaderDeadlines::connected(const void* connection, int socket) {
  // A socket of our own for the same connection: the library may close its descriptor before it
  // tells us, and the number may by then belong to another connection; ours cannot.
  int own = ::dup(socket);
  if (own < 0) return;
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end()) ::close(it->second.socket);
  connections_[connection] = Waiting{own, Clock::now(), true};
}

void HeaderDeadlines::headersIn(const void* connection) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end()) it->second.waiting = false;
}

void HeaderDeadlines::replied(const void* connection) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end())
    it->second = {it->second.socket, Clock::now(), true};
}

void HeaderDeadlines::closed(const void* connection) {
  std::lock_guard lock(mutex_);
  if (auto it = connections_.find(connection); it != connections_.end()) {
    ::close(it->second.socket);
    connections_.erase(it);
  }
}

void HeaderDeadlines::sweep() {
  // A tenth of the allowance between looks keeps the overshoot small and the cost negligible.
  const auto step = std::max(std::chrono::milliseconds(10), allowed_ / 10);
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, step, [this] { return stopping_; })) {
    const auto late = Clock::now() - allowed_;
    int dropped = 0;
    for (auto& [connection, state] : connections_) {
      if (!state.waiting || state.since > late) continue;
      // The library sees the end of the stream at once and closes the connection itself.
      ::shutdown(state.socket, SHUT_RDWR);
      state.waiting = false;
      ++dropped;
    }
    if (dropped > 0)
      ServerLog::write(what_ + ": dropped " + std::to_string(dropped) +
                       " connection(s) without a request's headers within " + std::to_string(allowed_.count()) + " ms");
  }
}

}  // namespace vum::server
