// Sessions cache costs at the size bound: storing a session next to writing the same bytes, and
// loading a large cache file (throughput, peak resident memory, and the time next to the JSON
// library's own read of the same file).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/SessionJson.h"
#include "platform/VumSaveCache.h"

namespace {

// Resident memory of the process in bytes, from /proc/self/status ("VmRSS", or "VmHWM" for the
// peak since the last reset).
size_t residentBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// Starts a new peak: the memory freed before goes back to the system (else a load would reuse it
// unseen), and the kernel sets the high-water mark back to the current resident size.
void resetPeak() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

namespace {

using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::Managers::VumSaveCache;
namespace storage = engine::storage;

struct DataFolder {
  std::filesystem::path path;
  DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vumplay-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    engine::StaticState::resetAll();
    storage::DataFolder::setPath(path);
  }
  ~DataFolder() {
    engine::StaticState::resetAll();
    std::filesystem::remove_all(path);
  }
};

VumApp::GameSessionData typicalSession(int n, std::string gameData = "{\"levelProgressList\":[]}") {
  VumApp::GameSessionData s;
  s.player_id = "0";
  s.game_id = 7;
  s.game_info = std::vector<std::string>{"level " + std::to_string(n % 10)};
  s.game_data = std::move(gameData);
  s.date_start = "2026-12-23 09:00:00";
  s.date_end = "2026-12-23 09:12:30";
  s.user_agent = "Linux 6.1 (x86_64), 64 bit";
  return s;
}

// A cache file of whole sessions holding about `bytes` bytes of UTF-8 text.
std::string cacheText(size_t bytes) {
  std::string text = "{\"game_sessions\":[";
  for (int n = 0; text.size() < bytes; ++n) {
    if (n) text += ',';
    text += engine::json::write(typicalSession(n));
  }
  return text + "]}";
}

// A cache filled up to its bound (the measure counts two bytes per ASCII character).
void fillToBound() {
  std::string text = cacheText(VumSaveCache::CACHE_SIZE_LIMIT / 2 - 400);
  storage::writeFileAtomic(storage::DataFolder::file(VumSaveCache::cacheFileName()), text);
  VumSaveCache::LoadSessionsCache();
}

// A save of megabytes that is all characters the JSON text escapes or writes as multi-byte
// sequences.
std::string escapingSave(size_t bytes) {
  std::string save;
  while (save.size() < bytes) save += "{\"k\":\"v\\\\\"}\n\t\x01\u00e9\u20ac\U0001F600";
  return save;
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Storing a session into a full cache (argument 0: a typical save, 1: 2 MB of plain ASCII, 2: 2 MB
// to escape), each store followed by a durable write of the file's bytes as they now are:
// store_per_write is the ratio of the two times over the run.
void BM_StoreSession_VersusDurableWrite(benchmark::State& state) {
  DataFolder folder;
  fillToBound();
  const std::string save = state.range(0) == 0   ? std::string("{\"levelProgressList\":[]}")
                           : state.range(0) == 1 ? std::string(size_t{2} * 1024 * 1024, 'g')
                                                 : escapingSave(size_t{2} * 1024 * 1024);
  const auto cache = folder.path / "sessionsCache_0.db";
  double storing = 0;
  double writing = 0;
  int n = 0;
  for (auto _ : state) {
    const VumApp::GameSessionData session = typicalSession(n++, save);
    storing += secondsOf([&] { VumSaveCache::SaveGameSession(session); });
    state.PauseTiming();
    const std::string bytes = *storage::readFile(cache);
    state.ResumeTiming();
    writing += secondsOf([&] { storage::writeFileAtomic(folder.path / "same_bytes.db", bytes); });
  }
  state.counters["store_ms"] = 1e3 * storing / static_cast<double>(state.iterations());
  state.counters["write_ms"] = 1e3 * writing / static_cast<double>(state.iterations());
  state.counters["store_per_write"] = storing / writing;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(cache)) / 1e6;
}

// The session's JSON text alone, for the saves of BM_StoreSession_VersusDurableWrite: the part of
// a store that is the cache's own work rather than the file's.
void BM_SessionJson_Write(benchmark::State& state) {
  const std::string save =
      state.range(0) == 1 ? std::string(size_t{2} * 1024 * 1024, 'g') : escapingSave(size_t{2} * 1024 * 1024);
  const VumApp::GameSessionData session = typicalSession(0, save);
  for (auto _ : state) benchmark::DoNotOptimize(Qerto::Framework::Managers::SessionJson::write(session));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * save.size()));
}

