// Loopback load on the platform server: concurrent clients send session reports and log-ins
// over HTTPS for a bounded time, then every session sent is looked up in the database.
//
//   VUM_LOAD_SERVER_CPUS=0,1 VUM_LOAD_CLIENT_CPUS=2-5 build/bench/server_load_bench
//
// The server's threads (request threads, commits) run on the server CPUs and the clients' on
// the client CPUs, so the clients' TLS work does not count against the server. Without them
// both share whatever the process may use (taskset).
//
// Settings (environment): VUM_LOAD_SECONDS (20), VUM_LOAD_CLIENTS (100), VUM_LOAD_LOGIN_EVERY
// (a log-in after this many reports, 20; 0 for none), VUM_LOAD_HASH_MEMORY_KIB and
// VUM_LOAD_HASH_PASSES (Argon2id cost of the passwords, the server's default when unset), VUM_LOAD_RATE (requests per
// second offered by all clients together, spread evenly; 0, the default, sends each next request as soon as the reply
// is in), VUM_LOAD_THREADS (the server's request threads; its default when unset), VUM_LOAD_STORAGE ("sqlite", or
// "postgresql" with VUM_LOAD_POSTGRES holding a libpq connection text), VUM_LOAD_SQLITE_SYNC ("full" or "normal").
//
// VUM_LOAD_SLOW (0) connections trickle a TLS handshake a byte every 500 ms beside the clients, and
// VUM_LOAD_OVERSIZED (0) clients keep sending reports of 45 MiB without the token, or of 1 MiB over
// the bound with it (see ServerAbuse.h), on VUM_LOAD_ABUSE_CPUS when set.
//
// With a rate, a request's latency counts from the moment it was due, so a server that falls
// behind shows it in the latency instead of slowing the clients down.
//
// VUM_LOAD_SERVER_PORT points the clients at a server already running on 127.0.0.1 instead (the
// balancer of scripts/cluster, say), with VUM_LOAD_CA_FILE its certificate and VUM_LOAD_TOKEN its
// app token; the accounts are then registered over HTTPS, and the sessions are counted in the
// database VUM_LOAD_STORAGE and VUM_LOAD_POSTGRES name, which must be that server's.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench/ServerAbuse.h"
#include "engine/json/Json.h"
#include "platform/VumAppTypes.h"
#include "platform/VumEndpoints.h"
#include "server/AnswerSealer.h"
#include "server/FormFields.h"
#include "server/PlatformCatalog.h"
#include "server/PlatformHttpServer.h"
#include "server/PlatformService.h"
#include "server/ServerLog.h"
#include "server/StorageFactory.h"

namespace {

using Types = Qerto::Framework::Managers::VumAppTypes;
namespace Endpoints = Qerto::Framework::Managers::VumEndpoints;
using Clock = std::chrono::steady_clock;

constexpr const char* TOKEN = "f00dfeedf00dfeedf00dfeedf00dfeedf00dfeed";

int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string body(const Endpoints::Request& r) {
  std::string text;
  for (const auto& [n, v] : r.form)
    text += (text.empty() ? "" : "&") + vum::server::FormFields::encode(n) + "=" + vum::server::FormFields::encode(v);
  return text;
}

// "0,1" or "2-5,8" as a CPU set; empty when the variable is unset.
std::optional<cpu_set_t> cpuSetting(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  cpu_set_t set;
  CPU_ZERO(&set);
  std::stringstream in(v);
  std::string part;
  while (std::getline(in, part, ',')) {
    auto dash = part.find('-');
    int first = std::atoi(part.substr(0, dash).c_str());
    int last = dash == std::string::npos ? first : std::atoi(part.substr(dash + 1).c_str());
    for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &set);
  }
  return set;
}

// Threads inherit the CPU set of the thread that starts them.
bool runThisThreadOn(const std::optional<cpu_set_t>& set) {
  return !set || ::sched_setaffinity(0, sizeof *set, &*set) == 0;
}

