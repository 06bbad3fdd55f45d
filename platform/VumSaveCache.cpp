#include "platform/VumSaveCache.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/VumComunications.h"

namespace Qerto::Framework::Managers {

namespace storage = engine::storage;
using engine::Log;

std::optional<VumSaveCache::SessionsCache> VumSaveCache::_sessionsCache;
std::shared_ptr<VumSaveCache::GameData> VumSaveCache::_gameSaveData;

namespace {

constexpr std::string_view DEFAULT_SESSIONS_FILE = "/sessionsCache_0.db";
constexpr std::string_view DEFAULT_SAVE_FILE = "/gameSave_0.db";
// The batch text is BATCH_PREFIX + the sessions joined by "," + BATCH_SUFFIX, exactly what the
// record's serializer writes for a ReportSessionsData.
constexpr std::string_view BATCH_PREFIX = "{\"game_sessions\":[";
constexpr std::string_view BATCH_SUFFIX = "]}";

// Report state. One flush runs at a time; a flush asked for meanwhile runs right after it.
bool flushRunning = false;
bool flushAgain = false;
// The serial of the last session the report in flight carried, and whether one is in flight.
bool reportInFlight = false;
uint64_t lastCarriedSerial = 0;
bool reportAnswered = false;
uint64_t nextSerial = 1;
// The default player's sessions were claimed but their file could not be deleted yet, because the
// player's own file was not written; the next successful write deletes it.
bool defaultFileAwaitsDeletion = false;

void resetState() {
  flushRunning = false;
  flushAgain = false;
  reportInFlight = false;
  lastCarriedSerial = 0;
  reportAnswered = false;
  nextSerial = 1;
  defaultFileAwaitsDeletion = false;
}

// Twice this is the size of the text in UTF-16: every UTF-8 lead byte starts one code unit, and a
// four-byte sequence (outside the basic plane) makes a surrogate pair. The serializer writes valid
// UTF-8, so counting lead bytes is exact.
size_t utf16Units(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

// A session's compact JSON, as the record's serializer writes it. A large save text made of
// printable ASCII (the usual JSON of a game's progress) is escaped here rather than by the
// general serializer, which checks every byte as UTF-8: the output is the same, several times
// faster for a save of megabytes.
// Appends the text as a JSON string, or returns false (appending nothing) when it holds a byte
// outside printable ASCII.
bool appendPrintableAscii(std::string& out, const std::string& text) {
  size_t escapes = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) return false;
    escapes += (c == '"' || c == '\\') ? 1 : 0;
  }
  out.reserve(out.size() + text.size() + escapes + 2);
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"' && text[i] != '\\') continue;
    out.append(text, start, i - start);
    out += '\\';
    start = i;
  }
  out.append(text, start, std::string::npos);
  out += '"';
  return true;
}

std::string sessionJson(const VumApp::GameSessionData& session) {
  constexpr size_t LARGE_SAVE = 64 * 1024;
  if (!session.game_data || session.game_data->size() < LARGE_SAVE) return engine::json::write(session);
  VumApp::GameSessionData rest = session;
  rest.game_data = std::string();
  const std::string json = engine::json::write(rest);
  // Members before it hold only escaped texts, so the first unescaped key is the member itself.
  constexpr std::string_view EMPTY_SAVE = "\"game_data\":\"\"";
  const size_t at = json.find(EMPTY_SAVE);
  if (at == std::string::npos) return engine::json::write(session);
  const size_t valueAt = at + EMPTY_SAVE.size() - 2;
  std::string out(json, 0, valueAt);
  if (!appendPrintableAscii(out, *session.game_data)) return engine::json::write(session);
  out.append(json, valueAt + 2, std::string::npos);
  return out;
}

bool debugOn() { return VumApp::isDebugOn(); }

std::string sizeLine(size_t bytes) {
  char text[128];
  std::snprintf(text, sizeof text, "Cache size reduced by removing oldest game session, current size is :%.2f MB.",
                static_cast<double>(bytes) / 1048576.0);
  return text;
}

