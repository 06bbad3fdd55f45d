#include "server/RequestThreads.h"

#include <algorithm>

namespace vum::server {

RequestThreads::RequestThreads(std::size_t most) : most_(std::max<std::size_t>(1, most)) {}

RequestThreads::~RequestThreads() { shutdown(); }

bool RequestThreads::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    if (idle_ < jobs_.size() && threads_.size() < most_) {
      threads_.emplace_back([this] { work(); });
      return true;
    }
  }
  // Woken after the lock is let go, so the thread does not wake only to wait for it.
  ready_.notify_one();
  return true;
}

void RequestThreads::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void RequestThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    --idle_;
    if (jobs_.empty()) return;  // stopping, and every job taken has run
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace vum::server
