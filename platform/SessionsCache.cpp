#include "platform/SessionsCache.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "platform/CacheFile.h"
#include "platform/SessionsReader.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"

namespace Qerto::Framework::Managers {

using engine::Log;

namespace {

// The batch text is BATCH_PREFIX + the sessions joined by "," + BATCH_SUFFIX, exactly what the
// record's serializer writes for a ReportSessionsData.
constexpr std::string_view BATCH_PREFIX = "{\"game_sessions\":[";
constexpr std::string_view BATCH_SUFFIX = "]}";

// Twice this is the size of the text in UTF-16: every UTF-8 lead byte starts one code unit, and a
// four-byte sequence (outside the basic plane) makes a surrogate pair. The serializer writes valid
// UTF-8, so counting lead bytes is exact.
size_t utf16UnitsOf(std::string_view utf8) {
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

std::string sessionJson(const VumAppTypes::GameSessionData& session) {
  constexpr size_t LARGE_SAVE = size_t{64} * 1024;
  if (!session.game_data || session.game_data->size() < LARGE_SAVE) return engine::json::write(session);
  VumAppTypes::GameSessionData rest = session;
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

std::string sizeLine(size_t bytes) {
  char text[128];
  std::snprintf(text, sizeof text, "Cache size reduced by removing oldest game session, current size is :%.2f MB.",
                static_cast<double>(bytes) / 1048576.0);
  return text;
}

}  // namespace

SessionsCache::Batch::Batch() : utf16Units(utf16UnitsOf(BATCH_PREFIX) + utf16UnitsOf(BATCH_SUFFIX)) {}

// the batch ----------------------------------------------------------------------------------------

void SessionsCache::load() {
  const bool debug = VumApp::isDebugOn();
  const std::string fileName = VumSaveCache::cacheFileName();
  std::optional<std::string> text = CacheFile::read(fileName);
  if (!text || text->empty()) {
    if (debug) Log::info("No cache found, creating a new one.");
    batch_.emplace();
    return;
  }
  Batch batch;
  try {
    SessionsReader::read(*text, [&](GameSessionData& session) { append(batch, session); });
    if (debug) Log::info("Sessions cache found with: " + std::to_string(batch.sessions.size()) + " sessions");
    batch_ = std::move(batch);
  } catch (const engine::json::ReadError& e) {
    batch_.emplace();
    if (debug) Log::info(e.what());
    CacheFile::setAside(fileName, e.what());
  }
}

SessionsCache::Batch& SessionsCache::loaded() {
  if (!batch_) load();
  return *batch_;
}

void SessionsCache::append(Batch& batch, const GameSessionData& session) {
  CachedSession entry{nextSerial_++, sessionJson(session), 0};
  entry.utf16Units = utf16UnitsOf(entry.json);
  takeOver(batch, std::move(entry));
}

void SessionsCache::takeOver(Batch& batch, CachedSession entry) {
  batch.utf16Units += entry.utf16Units + (batch.sessions.empty() ? 0 : 1);
  batch.sessions.push_back(std::move(entry));
}

void SessionsCache::dropOldest(Batch& batch) {
  batch.utf16Units -= batch.sessions.front().utf16Units + (batch.sessions.size() > 1 ? 1 : 0);
  batch.sessions.pop_front();
}

std::string SessionsCache::serialize(const Batch& batch) {
  size_t bytes = BATCH_PREFIX.size() + BATCH_SUFFIX.size() + batch.sessions.size();
  for (const auto& s : batch.sessions) bytes += s.json.size();
  std::string text;
  text.reserve(bytes);
  text += BATCH_PREFIX;
  bool first = true;
  for (const auto& s : batch.sessions) {
    if (!first) text += ',';
    text += s.json;
    first = false;
  }
  text += BATCH_SUFFIX;
  return text;
}

bool SessionsCache::writeFile(const Batch& batch) {
  const std::string fileName = VumSaveCache::cacheFileName();
  if (!CacheFile::write(fileName, serialize(batch))) return false;
  if (defaultFileAwaitsDeletion_ && fileName != DEFAULT_FILE && CacheFile::remove(std::string(DEFAULT_FILE)))
    defaultFileAwaitsDeletion_ = false;
  return true;
}

void SessionsCache::boundAndWrite(Batch& batch) {
  const bool debug = VumApp::isDebugOn();
  while (2 * batch.utf16Units > static_cast<size_t>(VumSaveCache::CACHE_SIZE_LIMIT) && !batch.sessions.empty()) {
    dropOldest(batch);
    if (debug) Log::info(sizeLine(2 * batch.utf16Units));
  }
  writeFile(batch);
}

SessionsCache::ReportSessionsData SessionsCache::records() {
  ReportSessionsData batch;
  batch.game_sessions.emplace();
  for (const auto& s : loaded().sessions) batch.game_sessions->push_back(*engine::json::read<GameSessionData>(s.json));
  return batch;
}

size_t SessionsCache::sizeMeasure() { return 2 * loaded().utf16Units; }

void SessionsCache::store(const GameSessionData& session) {
  Batch& batch = loaded();
  append(batch, session);
  boundAndWrite(batch);
}

bool SessionsCache::claimDefault(const std::string& userID) {
  // The default player's own file is never claimed into itself.
  if (VumSaveCache::cacheFileName() == DEFAULT_FILE) return false;
  std::optional<std::string> text = VumSaveCache::GetCachedDefaultUserSessions();
  if (!text) return false;
  Batch& batch = loaded();
  if (!defaultFileAwaitsDeletion_) {
    // Read into a batch of its own first: a file unreadable halfway counts as holding no session.
    Batch claimed;
    try {
      SessionsReader::read(*text, [&](GameSessionData& session) {
        session.player_id = userID;
        append(claimed, session);
      });
    } catch (const engine::json::ReadError& e) {
      claimed.sessions.clear();
      if (VumApp::isDebugOn()) Log::info(e.what());
      CacheFile::setAside(std::string(DEFAULT_FILE), e.what());
    }
    for (auto& entry : claimed.sessions) takeOver(batch, std::move(entry));
    defaultFileAwaitsDeletion_ = true;
  }
  boundAndWrite(batch);
  return true;
}

// the flush ----------------------------------------------------------------------------------------

bool SessionsCache::askForFlush() {
  if (!flush_.running) return true;
  flush_.again = true;
  return false;
}

void SessionsCache::flushEnds() {
  flush_.running = false;
  flush_.reportInFlight = false;
}

std::pair<std::string, int> SessionsCache::carry() {
  const Batch& batch = loaded();
  flush_.lastCarriedSerial = batch.sessions.empty() ? 0 : batch.sessions.back().serial;
  flush_.reportInFlight = true;
  flush_.reportAnswered = false;
  return {serialize(batch), static_cast<int>(2 * batch.utf16Units)};
}

bool SessionsCache::reportEnded() {
  flush_.reportInFlight = false;
  return flush_.reportAnswered;
}

void SessionsCache::reportAnswered(bool confirmed) {
  const bool carried = flush_.reportInFlight;
  flush_.reportAnswered = true;
  flush_.reportInFlight = false;
  if (!confirmed || !carried || !batch_) return;
  Batch& batch = *batch_;
  size_t delivered = 0;
  while (!batch.sessions.empty() && batch.sessions.front().serial <= flush_.lastCarriedSerial) {
    dropOldest(batch);
    ++delivered;
  }
  if (VumApp::isDebugOn()) Log::info("Sessions report confirmed: " + std::to_string(delivered) + " sessions delivered");
  if (!batch.sessions.empty()) {
    writeFile(batch);
    return;
  }
  // Nothing left: forget the batch and delete the file. When the file stays (it could not be
  // deleted), an empty batch stays in memory so the confirmed sessions are not read back from it.
  if (CacheFile::remove(VumSaveCache::cacheFileName())) batch_.reset();
}

}  // namespace Qerto::Framework::Managers
