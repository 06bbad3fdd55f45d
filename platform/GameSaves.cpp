/*
 * Holds one save in memory beside the current player's file. A null result is not remembered, so
 * current() tries the file again on each call until a save loads. save() replaces the save in
 * memory and then writes the file, and takeDefault() lets a newer default save win in memory.
 */
#include "platform/GameSaves.h"

#include <stdexcept>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "platform/CacheFile.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"

namespace Qerto::Framework::Managers {

std::shared_ptr<GameSaves::GameData> GameSaves::read(const std::string& fileName) {
  std::optional<std::string> text = CacheFile::read(fileName);
  if (!text) return nullptr;
  try {
    auto record = engine::json::read<GameData>(*text);
    return record ? std::make_shared<GameData>(std::move(*record)) : nullptr;
  } catch (const engine::json::ReadError& e) {
    if (VumApp::isDebugOn()) engine::Log::info(e.what());
    CacheFile::setAside(fileName, e.what());
    return nullptr;
  }
}

std::shared_ptr<GameSaves::GameData> GameSaves::current() {
  if (!save_) load();
  return save_;
}

void GameSaves::load() { save_ = read(VumSaveCache::gameSaveFileName()); }

void GameSaves::takeDefault() {
  auto defaultSave = read(std::string(DEFAULT_FILE));
  if (!defaultSave) return;
  auto own = current();
  // The comparison is strict, so on equal dates the player's own save stays. The file is untouched
  // here; it changes at the next save().
  if (!own || isLater(date(defaultSave->date_end), date(own->date_end))) save_ = defaultSave;
}

void GameSaves::save(const GameData& gameData) {
  // Reading the file first sets aside one that cannot be read, rather than writing over it.
  if (!save_) load();
  // A new object, so a pointer that current() gave out earlier keeps the former save.
  save_ = std::make_shared<GameData>(gameData);
  CacheFile::write(VumSaveCache::gameSaveFileName(), engine::json::write(gameData));
}

engine::device::LocalDateTime GameSaves::date(const std::optional<std::string>& dateText) {
  try {
    return VumApp::PHPStringToDateTime(dateText);
  } catch (const std::invalid_argument&) {
    return VumApp::PHPStringToDateTime(std::nullopt);
  }
}

bool GameSaves::isLater(const engine::device::LocalDateTime& a, const engine::device::LocalDateTime& b) {
  auto key = [](const engine::device::LocalDateTime& d) {
    // Fields count from the year down: 2024-01-01 is later than 2023-12-31 though its month and
    // day are smaller.
    return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond);
  };
  return key(a) > key(b);
}

}  // namespace Qerto::Framework::Managers