void BM_SaveGameSession_Typical(benchmark::State& state) {
  DataFolder folder;
  fillToBound();
  int n = 0;
  for (auto _ : state) VumSaveCache::SaveGameSession(typicalSession(n++));
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(folder.path / "sessionsCache_0.db")) / 1e6;
}

void BM_SaveGameSession_HugeGameData(benchmark::State& state) {
  DataFolder folder;
  fillToBound();
  const std::string huge(size_t{2} * 1024 * 1024, 'g');
  int n = 0;
  for (auto _ : state) VumSaveCache::SaveGameSession(typicalSession(n++, huge));
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(folder.path / "sessionsCache_0.db")) / 1e6;
}

// The bytes the cache writes in the steady state of the typical (argument 0) or the huge game
// data case (argument 1), written atomically (as the cache does) and plainly.
std::string writtenBytes(bool huge) {
  fillToBound();
  for (int n = 0; n < 3; ++n)
    VumSaveCache::SaveGameSession(
        typicalSession(n, huge ? std::string(size_t{2} * 1024 * 1024, 'g') : "{\"levelProgressList\":[]}"));
  return *storage::readFile(storage::DataFolder::file(VumSaveCache::cacheFileName()));
}

void BM_WriteSameBytes_Atomic(benchmark::State& state) {
  DataFolder folder;
  const std::string bytes = writtenBytes(state.range(0) == 1);
  for (auto _ : state) storage::writeFileAtomic(folder.path / "same_bytes.db", bytes);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_WriteSameBytes_Plain(benchmark::State& state) {
  DataFolder folder;
  const std::string bytes = writtenBytes(state.range(0) == 1);
  for (auto _ : state) {
    std::ofstream out(folder.path / "same_bytes.db", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_LoadSessionsCache_10MB(benchmark::State& state) {
  DataFolder folder;
  const std::string text = cacheText(size_t{10} * 1000 * 1000);
  storage::writeFileAtomic(folder.path / "sessionsCache_0.db", text);
  size_t peakAbove = 0;
  double loading = 0;
  double parsing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Nothing in memory: a start of the app.
    engine::StaticState::resetAll();
    storage::DataFolder::setPath(folder.path);
    resetPeak();
    const size_t before = residentBytes("VmRSS");
    state.ResumeTiming();
    loading += secondsOf([] { VumSaveCache::LoadSessionsCache(); });
    state.PauseTiming();
    peakAbove = std::max(peakAbove, residentBytes("VmHWM") - before);
    state.ResumeTiming();
  }
  // The JSON library reading the same file into its document, as many times, after the loads
  // (its memory would hide theirs).
  for (int64_t n = 0; n < state.iterations(); ++n)
    parsing += secondsOf([&] {
      benchmark::DoNotOptimize(engine::json::Value::parse(*storage::readFile(folder.path / "sessionsCache_0.db")));
    });
  state.counters["load_per_parse"] = loading / parsing;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakAbove) / 1e6;
  state.counters["peak_per_file"] = static_cast<double>(peakAbove) / static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_StoreSession_VersusDurableWrite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionJson_Write)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameSession_Typical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameSession_HugeGameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes_Atomic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSessionsCache_10MB)->Unit(benchmark::kMillisecond);
