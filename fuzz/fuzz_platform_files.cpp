// The files of the persistent data folder read back from arbitrary content: the sessions cache,
// the game save and the content cache. Nothing escapes the readers, a sessions cache that was
// read takes one more session and reads back from its new file with exactly one more, and a text
// whose session texts the cache takes as they stand gives the record reader the same sessions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "fuzz/ScratchFolder.h"
#include "platform/SessionJson.h"
#include "platform/SessionsReader.h"
#include "platform/VumCache.h"
#include "platform/VumSaveCache.h"

namespace {

namespace fs = std::filesystem;

using Qerto::Framework::Managers::VumCache;
using Qerto::Framework::Managers::VumSaveCache;

const fs::path& folder() {
  static const fuzzing::ScratchFolder scratch("vum-fuzz-files-");
  return scratch.path();
}

void put(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(folder() / name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

// What an input left, files it had moved aside among them, goes before the next.
void emptyFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove_all(entry.path(), ec);
}

void checkTakenTextsAreRecords(std::string_view text) {
  using Qerto::Framework::Managers::SessionJson;
  using Qerto::Framework::Managers::SessionsReader;
  std::vector<std::string> taken;
  if (!SessionJson::readWritten(text, [&](std::string_view json) { taken.emplace_back(json); })) return;
  std::vector<std::string> records;
  try {
    SessionsReader::read(text, [&](VumSaveCache::GameSessionData& s) { records.push_back(engine::json::write(s)); });
  } catch (const engine::json::ReadError&) {
    std::abort();
  }
  if (records != taken) std::abort();
}

void fresh() {
  engine::StaticState::resetAll();
  engine::storage::DataFolder::setPath(folder());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers' diagnostics would drown the fuzzer's own output.
  engine::Log::addSink([](engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  emptyFolder();
  fresh();
  put("sessionsCache_0.db", data, size);
  put("gameSave_0.db", data, size);
  put("cache.txt", data, size);
  checkTakenTextsAreRecords(std::string_view(reinterpret_cast<const char*>(data), size));

  size_t before = VumSaveCache::sessionsCache().game_sessions->size();
  (void)VumSaveCache::gameSaveData();
  VumCache::LoadCache();
  (void)VumCache::GetString("terms", "");

  VumSaveCache::GameSessionData session;
  session.player_id = "0";
  session.game_id = 1;
  session.date_start = "2026-01-02 03:04:05";
  session.date_end = "2026-01-02 03:14:05";
  VumSaveCache::SaveGameSession(session);

  fresh();
  if (VumSaveCache::sessionsCache().game_sessions->size() != before + 1) std::abort();
  return 0;
}
