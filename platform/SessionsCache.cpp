/*
 * Holds ended game sessions as finished JSON texts, mirrors them to the cache file and removes
 * them once a report is confirmed. The batch is read from the file on first use; from then on
 * sessions enter it through takeOver() and leave it through dropOldest(), which keep the running
 * UTF-16 size in step with the texts. Serials rise with arrival and tie a report to its sessions:
 * carry() notes the last one sent, and reportAnswered() drops those up to it. An answer removes
 * sessions only between carry() and the reportEnded() or flushEnds() that closes the report.
 */
#include "platform/SessionsCache.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "platform/CacheFile.h"
#include "platform/SessionJson.h"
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

// Texts that are not valid UTF-8 make SessionJson::write give up; the general serializer then
// writes them, and the size is counted from its output.
SessionJson::Written sessionJson(const VumAppTypes::GameSessionData& session) {
  if (std::optional<SessionJson::Written> written = SessionJson::write(session)) return std::move(*written);
  std::string json = engine::json::write(session);
  const size_t units = SessionJson::utf16Units(json);
  return {std::move(json), units};
}

std::string sizeLine(size_t bytes) {
  char text[128];
  std::snprintf(text, sizeof text, "Cache size reduced by removing oldest game session, current size is :%.2f MB.",
                static_cast<double>(bytes) / 1048576.0);
  return text;
}

}  // namespace

// An empty batch already counts its frame: 18 units of prefix and 2 of suffix, so 20.
SessionsCache::Batch::Batch()
    : utf16Units(SessionJson::utf16Units(BATCH_PREFIX) + SessionJson::utf16Units(BATCH_SUFFIX)) {}

// the batch ----------------------------------------------------------------------------------------

void SessionsCache::load() {
  const bool debug = VumApp::isDebugOn();
  const std::string fileName = VumSaveCache::cacheFileName();
  Batch batch;
  // A cache this app wrote is read a piece at a time, its session texts taken as they stand;
  // anything else goes to the record reader, whole.
  SessionJson::WrittenReader reader([&](std::string_view json) {
    // Serials used here are not given back when the reader later refuses the text. The gap does no
    // harm, as only their order matters.
    takeOver(batch, {nextSerial_++, std::string(json), SessionJson::utf16Units(json)});
  });
  size_t bytes = 0;
  const CacheFile::PieceRead read = CacheFile::readPieces(fileName, [&](std::string_view piece) {
    bytes += piece.size();
    return reader.add(piece);
  });
  // Stopped means the reader refused a piece, so there is text for the record reader to try.
  const bool someText = read == CacheFile::PieceRead::Stopped || (read == CacheFile::PieceRead::Whole && bytes > 0);
  if (someText && read == CacheFile::PieceRead::Whole && reader.finish()) {
    if (debug) Log::info("Sessions cache found with: " + std::to_string(batch.sessions.size()) + " sessions");
    batch_ = std::move(batch);
    return;
  }
  // Missing, empty, or unreadable (moved aside): no cache.
  std::optional<std::string> text;
  if (someText) text = CacheFile::read(fileName);
  if (!text || text->empty()) {
    if (debug) Log::info("No cache found, creating a new one.");
    batch_.emplace();
    return;
  }
  // Drops the sessions handed over before the quick reader gave up; the record reader starts again
  // from the first one.
  batch = Batch();
  try {
    SessionsReader::read(*text, [&](GameSessionData& session) { append(batch, session); });
    if (debug) Log::info("Sessions cache found with: " + std::to_string(batch.sessions.size()) + " sessions");
    batch_ = std::move(batch);
  } catch (const engine::json::ReadError& e) {
    // Sessions read before the error sit in the local batch and are dropped with it.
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
  SessionJson::Written written = sessionJson(session);
  takeOver(batch, {nextSerial_++, std::move(written.json), written.utf16Units});
}

void SessionsCache::takeOver(Batch& batch, CachedSession entry) {
  // Each session after the first also costs a comma: from 20, a text of 100 units gives 120, and a
  // second of 50 gives 171.
  batch.utf16Units += entry.utf16Units + (batch.sessions.empty() ? 0 : 1);
  batch.sessions.push_back(std::move(entry));
}

void SessionsCache::dropOldest(Batch& batch) {
  // Mirrors takeOver(): dropping the 100-unit session from 171 takes its comma too and leaves 70.
  // The size must be taken off before the entry is popped.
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
  // The file holds serialize(batch), written from the sessions' own texts: a cache of megabytes
  // is not copied into one text first at every store.
  std::vector<std::string_view> pieces;
  // For n sessions, n texts, n - 1 commas and the two frame parts make 2n + 1 pieces.
  pieces.reserve(2 * batch.sessions.size() + 1);
  pieces.push_back(BATCH_PREFIX);
  for (const auto& s : batch.sessions) {
    if (pieces.size() > 1) pieces.push_back(",");
    pieces.push_back(s.json);
  }
  pieces.push_back(BATCH_SUFFIX);
  if (!CacheFile::write(fileName, pieces)) return false;
  // Reached only after a successful write, so the claimed sessions are on disk before their old
  // file goes. A failed removal leaves the flag set, and the next write tries again.
  if (defaultFileAwaitsDeletion_ && fileName != DEFAULT_FILE && CacheFile::remove(std::string(DEFAULT_FILE)))
    defaultFileAwaitsDeletion_ = false;
  return true;
}

void SessionsCache::boundAndWrite(Batch& batch) {
  const bool debug = VumApp::isDebugOn();
  // The limit is in bytes, two per UTF-16 unit. A single session over the limit is dropped as
  // well, which leaves an empty batch to write.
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
  // While the flag is set, the sessions were already taken over; reading the file again would add
  // them twice, so only the write is repeated.
  if (!defaultFileAwaitsDeletion_) {
    // Read into a batch of its own first: a file unreadable halfway counts as holding no session.
    Batch claimed;
    try {
      SessionsReader::read(*text, [&](GameSessionData& session) {
        // Set before append() serializes the session, so that both the text and its size carry the
        // new id.
        session.player_id = userID;
        append(claimed, session);
      });
    } catch (const engine::json::ReadError& e) {
      claimed.sessions.clear();
      if (VumApp::isDebugOn()) Log::info(e.what());
      CacheFile::setAside(std::string(DEFAULT_FILE), e.what());
    }
    // The batch was loaded first, so the claimed serials are higher than those in it. That keeps
    // the order ascending, and a report already under way does not confirm them.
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
  // Serials start at 1, so 0 for an empty batch confirms nothing.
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
  // Read before the flag is cleared below. An answer arriving after reportEnded() or flushEnds()
  // finds it false and removes nothing.
  const bool carried = flush_.reportInFlight;
  flush_.reportAnswered = true;
  flush_.reportInFlight = false;
  if (!confirmed || !carried || !batch_) return;
  Batch& batch = *batch_;
  size_t delivered = 0;
  // With 7 as the last carried serial, a session stored meanwhile as 8 stays for the next report.
  // Stopping at the first higher serial is enough because the batch is in ascending order.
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