// Reads a ReportSessionsData text one session at a time, so that loading a large cache never holds
// the document tree of the whole file: each element of "game_sessions" is built, read as a
// GameSessionData and handed over before the next one starts. The verdict is the record reader's:
// a text that is not such an object is a read error (thrown as engine::json::ReadError).
class SessionsReader {
 public:
  using Value = engine::json::Value;
  using OnSession = std::function<void(VumApp::GameSessionData&)>;

  explicit SessionsReader(OnSession onSession) : onSession_(std::move(onSession)) {}

  // False when the text is empty (no record).
  static bool read(std::string_view text, const OnSession& onSession) {
    if (text.empty()) return false;
    SessionsReader reader(onSession);
    bool ok = false;
    try {
      ok = Value::sax_parse(text.begin(), text.end(), &reader);
    } catch (const engine::json::ReadError&) {
      throw;
    } catch (const std::exception& e) {
      throw engine::json::ReadError(std::string("JSON parse error: ") + e.what());
    }
    if (!ok) throw engine::json::ReadError(reader.error_.empty() ? "unreadable sessions cache" : reader.error_);
    return true;
  }

  // SAX events ---------------------------------------------------------------------------------
  bool null() { return scalar(Value(nullptr), true); }
  bool boolean(bool v) { return scalar(Value(v)); }
  bool number_integer(Value::number_integer_t v) { return scalar(Value(v)); }
  bool number_unsigned(Value::number_unsigned_t v) { return scalar(Value(v)); }
  bool number_float(Value::number_float_t v, const Value::string_t&) { return scalar(Value(v)); }
  bool string(Value::string_t& v) { return scalar(Value(std::move(v))); }
  bool binary(Value::binary_t&) { return fail("unexpected binary value"); }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      ++depth_;
      return true;
    }
    if (inElement()) return open(Value::object());
    if (atElementLevel()) {
      element_ = Value::object();
      stack_.push_back(&element_);
      ++depth_;
      return true;
    }
    if (atSessionsMember()) return fail("game_sessions is not an array");
    ++depth_;  // a member the record does not have
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) return fail("JSON text is not an object");
    if (inElement()) return open(Value::array());
    if (atElementLevel()) return fail("a session is not an object");
    if (atSessionsMember()) {
      inSessions_ = true;
      started_ = true;
    }
    ++depth_;
    return true;
  }
  bool key(Value::string_t& k) {
    if (inElement()) {
      key_ = std::move(k);
      return true;
    }
    if (depth_ == 1) {
      member_ = std::move(k);
      if (member_ == "game_sessions" && started_) return fail("game_sessions appears twice");
    }
    return true;
  }
  bool end_object() {
    --depth_;
    if (!stack_.empty()) {
      stack_.pop_back();
      if (stack_.empty()) return deliver();
    }
    return true;
  }
  bool end_array() {
    --depth_;
    if (!stack_.empty()) {
      stack_.pop_back();
      return true;
    }
    if (inSessions_ && depth_ == 1) inSessions_ = false;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = std::string("JSON parse error: ") + e.what();
    return false;
  }

 private:
  bool inElement() const { return !stack_.empty(); }
  bool atElementLevel() const { return inSessions_ && depth_ == 2 && stack_.empty(); }
  bool atSessionsMember() const { return depth_ == 1 && member_ == "game_sessions"; }

  bool scalar(Value v, bool isNull = false) {
    if (depth_ == 0) return fail("JSON text is not an object");
    if (inElement()) {
      place(std::move(v));
      return true;
    }
    if (atElementLevel()) return fail("a session is not an object");
    if (atSessionsMember() && !isNull) return fail("game_sessions is not an array");
    return true;
  }
  bool open(Value container) {
    stack_.push_back(&place(std::move(container)));
    ++depth_;
    return true;
  }
  Value& place(Value v) {
    Value& parent = *stack_.back();
    if (parent.is_object()) return parent[key_] = std::move(v);
    parent.push_back(std::move(v));
    return parent.back();
  }
  bool deliver() {
    auto session = engine::json::fromValue<VumApp::GameSessionData>(element_);
    element_ = Value();
    onSession_(session);
    return true;
  }
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  OnSession onSession_;
  int depth_ = 0;
  std::string member_;
  bool inSessions_ = false;
  bool started_ = false;
  Value element_;
  std::vector<Value*> stack_;
  std::string key_;
  std::string error_;
};