double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct ClientResult {
  std::vector<double> reportMs, loginMs;
  long sessionsSent = 0;  // distinct sessions confirmed by the server
  long failures = 0;
  std::string firstFailure;
  void fail(const char* what, const httplib::Result& r) {
    if (failures++ == 0)
      firstFailure =
          std::string(what) + ": " +
          (r ? "HTTP " + std::to_string(r->status) + " " + r->body.substr(0, 120) : httplib::to_string(r.error()));
  }
};

// CPU seconds spent so far by this process's threads whose CPU set is `set` (the server's).
double cpuSecondsOn(const cpu_set_t& set) {
  double total = 0;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    pid_t tid = std::atoi(task.path().filename().c_str());
    cpu_set_t mine;
    if (::sched_getaffinity(tid, sizeof mine, &mine) != 0 || !CPU_EQUAL(&mine, &set)) continue;
    std::ifstream in(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {  // field 3 is the state; 14 and 15 the user and system ticks
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) {
        stime = std::atof(field.c_str());
        break;
      }
    }
    total += (utime + stime) / tick;
  }
  return total;
}

// CPU seconds the processors in `set` have been busy so far, whoever ran on them (/proc/stat):
// beside cpuSecondsOn, it tells processors the server did not get from a server that idles.
double busySecondsOf(const cpu_set_t& set) {
  std::ifstream in("/proc/stat");
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  double total = 0;
  for (std::string line; std::getline(in, line);) {
    int cpu = -1;
    if (std::sscanf(line.c_str(), "cpu%d", &cpu) != 1 || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set))
      continue;
    std::istringstream fields(line.substr(line.find(' ')));
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    fields >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    total += (user + nice + system + irq + softirq + steal) / tick;
  }
  return total;
}

