/*
 * Keeps the preferences as one JSON object in memory and mirrors it to the settings file. Reads
 * and changes reach it through values(), which loads the file on first use or when the path has
 * changed. Each change then calls save, which writes the whole object. A reset or reload swaps in
 * an empty, unloaded store, so the next access reads the file again.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

namespace engine::storage {
namespace {

using Json = nlohmann::ordered_json;

struct Store {
  bool loaded = false;
  std::filesystem::path file;  // where the values in memory came from
  Json values = Json::object();
};

Store& store() {
  static Store s;
  return s;
}

const bool settingsResetRegistered = [] {
  StaticState::registerReset([] { store() = Store{}; });
  return true;
}();

// The values of the store's file in the current data folder; read again after the folder moved.
Json& values() {
  (void)settingsResetRegistered;
  Store& s = store();
  std::filesystem::path file = Settings::filePath();
  // Only the path is compared, so a file changed by another program goes unnoticed until reload().
  if (s.loaded && s.file == file) return s.values;
  // Marked as loaded before the read, so a missing or broken file isn't read again, and warned
  // about again, on every access.
  s = Store{true, file, Json::object()};
  auto text = readFile(file);
  if (!text) return s.values;
  try {
    Json parsed = Json::parse(*text);
    if (parsed.is_object())
      s.values = std::move(parsed);
    else
      Log::warning("The settings file '" + file.string() + "' holds no key-value object; starting empty");
  } catch (const Json::exception& e) {
    Log::warning("The settings file '" + file.string() + "' cannot be read (" + e.what() + "); starting empty");
  }
  return s.values;
}

void setValue(const std::string& key, Json value) {
  values()[key] = std::move(value);
  Settings::save();
}

}  // namespace

std::filesystem::path Settings::filePath() { return DataFolder::path() / "settings.json"; }

bool Settings::hasKey(const std::string& key) { return values().contains(key); }

std::string Settings::getString(const std::string& key, const std::string& fallback) {
  auto& v = values();
  auto it = v.find(key);
  // The type is checked first because get would throw on a value that isn't a string.
  return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int Settings::getInt(const std::string& key, int fallback) {
  auto& v = values();
  auto it = v.find(key);
  // A stored 2.5 gives the fallback instead of being cut to 2.
  return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Settings::getFloat(const std::string& key, float fallback) {
  auto& v = values();
  auto it = v.find(key);
  // A whole number written by hand as 3 gives the fallback; setFloat(3) is written as 3.0 and so
  // reads back as a float.
  return it != v.end() && it->is_number_float() ? it->get<float>() : fallback;
}

void Settings::setString(const std::string& key, const std::string& value) { setValue(key, value); }
void Settings::setInt(const std::string& key, int value) { setValue(key, value); }
void Settings::setFloat(const std::string& key, float value) { setValue(key, Json(static_cast<double>(value))); }

void Settings::deleteKey(const std::string& key) {
  // Removing a key that isn't there writes nothing.
  if (values().erase(key) > 0) save();
}

void Settings::deleteAll() {
  values() = Json::object();
  save();
}

bool Settings::save() {
  // Must come before store().file is used: this call brings the store, and with it the path, in
  // line with the current data folder.
  Json& v = values();
  // Written compactly on one line. The replace handler swaps invalid UTF-8 for the replacement
  // character, where the default would throw.
  auto result = writeFileAtomic(store().file, v.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!result) Log::error("The settings could not be saved: " + result.error);
  return result.ok;
}

void Settings::reload() { store() = Store{}; }

}  // namespace engine::storage
