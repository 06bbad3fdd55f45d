// Sessions cache costs at the size bound: storing a session next to writing the same bytes, and
// loading a large cache file (throughput and peak resident memory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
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

// Starts a new peak: the kernel sets the high-water mark back to the current resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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
  for (auto _ : state) {
    state.PauseTiming();
    // Nothing in memory: a start of the app.
    engine::StaticState::resetAll();
    storage::DataFolder::setPath(folder.path);
    resetPeak();
    const size_t before = residentBytes("VmRSS");
    state.ResumeTiming();
    VumSaveCache::LoadSessionsCache();
    state.PauseTiming();
    peakAbove = std::max(peakAbove, residentBytes("VmHWM") - before);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peakAbove) / 1e6;
  state.counters["peak_per_file"] = static_cast<double>(peakAbove) / static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_SaveGameSession_Typical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameSession_HugeGameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes_Atomic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameBytes_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSessionsCache_10MB)->Unit(benchmark::kMillisecond);