void BM_ServerLoad(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  const int seconds = setting("VUM_LOAD_SECONDS", 20), clients = setting("VUM_LOAD_CLIENTS", 100);
  const int loginEvery = std::max(0, setting("VUM_LOAD_LOGIN_EVERY", 20));
  const int rate = std::max(0, setting("VUM_LOAD_RATE", 0));
  const auto serverCpus = cpuSetting("VUM_LOAD_SERVER_CPUS"), clientCpus = cpuSetting("VUM_LOAD_CLIENT_CPUS");
  // The hostile clients' TLS would otherwise take the processors of the clients measured.
  const auto abuseCpus = cpuSetting("VUM_LOAD_ABUSE_CPUS");
  if (!runThisThreadOn(serverCpus)) {
    state.SkipWithError("cannot run on VUM_LOAD_SERVER_CPUS");
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "vum-load-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::path folder = pattern;
  vum::server::ServerConfig config;
  config.dataFolder = folder;
  config.httpsPort = 0;
  config.probePort = 0;
  config.appToken = TOKEN;
  if (int threads = setting("VUM_LOAD_THREADS", 0); threads > 0) config.threads = threads;
  // Every client here comes from one loopback address; the hostile ones each from addresses of their own.
  config.maxConnectionsPerAddress = std::max(config.maxConnectionsPerAddress, clients + 16);
  const int slow = std::max(0, setting("VUM_LOAD_SLOW", 0)), oversized = std::max(0, setting("VUM_LOAD_OVERSIZED", 0));
  config.hashCost.memoryKiB =
      static_cast<std::uint32_t>(setting("VUM_LOAD_HASH_MEMORY_KIB", static_cast<int>(config.hashCost.memoryKiB)));
  config.hashCost.passes =
      static_cast<std::uint32_t>(setting("VUM_LOAD_HASH_PASSES", static_cast<int>(config.hashCost.passes)));
  if (const char* s = std::getenv("VUM_LOAD_STORAGE")) config.storage = s;
  if (const char* p = std::getenv("VUM_LOAD_POSTGRES")) config.postgresConnection = p;
  if (const char* sync = std::getenv("VUM_LOAD_SQLITE_SYNC")) config.sqliteSync = sync;
  vum::server::ServerLog::setSink([](std::string_view) {});
  vum::server::PlatformCatalog::writeDefaults(config.catalogFolder(), config.picturesFolder());
  auto storage = vum::server::openStorage(config);
  const int externalPort = setting("VUM_LOAD_SERVER_PORT", 0);
  const std::string token = externalPort > 0 && std::getenv("VUM_LOAD_TOKEN") ? std::getenv("VUM_LOAD_TOKEN") : TOKEN;
  const std::string caFile = externalPort > 0 && std::getenv("VUM_LOAD_CA_FILE") ? std::getenv("VUM_LOAD_CA_FILE")
                                                                                 : config.certPath().string();
  std::unique_ptr<vum::server::PlatformService> service;
  std::unique_ptr<vum::server::PlatformHttpServer> server;
  if (externalPort == 0) {
    service = std::make_unique<vum::server::PlatformService>(
        *storage, vum::server::PlatformCatalog::load(config.catalogFolder()),
        vum::server::AnswerSealer::fromKeyFile(config.answerKeyPath()),
        vum::server::ServiceSettings{config.hashCost, 1000000, 60, 600});
    server = std::make_unique<vum::server::PlatformHttpServer>(*service, config);
    server->start();
  }
  const int port = externalPort > 0 ? externalPort : server->httpsPort();
  auto connect = [&] {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->set_ca_cert_path(caFile);
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
  };
  const httplib::Headers tokenHeaders{{std::string(Endpoints::APP_TOKEN_HEADER), token}};
  if (externalPort > 0)
    std::cerr << "server: already running on port " << externalPort << ", its sessions counted in " << config.storage
              << "\n";
  else
    std::cerr << "server: " << config.storage << ", sqlite sync " << config.sqliteSync << ", " << config.threads
              << " request threads, Argon2id " << config.hashCost.memoryKiB << " KiB, " << config.hashCost.passes
              << " passes, CPUs "
              << (std::getenv("VUM_LOAD_SERVER_CPUS") ? std::getenv("VUM_LOAD_SERVER_CPUS") : "(process)")
              << "; clients: " << clients << ", CPUs "
              << (std::getenv("VUM_LOAD_CLIENT_CPUS") ? std::getenv("VUM_LOAD_CLIENT_CPUS") : "(process)")
              << ", a log-in every " << loginEvery << " reports, "
              << (rate > 0 ? std::to_string(rate) + " requests/s offered" : std::string("closed loop")) << "; " << slow
              << " slow connections, " << oversized << " oversized senders\n";

  // One account per client, made before the clock starts.
  std::vector<std::string> ids(static_cast<std::size_t>(clients)), credentials(ids.size());
  std::string run = std::to_string(::getpid());
  for (int c = 0; c < clients; ++c) {
    Endpoints::FormFields form{{"us", "load" + run + "_" + std::to_string(c)},
                               {"psa", "pw"},
                               {"psb", "pw"},
                               {"qs", "1"},
                               {"aw", "Ana"},
                               {"gn", "1"},
                               {"ed", "7"},
                               {"pp", "True"}};
    std::string answer;
    if (service) {
      answer = service
                   ->handle(true, std::string(Endpoints::USER_REGISTRATION.path),
                            vum::server::FormFields::parse(body({Endpoints::Method::POST, "", form})))
                   .body;
    } else if (auto r =
                   connect()->Post("/wsmobile/v1" + std::string(Endpoints::USER_REGISTRATION.path), tokenHeaders,
                                   body({Endpoints::Method::POST, "", form}), "application/x-www-form-urlencoded")) {
      answer = r->body;
    }
    auto reply = engine::json::read<Types::UserRegistrationData>(answer);
    ids[static_cast<std::size_t>(c)] = reply && reply->player_data ? reply->player_data->id.value_or("") : "";
    credentials[static_cast<std::size_t>(c)] = reply ? reply->credential.value_or("") : "";
  }

  if (!runThisThreadOn(abuseCpus)) {
    state.SkipWithError("cannot run on VUM_LOAD_ABUSE_CPUS");
    return;
  }
  if (!runThisThreadOn(clientCpus)) {
    state.SkipWithError("cannot run on VUM_LOAD_CLIENT_CPUS");
    return;
  }
  for (auto _ : state) {
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::atomic<bool> stop{false}, go{false};
    std::atomic<int> ready{0};
    Clock::time_point began;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        ::pthread_setname_np(::pthread_self(), "load-client");  // tells them from the server's in a profile
        auto& out = results[static_cast<std::size_t>(c)];
        auto connection = connect();
        httplib::SSLClient& client = *connection;
        const httplib::Headers& headers = tokenHeaders;
        const std::string& id = ids[static_cast<std::size_t>(c)];
        httplib::Headers reportHeaders = headers;
        reportHeaders.emplace(std::string(Endpoints::PLAYER_CREDENTIAL_HEADER),
                              credentials[static_cast<std::size_t>(c)]);
        std::string loginBody = body(Endpoints::UserLogin("load" + run + "_" + std::to_string(c), "pw"));
        std::string previous;
        // Connect (TLS handshake included) before the clock starts.
        if (auto r = client.Get("/wsmobile/v1/catalog/question", headers); !r) out.fail("connect", r);
        ++ready;
        // The server closes a connection that stays idle for its keep-alive time: while the
        // others connect, this one is kept in use.
        for (auto last = Clock::now(); !go; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
          if (Clock::now() - last < std::chrono::milliseconds(500)) continue;
          if (auto r = client.Get("/wsmobile/v1/catalog/question", headers); !r) out.fail("connect", r);
          last = Clock::now();
        }
        // With a rate, each client sends on its own even schedule, offset from the others'.
        const auto interval = rate > 0 ? std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(static_cast<double>(clients) / rate))
                                       : Clock::duration::zero();
        auto due = began + interval * c / clients;
        auto nextStart = [&] {
          if (rate == 0) return Clock::now();
          auto at = due;
          due += interval;
          std::this_thread::sleep_until(at);
          return at;
        };
        for (long n = 0; !stop; ++n) {
          // Log-ins are spread over the clients, not all at the same count.
          if (loginEvery > 0 && (n + c) % loginEvery == 0) {
            auto t0 = nextStart();
            auto r = client.Post("/wsmobile/v1/user/session", headers, loginBody, "application/x-www-form-urlencoded");
            out.loginMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->body.find("\"s\":200") == std::string::npos) out.fail("log-in", r);
          }
          // Every tenth report repeats the one before, as a client whose reply was lost does.
          bool repeat = n % 10 == 9 && !previous.empty();
          std::string text = previous;
          if (!repeat) {
            Types::ReportSessionsData batch;
            for (int k = 0; k < 3; ++k) {
              Types::GameSessionData s;
              s.player_id = id;
              s.game_id = 7;
              long second = n * 3 + k;
              char date[40];
              std::snprintf(date, sizeof date, "2027-01-%02ld %02ld:%02ld:%02ld", 1 + second / 86400,
                            second % 86400 / 3600, second % 3600 / 60, second % 60);
              s.date_start = date;
              s.date_end = date;
              s.game_data = "{\"n\":" + std::to_string(n) + "}";
              batch.game_sessions->push_back(s);
            }
            text = engine::json::write(batch);
          }
          std::string form = "game_sessions=" + vum::server::FormFields::encode(text);
          auto t0 = nextStart();
          if (stop) break;
          auto r =
              client.Post("/wsmobile/v1/game/reportsessions", reportHeaders, form, "application/x-www-form-urlencoded");
          out.reportMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          auto result = r ? engine::json::read<Types::ReportSessionsResultData>(r->body) : std::nullopt;
          if (!result || result->s != 1000 || result->processed != 3) {
            out.fail("report", r);
            continue;
          }
          if (!repeat) out.sessionsSent += 3;
          previous = text;
        }
      });
    }
    server_abuse::Counts abuse;
    std::vector<std::thread> hostile;
    runThisThreadOn(abuseCpus);  // checked before the loop
    if (slow > 0) hostile.emplace_back([&] { server_abuse::trickle(port, slow, stop, abuse); });
    for (int i = 0; i < oversized; ++i)
      hostile.emplace_back([&, i] {
        // Half without the token, the other half with it, but longer than the bound.
        if (i % 2 == 0)
          server_abuse::oversize(port, i, "0000000000000000000000000000000000000000", 45u << 20, stop, abuse);
        else
          server_abuse::oversize(port, i, token.c_str(), config.maxBodyBytes + (1u << 20), stop, abuse);
      });
    runThisThreadOn(clientCpus);
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double serverCpuBefore = serverCpus ? cpuSecondsOn(*serverCpus) : 0;
    const double clientCpuBefore = clientCpus ? cpuSecondsOn(*clientCpus) : 0;
    const double serverCpusBusyBefore = serverCpus ? busySecondsOf(*serverCpus) : 0;
    began = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Before the clients end: a thread's time leaves /proc with it.
    const double clientCpuBusy = clientCpus ? (cpuSecondsOn(*clientCpus) - clientCpuBefore) /
                                                  std::chrono::duration<double>(Clock::now() - began).count()
                                            : 0;
    stop = true;
    for (auto& t : threads) t.join();
    for (auto& t : hostile) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    ClientResult all;
    for (auto& r : results) {
      all.reportMs.insert(all.reportMs.end(), r.reportMs.begin(), r.reportMs.end());
      all.loginMs.insert(all.loginMs.end(), r.loginMs.begin(), r.loginMs.end());
      all.sessionsSent += r.sessionsSent;
      all.failures += r.failures;
      if (all.firstFailure.empty()) all.firstFailure = r.firstFailure;
    }
    long stored = 0;
    storage->transact([&](vum::server::StorageTransaction& tx) {
      for (const auto& id : ids) stored += static_cast<long>(tx.sessionsOf(std::stoll(id)).size());
    });
    state.counters["report_per_s"] = static_cast<double>(all.reportMs.size()) / elapsed;
    state.counters["report_p50_ms"] = percentile(all.reportMs, 0.50);
    state.counters["report_p99_ms"] = percentile(all.reportMs, 0.99);
    state.counters["login_per_s"] = static_cast<double>(all.loginMs.size()) / elapsed;
    state.counters["login_p50_ms"] = percentile(all.loginMs, 0.50);
    state.counters["login_p99_ms"] = percentile(all.loginMs, 0.99);
    state.counters["failures"] = static_cast<double>(all.failures);
    if (!all.firstFailure.empty()) std::cerr << "first failure: " << all.firstFailure << "\n";
    if (serverCpus) {
      double busy = cpuSecondsOn(*serverCpus) - serverCpuBefore;
      double requests = static_cast<double>(all.reportMs.size() + all.loginMs.size());
      state.counters["server_cpus_busy"] = busy / elapsed;
      state.counters["server_cpus_taken_by_others"] =
          std::max(0.0, busySecondsOf(*serverCpus) - serverCpusBusyBefore - busy) / elapsed;
      state.counters["server_cpu_us_per_request"] = requests > 0 ? busy / requests * 1e6 : 0;
    }
    // Tells where the clients, not the server, set the pace.
    if (clientCpus) state.counters["client_cpus_busy"] = clientCpuBusy;
    if (slow > 0) state.counters["slow_dropped"] = static_cast<double>(abuse.slowDropped);
    if (oversized > 0) {
      state.counters["oversized_sent"] = static_cast<double>(abuse.oversizedSent);
      state.counters["oversized_stopped"] = static_cast<double>(abuse.oversizedStopped);
      state.counters["oversized_mib_written"] = static_cast<double>(abuse.oversizedBytes) / (1 << 20);
    }
    state.counters["sessions_sent"] = static_cast<double>(all.sessionsSent);
    state.counters["sessions_stored"] = static_cast<double>(stored);
    if (stored != all.sessionsSent) state.SkipWithError("the sessions stored differ from the sessions sent");
  }
  if (server) server->stop();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_ServerLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