std::optional<std::string> readText(const std::string& fileName) {
  return storage::readFile(storage::DataFolder::file(fileName));
}

void writeFailed(const std::string& fileName, const std::string& reason) {
  Log::error("Could not write " + storage::DataFolder::file(fileName) + ": " + reason);
}

bool removeData(const std::string& fileName) {
  if (storage::removeFile(storage::DataFolder::file(fileName))) return true;
  Log::error("Could not delete " + storage::DataFolder::file(fileName));
  return false;
}

void setAccessIcon(bool enabled) { VumApp::SetAccessIcon(enabled); }

}  // namespace

VumSaveCache::VumSaveCache() = default;

void VumSaveCache::Init() { object().keepAcrossLoads(); }

std::string VumSaveCache::SanitizedPlayerId(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  for (size_t i = 0; i < id.size(); ++i) {
    auto c = static_cast<unsigned char>(id[i]);
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (safe) {
      out += static_cast<char>(c);
      continue;
    }
    out += '_';
    // One "_" per character: skip the continuation bytes of a multi-byte character.
    while (c >= 0xC0 && i + 1 < id.size() && (static_cast<unsigned char>(id[i + 1]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

std::string VumSaveCache::cacheFileName() {
  return "/sessionsCache_" + SanitizedPlayerId(VumApp::playerData()->id.value_or("")) + ".db";
}

std::string VumSaveCache::gameSaveFileName() {
  return "/gameSave_" + SanitizedPlayerId(VumApp::playerData()->id.value_or("")) + ".db";
}

// sessions cache ---------------------------------------------------------------------------------

void VumSaveCache::LoadSessionsCache() {
  SessionsCache cache;
  cache.utf16Units = utf16Units(BATCH_PREFIX) + utf16Units(BATCH_SUFFIX);
  std::string fileName = cacheFileName();
  std::optional<std::string> text = readText(fileName);
  if (!text) {
    if (debugOn()) Log::info("No cache found, creating a new one.");
    _sessionsCache = std::move(cache);
    return;
  }
  try {
    SessionsReader::read(*text, [&](GameSessionData& session) { append(cache, session); });
    if (debugOn()) Log::info("Sessions cache found with: " + std::to_string(cache.sessions.size()) + " sessions");
    _sessionsCache = std::move(cache);
  } catch (const engine::json::ReadError& e) {
    SessionsCache empty;
    empty.utf16Units = utf16Units(BATCH_PREFIX) + utf16Units(BATCH_SUFFIX);
    _sessionsCache = std::move(empty);
    if (debugOn()) Log::info(e.what());
  }
}

VumSaveCache::SessionsCache& VumSaveCache::loadedSessionsCache() {
  if (!_sessionsCache) LoadSessionsCache();
  return *_sessionsCache;
}

void VumSaveCache::append(SessionsCache& cache, const GameSessionData& session) {
  CachedSession entry{nextSerial++, sessionJson(session), 0};
  entry.utf16Units = utf16Units(entry.json);
  cache.utf16Units += entry.utf16Units + (cache.sessions.empty() ? 0 : 1);
  cache.sessions.push_back(std::move(entry));
}

std::string VumSaveCache::serialize(const SessionsCache& cache) {
  size_t bytes = BATCH_PREFIX.size() + BATCH_SUFFIX.size() + cache.sessions.size();
  for (const auto& s : cache.sessions) bytes += s.json.size();
  std::string text;
  text.reserve(bytes);
  text += BATCH_PREFIX;
  bool first = true;
  for (const auto& s : cache.sessions) {
    if (!first) text += ',';
    text += s.json;
    first = false;
  }
  text += BATCH_SUFFIX;
  return text;
}

bool VumSaveCache::writeSessionsFile(const SessionsCache& cache) {
  std::string fileName = cacheFileName();
  auto result = storage::writeFileAtomic(storage::DataFolder::file(fileName), serialize(cache));
  if (!result) {
    writeFailed(fileName, result.error);
    return false;
  }
  if (defaultFileAwaitsDeletion && fileName != DEFAULT_SESSIONS_FILE && removeData(std::string(DEFAULT_SESSIONS_FILE)))
    defaultFileAwaitsDeletion = false;
  return true;
}

void VumSaveCache::boundAndWrite(SessionsCache& cache) {
  const bool debug = debugOn();
  while (2 * cache.utf16Units > static_cast<size_t>(CACHE_SIZE_LIMIT) && !cache.sessions.empty()) {
    cache.utf16Units -= cache.sessions.front().utf16Units + (cache.sessions.size() > 1 ? 1 : 0);
    cache.sessions.pop_front();
    if (debug) Log::info(sizeLine(2 * cache.utf16Units));
  }
  writeSessionsFile(cache);
}

VumSaveCache::ReportSessionsData VumSaveCache::sessionsCache() {
  ReportSessionsData batch;
  batch.game_sessions.emplace();
  for (const auto& s : loadedSessionsCache().sessions)
    batch.game_sessions->push_back(*engine::json::read<GameSessionData>(s.json));
  return batch;
}

void VumSaveCache::SaveGameSession(const GameSessionData& gameSession) {
  SessionsCache& cache = loadedSessionsCache();
  append(cache, gameSession);
  boundAndWrite(cache);
}

std::optional<std::string> VumSaveCache::GetCachedDefaultUserSessions() {
  return readText(std::string(DEFAULT_SESSIONS_FILE));
}

void VumSaveCache::ClaimDefaultUserSessions(const std::string& userID) {
  // The default player's own file is never claimed into itself.
  if (cacheFileName() == DEFAULT_SESSIONS_FILE) return;
  std::optional<std::string> text = GetCachedDefaultUserSessions();
  if (!text) return;
  SessionsCache& cache = loadedSessionsCache();
  if (!defaultFileAwaitsDeletion) {
    // Read into a batch of its own first: a file unreadable halfway counts as holding no session.
    SessionsCache claimed;
    try {
      SessionsReader::read(*text, [&](GameSessionData& session) {
        session.player_id = userID;
        append(claimed, session);
      });
    } catch (const engine::json::ReadError& e) {
      claimed.sessions.clear();
      if (debugOn()) Log::info(e.what());
    }
    for (auto& entry : claimed.sessions) {
      cache.utf16Units += entry.utf16Units + (cache.sessions.empty() ? 0 : 1);
      cache.sessions.push_back(std::move(entry));
    }
    defaultFileAwaitsDeletion = true;
  }
  boundAndWrite(cache);
  LoadDefaultUserGameSave();
}

bool VumSaveCache::hasSessionsCacheInMemory() { return _sessionsCache.has_value(); }

long VumSaveCache::sessionsCacheSize() { return static_cast<long>(2 * loadedSessionsCache().utf16Units); }

bool VumSaveCache::isFlushing() { return flushRunning; }

// flush and report --------------------------------------------------------------------------------

void VumSaveCache::FlushCache() {
  if (flushRunning) {
    flushAgain = true;
    return;
  }
  VumSaveCache* instance = Instance();
  if (!instance) return;
  instance->startTask(FlushTask());
}

engine::Task VumSaveCache::FlushTask() {
  struct Running {
    Running() { flushRunning = true; }
    ~Running() {
      flushRunning = false;
      reportInFlight = false;
    }
  } running;
  do {
    flushAgain = false;
    setAccessIcon(true);
    // The same plain probe as the start-up's connectivity check.
    bool connected = false;
    co_await VumComunications::CheckInternetConnection(
        Qerto::Framework::Delegates::SimpleDelegate<>([&connected] { connected = true; }), {});
    if (!connected) {
      setAccessIcon(false);
      continue;
    }
    SessionsCache& cache = loadedSessionsCache();
    std::string text = serialize(cache);
    int dataSize = static_cast<int>(2 * cache.utf16Units);
    lastCarriedSerial = cache.sessions.empty() ? 0 : cache.sessions.back().serial;
    reportInFlight = true;
    reportAnswered = false;
    VumApp* app = VumApp::Instance();
    if (!app) {
      setAccessIcon(false);
      break;
    }
    engine::TaskHandle report = app->ReportSessions(
        text, VumApp::ReportSessionsResultDelegate(&VumSaveCache::ReportSessionsDelegate), dataSize);
    co_await report;
    reportInFlight = false;
    // A report stopped before its reply (its host destroyed) leaves nothing to confirm.
    if (!reportAnswered) setAccessIcon(false);
  } while (flushAgain);
}

void VumSaveCache::ReportSessionsDelegate(std::optional<ReportSessionsResultData> reportSessionsResultData, int) {
  setAccessIcon(false);
  const bool carried = reportInFlight;
  reportAnswered = true;
  reportInFlight = false;
  if (!reportSessionsResultData || reportSessionsResultData->s != static_cast<int>(VumApp::EReportSessionsResult::Ok))
    return;
  if (!carried || !_sessionsCache) return;
  SessionsCache& cache = *_sessionsCache;
  size_t delivered = 0;
  while (!cache.sessions.empty() && cache.sessions.front().serial <= lastCarriedSerial) {
    cache.utf16Units -= cache.sessions.front().utf16Units + (cache.sessions.size() > 1 ? 1 : 0);
    cache.sessions.pop_front();
    ++delivered;
  }
  if (debugOn()) Log::info("Sessions report confirmed: " + std::to_string(delivered) + " sessions delivered");
  if (!cache.sessions.empty()) {
    writeSessionsFile(cache);
    return;
  }
  // Nothing left: forget the batch and delete the file. When the file stays (it could not be
  // deleted), an empty batch stays in memory so the confirmed sessions are not read back from it.
  if (removeData(cacheFileName())) _sessionsCache.reset();
}

// game saves ---------------------------------------------------------------------------------------

std::shared_ptr<VumSaveCache::GameData> VumSaveCache::gameSaveData() {
  if (!_gameSaveData) LoadGameData();
  return _gameSaveData;
}

namespace {

std::shared_ptr<VumApp::GameData> readSave(const std::string& fileName) {
  std::optional<std::string> text = readText(fileName);
  if (!text) return nullptr;
  try {
    auto record = engine::json::read<VumApp::GameData>(*text);
    return record ? std::make_shared<VumApp::GameData>(std::move(*record)) : nullptr;
  } catch (const engine::json::ReadError& e) {
    if (debugOn()) Log::info(e.what());
    return nullptr;
  }
}

}  // namespace

engine::device::LocalDateTime VumSaveCache::SaveDate(const std::optional<std::string>& dateText) {
  try {
    return VumApp::PHPStringToDateTime(dateText);
  } catch (const std::invalid_argument&) {
    return VumApp::PHPStringToDateTime(std::nullopt);
  }
}

bool VumSaveCache::isLater(const engine::device::LocalDateTime& a, const engine::device::LocalDateTime& b) {
  auto key = [](const engine::device::LocalDateTime& d) {
    return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond);
  };
  return key(a) > key(b);
}

void VumSaveCache::LoadGameData() { _gameSaveData = readSave(gameSaveFileName()); }

void VumSaveCache::LoadDefaultUserGameSave() {
  auto defaultSave = readSave(std::string(DEFAULT_SAVE_FILE));
  if (!defaultSave) return;
  // The default player's save replaces the player's own only when it is strictly newer.
  auto own = gameSaveData();
  if (!own || isLater(SaveDate(defaultSave->date_end), SaveDate(own->date_end))) _gameSaveData = defaultSave;
}

void VumSaveCache::SaveGameData(const GameData& gameData) {
  _gameSaveData = std::make_shared<GameData>(gameData);
  std::string fileName = gameSaveFileName();
  auto result = storage::writeFileAtomic(storage::DataFolder::file(fileName), engine::json::write(gameData));
  if (!result) writeFailed(fileName, result.error);
}

void VumSaveCache::ClearCache() {
  removeData(cacheFileName());
  removeData(gameSaveFileName());
  _sessionsCache.reset();
  _gameSaveData.reset();
}

const bool VumSaveCache::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] {
    _sessionsCache.reset();
    _gameSaveData.reset();
    resetState();
  });
  return true;
}();

}  // namespace Qerto::Framework::Managers
