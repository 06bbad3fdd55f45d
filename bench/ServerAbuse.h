#pragma once

// Hostile clients beside the load: connections that trickle a TLS handshake a byte at a time and
// start again when dropped, and clients that announce a body over the server's bound and write it
// until the server stops them. Each comes from loopback addresses of its own, a few connections
// per address, as many devices would.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace server_abuse {

inline int connectFrom(const std::string& from, int port, bool blocking) {
  int s = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in local{}, remote{};
  local.sin_family = remote.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 && errno != EINPROGRESS)) {
    ::close(s);
    return -1;
  }
  return s;
}

struct Counts {
  std::atomic<long> slowDropped{0};       // slow connections the server ended
  std::atomic<long> oversizedSent{0};     // oversized reports begun
  std::atomic<long> oversizedStopped{0};  // of them, ended by the server (a 413 or a close) before their end
  std::atomic<long> oversizedBytes{0};    // of their bodies written before the server stopped them
};

// `slow` connections on one thread: each sends the next byte of a TLS record every 500 ms.
inline void trickle(int port, int slow, const std::atomic<bool>& stop, Counts& counts) {
  struct Slow {
    int socket = -1;
    std::string from;
  };
  std::vector<Slow> all(static_cast<std::size_t>(slow));
  for (std::size_t i = 0; i < all.size(); ++i) all[i].from = "127.0.1." + std::to_string(1 + i % 200);
  const char hello[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03";
  for (std::size_t tick = 0; !stop; ++tick) {
    for (auto& s : all) {
      if (s.socket < 0) s.socket = connectFrom(s.from, port, false);
      if (s.socket < 0) continue;
      char sink[64];
      ssize_t got = ::recv(s.socket, sink, sizeof sink, MSG_DONTWAIT);
      bool ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
      if (!ended && ::send(s.socket, &hello[tick % (sizeof hello - 1)], 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
          errno != EAGAIN && errno != ENOTCONN)
        ended = true;
      if (ended) {
        ::close(s.socket);
        s.socket = -1;
        ++counts.slowDropped;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  for (auto& s : all)
    if (s.socket >= 0) ::close(s.socket);
}

// One client that sends an oversized report every second until stopped: `declared` bytes with
// `token`, which is either the wrong one or a length over the server's bound. (Sent back to back,
// their TLS handshakes alone would be a flood of another kind.)
inline void oversize(int port, int index, const char* token, std::size_t declared, const std::atomic<bool>& stop,
                     Counts& counts) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  const std::string from = "127.0.2." + std::to_string(1 + index % 100);
  const std::string head =
      "POST /wsmobile/v1/game/reportsessions HTTP/1.1\r\nHost: localhost\r\nX-vumvumvum-app-token: " +
      std::string(token) +
      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\n";
  const std::string chunk(size_t{64} * 1024, 'a');
  while (!stop) {
    int s = connectFrom(from, port, true);
    if (s < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    timeval limit{2, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* tls = SSL_new(context);
    SSL_set_fd(tls, s);
    if (SSL_connect(tls) == 1 && SSL_write(tls, head.data(), static_cast<int>(head.size())) > 0) {
      ++counts.oversizedSent;
      std::size_t sent = 0;
      for (; sent < declared && !stop; sent += chunk.size()) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;  // the server has answered or closed
        if (SSL_write(tls, chunk.data(), static_cast<int>(chunk.size())) <= 0) break;
        counts.oversizedBytes += static_cast<long>(chunk.size());
      }
      if (sent < declared && !stop) ++counts.oversizedStopped;
    }
    SSL_free(tls);
    ::close(s);
    for (int waited = 0; waited < 100 && !stop; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  SSL_CTX_free(context);
}

}  // namespace server_abuse
