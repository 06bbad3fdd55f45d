/*
 * Holds key and text pairs in one static map and mirrors them to a JSON file. An unset map means
 * "not loaded yet", which is different from an empty one, and the first access through
 * cacheDiactionary loads it. SetString and GetString therefore work before the manager object
 * exists. The object's own part is to load early and to save again when the app pauses, quits or
 * destroys it.
 */
#include "platform/VumCache.h"

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/VumApp.h"

namespace Qerto::Framework::Managers {

namespace storage = engine::storage;
using engine::Log;

std::optional<VumCache::Map> VumCache::_cacheDiactionary;

// Initialising this constant registers the reset. After a reset the map is unset, so the next
// access reads the file again.
const bool VumCache::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] { _cacheDiactionary.reset(); });
  return true;
}();

namespace {

constexpr std::string_view CACHE_FILE = "/cache.txt";

std::string cachePath() { return storage::DataFolder::file(CACHE_FILE); }

}  // namespace

void VumCache::Init() {
  object().keepAcrossLoads();
  // Entries already in memory are at least as new as the file: one whose write failed is only here.
  if (!_cacheDiactionary) LoadCache();
}

void VumCache::onDestroy() {
  SaveCache();
  QertoMonoSingleton<VumCache>::onDestroy();
}

void VumCache::onAppPause(bool paused) {
  if (paused) SaveCache();
}

void VumCache::onAppQuit() {
  SaveCache();
  QertoMonoSingleton<VumCache>::onAppQuit();
}

VumCache::Map& VumCache::cacheDiactionary() {
  if (!_cacheDiactionary) LoadCache();
  return *_cacheDiactionary;
}

void VumCache::LoadCache() {
  const bool debug = VumApp::isDebugOn();
  std::optional<std::string> text = storage::readFile(cachePath());
  if (!text) {
    if (debug) Log::info("No cache found, creating a new one.");
    // Empty rather than unset, because cacheDiactionary dereferences the map right after loading.
    _cacheDiactionary = Map{};
    return;
  }
  try {
    if (text->empty()) throw engine::json::ReadError("the cache file is empty");
    auto value = engine::json::Value::parse(*text);
    if (!value.is_object()) throw engine::json::ReadError("the cache file does not hold a JSON object");
    // Filled aside and moved in only when complete: {"a":"x","b":3} fails at b, and a is not kept
    // either.
    Map entries;
    for (auto& [key, entry] : value.items()) {
      if (!entry.is_string()) throw engine::json::ReadError("the cache entry \"" + key + "\" is not a text");
      entries[key] = entry.get<std::string>();
    }
    _cacheDiactionary = std::move(entries);
    if (debug) Log::info("Cache found!");
  } catch (const std::exception& e) {
    _cacheDiactionary = Map{};
    if (debug) Log::info(e.what());
  }
}

void VumCache::SaveCache() {
  // Nothing was loaded, so writing now would replace the file's entries with an empty object.
  if (!_cacheDiactionary) return;
  engine::json::Value object = engine::json::Value::object();
  for (const auto& [key, value] : *_cacheDiactionary) object[key] = value;
  // With the replace handler, invalid UTF-8 in a reply becomes the replacement character; the
  // default handler would throw.
  auto result =
      storage::writeFileAtomic(cachePath(), object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!result) Log::error("Could not write " + cachePath() + ": " + result.error);
}

void VumCache::SetString(const std::string& key, const std::string& value) {
  // Going through the accessor loads the file first, so the save that follows keeps the older
  // entries.
  cacheDiactionary()[key] = value;
  SaveCache();
}

std::string VumCache::GetString(const std::string& key, const std::string& _default) {
  const Map& entries = cacheDiactionary();
  auto it = entries.find(key);
  return it == entries.end() ? _default : it->second;
}

}  // namespace Qerto::Framework::Managers
