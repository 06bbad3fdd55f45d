#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace vum::server {

// A connection gets a fixed time to deliver each request's headers: from when it connects (the
// TLS handshake included) or from when its previous reply went out. One that has not by then is
// shut down, so a client that trickles its handshake or headers a byte at a time cannot hold a
// place for longer than that, however regularly it sends. The HTTP library's own timeout only
// counts silence.
class HeaderDeadlines {
 public:
  // `what` names the port in the log line ("HTTPS", "probe").
  HeaderDeadlines(std::chrono::milliseconds allowed, std::string what);
  ~HeaderDeadlines();
  HeaderDeadlines(const HeaderDeadlines&) = delete;
  HeaderDeadlines& operator=(const HeaderDeadlines&) = delete;

  // `connection` is only a key; `socket` is its descriptor while the call lasts.
  void connected(const void* connection, int socket);
  void headersIn(const void* connection);
  void replied(const void* connection);
  void closed(const void* connection);

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    int socket;
    Clock::time_point since;
    bool waiting;  // for headers
  };
  void sweep();

  const std::chrono::milliseconds allowed_;
  const std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<const void*, Waiting> connections_;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace vum::server
