#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using namespace std::chrono_literals;
using ServerFront = ServerTest;

std::string headOf(const std::string& path, const char* token, const std::string& length) {
  std::string head = "POST " + std::string(Endpoints::API_PATH) + path + " HTTP/1.1\r\nHost: localhost\r\n";
  if (token) head += std::string(Endpoints::APP_TOKEN_HEADER) + ": " + token + "\r\n";
  return head + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + length + "\r\n\r\n";
}

// Only the head is sent: the refusal must come without the server waiting for a byte of the body.
TEST_P(ServerFront, RequestsAreRefusedFromTheirHeadBeforeTheBody) {
  const std::string huge = std::to_string(45 * 1024 * 1024);
  struct Case {
    const char* path;
    const char* token;
    std::string length;
    const char* status;
  } cases[] = {
      {"/game/reportsessions", "0000000000000000000000000000000000000000", huge, "401"},
      {"/game/reportsessions", nullptr, huge, "401"},
      {"/game/nothing", TOKEN, huge, "404"},
      {"/game/reportsessions", TOKEN, std::to_string(config_.maxBodyBytes + 1), "413"},
      {"/game/reportsessions", TOKEN, "99999999999999999999999", "413"},
      {"/game/reportsessions", TOKEN, "12abc", "400"},
  };
  for (const auto& c : cases) {
    RawConnection raw(server_->httpsPort());
    ASSERT_TRUE(raw.connected() && raw.startTls());
    ASSERT_TRUE(raw.send(headOf(c.path, c.token, c.length)));
    bool closed = false;
    std::string reply = raw.read(3s, closed);
    EXPECT_TRUE(reply.starts_with(std::string("HTTP/1.1 ") + c.status)) << c.path << " " << c.length << ": " << reply;
    EXPECT_TRUE(closed) << "a connection whose body was left unread is not used again";
  }
  // A declared length within the bound is waited for and answered.
  RawConnection raw(server_->httpsPort());
  ASSERT_TRUE(raw.connected() && raw.startTls());
  const std::string body = "game_sessions=x";
  ASSERT_TRUE(raw.send(headOf("/game/reportsessions", TOKEN, std::to_string(body.size()))));
  bool closed = false;
  EXPECT_EQ(raw.read(300ms, closed), "");
  ASSERT_TRUE(raw.send(body));
  EXPECT_TRUE(raw.read(3s, closed).starts_with("HTTP/1.1 200"));
}

// A client that trickles its handshake or its headers is dropped at the deadline, however
// regularly it sends; the others are served meanwhile.
TEST_P(ServerFront, SlowHeadersAreDroppedAtTheirDeadline) {
  config_.headerSeconds = 1;
  restartServer();
  struct Case {
    const char* what;
    bool api;
    bool tls;
  } cases[] = {
      {"API port, no handshake", true, false}, {"API port, headers", true, true}, {"probe port", false, false}};
  for (const auto& c : cases) {
    RawConnection raw(c.api ? server_->httpsPort() : server_->probePort());
    ASSERT_TRUE(raw.connected()) << c.what;
    if (c.tls) {
      ASSERT_TRUE(raw.startTls()) << c.what;
    }
    const std::string head = "GET / HTTP/1.1\r\nHost: localhost\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaa";
    auto began = std::chrono::steady_clock::now();
    bool closed = false;
    for (std::size_t i = 0; i < head.size() && !closed; ++i) {
      if (c.tls || !c.api) raw.send(head.substr(i, 1));
      raw.read(150ms, closed);
    }
    auto lasted = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(closed) << c.what;
    EXPECT_GE(lasted, 900ms) << c.what;
    EXPECT_LT(lasted, 3s) << c.what;
  }
  EXPECT_EQ(get("/catalog/terms").status, 200);
}

TEST_P(ServerFront, ConnectionsOfOneAddressAreCapped) {
  config_.maxConnectionsPerAddress = 3;
  restartServer();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(server_->probePort()));
  bool closed = false;
  held[0]->read(200ms, closed);  // the server has taken them in
  RawConnection beyond(server_->probePort());
  beyond.read(2s, closed);
  EXPECT_TRUE(closed) << "the fourth connection of one address is closed at once";

  // Another address is served, and so is the first once one of its connections has gone.
  RawConnection other(server_->probePort(), "127.0.0.2");
  ASSERT_TRUE(other.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_TRUE(other.read(2s, closed).starts_with("HTTP/1.1 200"));
  held.pop_back();
  std::this_thread::sleep_for(200ms);
  RawConnection again(server_->probePort());
  ASSERT_TRUE(again.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_TRUE(again.read(2s, closed).starts_with("HTTP/1.1 200"));
}

// Idle connections hold no thread: with many of them open on both ports, a probe and a request
// are answered at once.
TEST_P(ServerFront, IdleConnectionsLeaveBothPortsServed) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 60; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server_->probePort()));
    idle.push_back(std::make_unique<RawConnection>(server_->httpsPort()));
  }
  httplib::Client probe("127.0.0.1", server_->probePort());
  probe.set_read_timeout(2, 0);
  auto r = probe.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  client_->set_read_timeout(2, 0);
  EXPECT_EQ(get("/catalog/terms").status, 200);
}

// Many systems start a process with a soft limit of 1024 open files, well under what the caps of
// connections allow: the server raises it, so that idle connections beyond it are held and a
// probe is still answered.
TEST_P(ServerFront, TheOpenFileLimitIsRaisedForTheConnectionCaps) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  const rlim_t wanted = vum::server::PlatformHttpServer::openFilesWanted(2048);
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max < wanted) GTEST_SKIP() << "the hard limit is too low here";
  struct Restore {
    rlimit limit;
    ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
  } restore{before};
  rlimit low = before;
  low.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  config_.maxConnections = 2048;
  config_.maxConnectionsPerAddress = 2048;
  restartServer();
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_GE(now.rlim_cur, wanted);

  // The test's own ends of the connections count towards the same limit: three descriptors each.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 400; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server_->probePort()));
    ASSERT_TRUE(idle.back()->connected()) << "connection " << i;
  }
  bool closed = false;
  idle.back()->read(300ms, closed);
  EXPECT_FALSE(closed) << "the last idle connection is held";
  httplib::Client probe("127.0.0.1", server_->probePort());
  probe.set_read_timeout(2, 0);
  auto r = probe.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerFront, testing::Values(Backend::Sqlite), backendName);

}  // namespace server_tests
