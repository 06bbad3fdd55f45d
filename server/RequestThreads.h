#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vum::server {

// The threads that run the requests once their bodies are in. A request may wait on its commit or
// on a turn to derive a key, so the threads grow with the requests in progress, up to a bound: a
// thread is started whenever a job arrives and every thread is busy. Started threads stay (idle
// ones wait on a condition and cost only their stacks) until shutdown().
class RequestThreads {
 public:
  explicit RequestThreads(std::size_t most);
  ~RequestThreads();
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;

  // False once shutdown() has begun: the job will not run.
  bool enqueue(std::function<void()> job);
  // Runs every job taken so far, then joins the threads.
  void shutdown();

 private:
  void work();

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;  // only grows, and is joined only once nothing more is taken
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace vum::server
