/*
 * Kills a real server process in the middle of a burst of reports and checks that confirmed
 * sessions survive and none is stored twice. ServerProcess starts the executable and learns its
 * port from listening.json, clientFor() and postForm() talk to it over HTTPS, and list-sessions,
 * run inside the test program, shows what was stored. The order matters: init, start, register,
 * burst, kill, restart, compare, resend, compare. The macro must be defined before httplib.h is
 * included, because SSLClient exists only with it.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/json/Json.h"
#include "server/CommandLine.h"
#include "server/FormFields.h"
#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

namespace {

// The server executable in a process of its own, so the test can kill it without warning.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& data) : data_(data) {
    // A killed server can leave its old file behind; the wait below would then end at once with a
    // port that is no longer served.
    std::filesystem::remove(data / "listening.json");
    // Made before the fork: until it executes the server, the child of this threaded program may
    // only make async-signal-safe calls (no allocation).
    const std::string folder = data.string();
    pid_ = ::fork();
    // execl returns only when it fails. _exit then ends the child without running the exit
    // handlers or flushing the buffers it copied from the test program.
    if (pid_ == 0) {
      ::execl(VUMSERVER_EXECUTABLE, VUMSERVER_EXECUTABLE, "serve", "--data", folder.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // If the file doesn't appear in time, port_ stays 0, which the test checks for after each
    // start.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(data / "listening.json") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (std::filesystem::exists(data / "listening.json"))
      port_ = engine::json::Value::parse(vum::server::readTextFile(data / "listening.json"))["https_port"].get<int>();
  }
  ~ServerProcess() {
    // Skipped after an explicit kill() or a failed fork, where pid_ is -1: to the system call, -1
    // means every process the user may signal.
    if (pid_ > 0) kill(SIGTERM);
  }
  void kill(int signal) {
    ::kill(pid_, signal);
    // Blocks until the process has really ended, so a restart on the same data folder can't
    // overlap with the old server.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  std::filesystem::path data_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The server's own certificate file serves as the trusted root, so verification stays on.
// Keep-alive lets one client send its batches over a single connection.
std::unique_ptr<httplib::SSLClient> clientFor(const std::filesystem::path& data, int port) {
  auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
  c->set_ca_cert_path((data / "server.crt").c_str());
  c->enable_server_certificate_verification(true);
  c->set_connection_timeout(5, 0);
  c->set_read_timeout(10, 0);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  return c;
}

// A lost connection and a status other than 200 both give an empty result, so callers can't tell
// them apart. An empty credential means the header is not sent.
std::optional<std::string> postForm(httplib::SSLClient& c, const Endpoints::Request& request,
                                    const std::string& credential = {}) {
  std::string body;
  for (const auto& [name, value] : request.form)
    body += (body.empty() ? "" : "&") + vum::server::FormFields::encode(name) + "=" +
            vum::server::FormFields::encode(value);
  httplib::Headers headers{{std::string(Endpoints::APP_TOKEN_HEADER), TOKEN}};
  if (!credential.empty()) headers.emplace(std::string(Endpoints::PLAYER_CREDENTIAL_HEADER), credential);
  auto r = c.Post(std::string(Endpoints::API_PATH) + request.path, headers, body, "application/x-www-form-urlencoded");
  if (!r || r->status != 200) return std::nullopt;
  return r->body;
}

// Start dates on a second scale: session k of the burst starts k seconds after midnight.
std::string dateOf(int k) {
  // For example, k = 3661 gives 2026-07-01 01:01:01 and k = 86400 gives midnight on 2026-07-02.
  // The burst goes up to k = 5999, which is 01:39:59 on the first day.
  char text[32];
  std::snprintf(text, sizeof text, "2026-07-%02d %02d:%02d:%02d", 1 + k / 86400, k % 86400 / 3600, k % 3600 / 60,
                k % 60);
  return text;
}

}  // namespace

class ServerCrash : public testing::TestWithParam<Backend> {};

// Reports arrive from several clients while the server process is killed. After a restart every
// session whose report was confirmed is stored, and each only once, also after the clients send
// all their batches again.
TEST_P(ServerCrash, KillDuringABurstOfReportsLosesNothingAcknowledged) {
  // Writing to the killed server must fail the request, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  // Declared before the server so that it is destroyed after it, when the process no longer uses
  // the folder.
  testing_support::TempFolder folder;
  std::vector<std::string> init{"init",
                                "--data",
                                folder.path().string(),
                                "--https-port",
                                "0",
                                "--probe-port",
                                "0",
                                "--token",
                                TOKEN,
                                "--hash-memory-kib",
                                "64"};
  if (GetParam() == Backend::Postgres) {
    auto& cluster = PostgresCluster::instance();
    if (!cluster.available()) GTEST_SKIP() << "PostgreSQL cannot be used here: " << cluster.reason();
    init.insert(init.end(), {"--storage", "postgresql", "--postgres", cluster.freshDatabase()});
  }
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(vum::server::runCommandLine(init, in, out, err), 0) << err.str();

  auto server = std::make_unique<ServerProcess>(folder.path());
  ASSERT_GT(server->port(), 0);
  std::string player, credential;
  {
    auto c = clientFor(folder.path(), server->port());
    auto r = postForm(*c, Endpoints::UserRegistration("burst", "pw", "pw", "1", "Ana", "1", "7", true));
    ASSERT_TRUE(r);
    auto registered = engine::json::read<Types::UserRegistrationData>(*r);
    player = *registered->player_data->id;
    credential = registered->credential.value_or("");
  }

  // 8 clients with 150 batches of 5 make 1200 batches and 6000 sessions.
  constexpr int CLIENTS = 8, PER_BATCH = 5, BATCHES = 150;
  std::mutex m;
  std::set<std::string> acknowledged;
  // Filled before the threads start and only read afterwards, so it needs no lock, and the resend
  // uses exactly the same texts.
  std::vector<std::string> batches(static_cast<size_t>(CLIENTS) * BATCHES);
  for (int b = 0; b < CLIENTS * BATCHES; ++b) {
    Types::ReportSessionsData data;
    for (int i = 0; i < PER_BATCH; ++i) {
      Types::GameSessionData s;
      s.player_id = player;
      s.game_id = 7;
      // Gives each session a start date of its own, which later identifies it: session 3 of batch
      // 2 is k = 13, at 00:00:13.
      s.date_start = dateOf(b * PER_BATCH + i);
      s.date_end = s.date_start;
      data.game_sessions->push_back(s);
    }
    batches[b] = engine::json::write(data);
  }
  std::atomic<int> confirmedBatches{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < CLIENTS; ++t) {
    // t is captured by value because the loop changes it while the threads run. Client 2, for
    // example, sends batches 300 to 449.
    clients.emplace_back([&, t] {
      auto c = clientFor(folder.path(), server->port());
      for (int b = t * BATCHES; b < (t + 1) * BATCHES; ++b) {
        auto r = postForm(*c, Endpoints::ReportSessions(batches[b]), credential);
        if (!r) return;  // the server is gone
        auto result = engine::json::read<Types::ReportSessionsResultData>(*r);
        // A batch counts as confirmed only when the reply reports all 5 of its sessions as
        // processed.
        if (!result || result->s != 1000 || result->processed != PER_BATCH) return;
        auto sent = engine::json::read<Types::ReportSessionsData>(batches[b]);
        // Taken after the reply has arrived, so the requests themselves still run in parallel. The
        // lock protects the set; the counter is atomic because the main thread reads it without
        // the lock.
        std::lock_guard lock(m);
        for (const auto& s : *sent->game_sessions) acknowledged.insert(*s.date_start);
        ++confirmedBatches;
      }
    });
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (confirmedBatches < 50 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // SIGKILL can't be caught, so the server gets no chance to finish or save anything.
  server->kill(SIGKILL);
  // The joins come before the assertions, since a failed one returns and destroying a thread that
  // is still joinable ends the program. They also make `acknowledged` readable without the lock.
  for (auto& c : clients) c.join();
  ASSERT_GE(confirmedBatches.load(), 50);
  ASSERT_LT(confirmedBatches.load(), CLIENTS * BATCHES) << "the kill came after the burst";

  // The new process starts before the old object is destroyed; that is harmless because kill() has
  // already cleared the old pid. The port may differ, so clients are made anew.
  server = std::make_unique<ServerProcess>(folder.path());
  ASSERT_GT(server->port(), 0);
  std::vector<std::string> list{"list-sessions", "--data", folder.path().string(), "--player", player};
  // Reads one JSON record per line. A multiset keeps repeated dates, so a session stored twice
  // shows up as a count of 2.
  auto stored = [&] {
    std::ostringstream listed, listErr;
    EXPECT_EQ(vum::server::runCommandLine(list, in, listed, listErr), 0) << listErr.str();
    std::multiset<std::string> starts;
    std::istringstream lines(listed.str());
    for (std::string line; std::getline(lines, line);)
      starts.insert(*engine::json::read<Types::GameSessionData>(line)->date_start);
    return starts;
  };
  auto afterCrash = stored();
  // Compares in one direction only: a session may have been stored just before the kill without
  // its reply reaching the client.
  for (const auto& start : acknowledged) EXPECT_EQ(afterCrash.count(start), 1u) << start;

  // The clients send everything again, as clients whose replies were lost do.
  std::atomic<int> resent{0};
  clients.clear();
  for (int t = 0; t < CLIENTS; ++t) {
    clients.emplace_back([&, t] {
      auto c = clientFor(folder.path(), server->port());
      // Many of these sessions are stored already, and the server must still answer 200 for their
      // batches.
      for (int b = t * BATCHES; b < (t + 1) * BATCHES; ++b)
        if (postForm(*c, Endpoints::ReportSessions(batches[b]), credential)) ++resent;
    });
  }
  for (auto& c : clients) c.join();
  ASSERT_EQ(resent.load(), CLIENTS * BATCHES);
  auto afterResend = stored();
  // The total of 6000 shows that nothing is missing, and the counts below that no start date
  // appears twice.
  EXPECT_EQ(afterResend.size(), static_cast<std::size_t>(CLIENTS * BATCHES * PER_BATCH));
  for (const auto& start : afterResend) EXPECT_EQ(afterResend.count(start), 1u) << start;
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerCrash, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
