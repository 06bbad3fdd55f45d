// Loopback load on the platform server: concurrent clients send session reports and log-ins
// over HTTPS for a bounded time, then every session sent is looked up in the database.
//
//   taskset -c 0,1 build/bench/server_load_bench
//
// Settings (environment): VUM_LOAD_SECONDS (20), VUM_LOAD_CLIENTS (100), VUM_LOAD_LOGIN_EVERY
// (a log-in after this many reports, 20), VUM_LOAD_HASH_ITERATIONS (PBKDF2 cost of the
// passwords, 100000 as the server's default), VUM_LOAD_STORAGE ("sqlite", or "postgresql" with
// VUM_LOAD_POSTGRES holding a libpq connection text), VUM_LOAD_SQLITE_SYNC ("full" or "normal").
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct ClientResult {
  std::vector<double> reportMs, loginMs;
  long sessionsSent = 0;  // distinct sessions confirmed by the server
  long failures = 0;
};

void BM_ServerLoad(benchmark::State& state) {
  ::signal(SIGPIPE, SIG_IGN);
  const int seconds = setting("VUM_LOAD_SECONDS", 20), clients = setting("VUM_LOAD_CLIENTS", 100);
  const int loginEvery = std::max(1, setting("VUM_LOAD_LOGIN_EVERY", 20));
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
  config.threads = clients + 8;  // the HTTP library keeps one thread per open connection
  config.hashIterations = setting("VUM_LOAD_HASH_ITERATIONS", 100000);
  if (const char* s = std::getenv("VUM_LOAD_STORAGE")) config.storage = s;
  if (const char* p = std::getenv("VUM_LOAD_POSTGRES")) config.postgresConnection = p;
  if (const char* sync = std::getenv("VUM_LOAD_SQLITE_SYNC")) config.sqliteSync = sync;
  vum::server::ServerLog::setSink([](std::string_view) {});
  vum::server::PlatformCatalog::writeDefaults(config.catalogFolder());
  auto storage = vum::server::openStorage(config);
  vum::server::PlatformService service(*storage, vum::server::PlatformCatalog::load(config.catalogFolder()),
                                       vum::server::AnswerSealer::fromKeyFile(config.answerKeyPath()),
                                       {config.hashIterations, 1000000, 60, 600});
  vum::server::PlatformHttpServer server(service, config);
  server.start();

  // One account per client, made before the clock starts.
  std::vector<std::string> ids(static_cast<std::size_t>(clients));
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
    auto reply = service.registerUser(vum::server::FormFields::parse(body({Endpoints::Method::POST, "", form})));
    ids[static_cast<std::size_t>(c)] = reply.player_data ? reply.player_data->id.value_or("") : "";
  }

  for (auto _ : state) {
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::atomic<bool> stop{false}, go{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        auto& out = results[static_cast<std::size_t>(c)];
        httplib::SSLClient client("127.0.0.1", server.httpsPort());
        client.set_ca_cert_path(config.certPath().c_str());
        client.enable_server_certificate_verification(true);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        httplib::Headers headers{{std::string(Endpoints::APP_TOKEN_HEADER), TOKEN}};
        const std::string& id = ids[static_cast<std::size_t>(c)];
        std::string loginBody = body(Endpoints::UserLogin("load" + run + "_" + std::to_string(c), "pw"));
        std::string previous;
        // Connect (TLS handshake included) before the clock starts.
        if (!client.Get("/wsmobile/v1/catalog/question", headers)) ++out.failures;
        ++ready;
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (long n = 0; !stop; ++n) {
          if (n % loginEvery == 0) {
            auto t0 = Clock::now();
            auto r = client.Post("/wsmobile/v1/user/session", headers, loginBody, "application/x-www-form-urlencoded");
            out.loginMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->body.find("\"s\":200") == std::string::npos) ++out.failures;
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
          auto t0 = Clock::now();
          auto r = client.Post("/wsmobile/v1/game/reportsessions", headers, form, "application/x-www-form-urlencoded");
          out.reportMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          auto result = r ? engine::json::read<Types::ReportSessionsResultData>(r->body) : std::nullopt;
          if (!result || result->s != 1000 || result->processed != 3) {
            ++out.failures;
            continue;
          }
          if (!repeat) out.sessionsSent += 3;
          previous = text;
        }
      });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto began = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    ClientResult all;
    for (auto& r : results) {
      all.reportMs.insert(all.reportMs.end(), r.reportMs.begin(), r.reportMs.end());
      all.loginMs.insert(all.loginMs.end(), r.loginMs.begin(), r.loginMs.end());
      all.sessionsSent += r.sessionsSent;
      all.failures += r.failures;
    }
    long stored = 0;
    storage->transact([&](vum::server::StorageTransaction& tx) {
      for (const auto& id : ids) stored += static_cast<long>(tx.sessionsOf(std::stoll(id)).size());
    });
    state.counters["report_per_s"] = static_cast<double>(all.reportMs.size()) / elapsed;
    state.counters["report_p50_ms"] = percentile(all.reportMs, 0.50);
    state.counters["report_p99_ms"] = percentile(all.reportMs, 0.99);
    state.counters["login_per_s"] = static_cast<double>(all.loginMs.size()) / elapsed;
    state.counters["login_p99_ms"] = percentile(all.loginMs, 0.99);
    state.counters["failures"] = static_cast<double>(all.failures);
    state.counters["sessions_sent"] = static_cast<double>(all.sessionsSent);
    state.counters["sessions_stored"] = static_cast<double>(stored);
    if (stored != all.sessionsSent) state.SkipWithError("the sessions stored differ from the sessions sent");
  }
  server.stop();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_ServerLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
