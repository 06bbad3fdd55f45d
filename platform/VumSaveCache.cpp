/*
 * Joins one sessions cache and one game save, both static, to the current player's files and to
 * the server. FlushCache starts a task that probes the connection, hands the cached text to
 * VumApp's report and waits for it, while ReportSessionsDelegate passes the server's verdict back
 * to the cache. As the state is static, an instance serves here only to host the flush task and to
 * clear temporary files in Init.
 */
#include "platform/VumSaveCache.h"

#include "engine/core/StaticState.h"
#include "platform/CacheFile.h"
#include "platform/VumComunications.h"

namespace Qerto::Framework::Managers {

SessionsCache VumSaveCache::_sessionsCache;
GameSaves VumSaveCache::_gameSaves;

VumSaveCache::VumSaveCache() = default;

void VumSaveCache::Init() {
  // The flush task is started on this instance, so losing the object at a scene load would cut a
  // flush off midway.
  object().keepAcrossLoads();
  // The platform's files are first read after this, at start; writes killed in an earlier run
  // left their temporary files beside them.
  CacheFile::removeStaleTemporaryFiles();
}

// Works on bytes but replaces whole characters: "a/é1" becomes "a__1", since é is the two bytes C3
// A9 and the second is skipped. A continuation byte without a lead byte gets an underscore of its
// own.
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

// Built anew on each call, so the name follows a change of player. The result of playerData() is
// dereferenced directly, so player data must exist by then.
std::string VumSaveCache::cacheFileName() {
  return "/sessionsCache_" + SanitizedPlayerId(VumApp::playerData()->id.value_or("")) + ".db";
}

std::string VumSaveCache::gameSaveFileName() {
  return "/gameSave_" + SanitizedPlayerId(VumApp::playerData()->id.value_or("")) + ".db";
}

// sessions cache ---------------------------------------------------------------------------------

void VumSaveCache::LoadSessionsCache() { _sessionsCache.load(); }

VumSaveCache::ReportSessionsData VumSaveCache::sessionsCache() { return _sessionsCache.records(); }

void VumSaveCache::SaveGameSession(const GameSessionData& gameSession) { _sessionsCache.store(gameSession); }

// Reads the default file straight from disk, without loading or changing the sessions held in
// memory.
std::optional<std::string> VumSaveCache::GetCachedDefaultUserSessions() {
  return CacheFile::read(std::string(SessionsCache::DEFAULT_FILE));
}

void VumSaveCache::ClaimDefaultUserSessions(const std::string& userID) {
  // The default game save is taken over only when the claim of the default sessions succeeds, so
  // both go to the same player.
  if (_sessionsCache.claimDefault(userID)) LoadDefaultUserGameSave();
}

bool VumSaveCache::hasSessionsCacheInMemory() { return _sessionsCache.inMemory(); }

long VumSaveCache::sessionsCacheSize() { return static_cast<long>(_sessionsCache.sizeMeasure()); }

bool VumSaveCache::isFlushing() { return _sessionsCache.flushing(); }

// flush and report --------------------------------------------------------------------------------

void VumSaveCache::FlushCache() {
  // The cache's answer decides whether a task is started; further rounds come from the loop in
  // FlushTask, not from a second task.
  if (!_sessionsCache.askForFlush()) return;
  VumSaveCache* instance = Instance();
  if (!instance) return;
  instance->startTask(FlushTask());
}

engine::Task VumSaveCache::FlushTask() {
  // A guard object instead of a call at the end: flushEnds then runs on each way out, the break
  // included, and also when the suspended coroutine is destroyed before it finishes.
  struct Running {
    Running() { _sessionsCache.flushStarts(); }
    ~Running() { _sessionsCache.flushEnds(); }
  } running;
  do {
    _sessionsCache.roundStarts();
    VumApp::SetAccessIcon(true);
    // The same plain probe as the start-up's connectivity check.
    bool connected = false;
    // The callback writes to a local of this coroutine by reference, which holds because the frame
    // stays alive while it waits for the probe. With no connection the empty second delegate does
    // nothing and connected stays false.
    co_await VumComunications::CheckInternetConnection(
        Qerto::Framework::Delegates::SimpleDelegate<>([&connected] { connected = true; }), {});
    if (!connected) {
      VumApp::SetAccessIcon(false);
      // In a do-while, continue jumps to the condition and not to the top, so an offline round
      // ends the task unless another round has been asked for.
      continue;
    }
    auto [text, dataSize] = _sessionsCache.carry();
    VumApp* app = VumApp::Instance();
    if (!app) {
      VumApp::SetAccessIcon(false);
      break;
    }
    // The reply comes back through ReportSessionsDelegate, which also switches the access icon
    // off; the wait below keeps the round open until the report task is over.
    engine::TaskHandle report = app->ReportSessions(
        text, VumApp::ReportSessionsResultDelegate(&VumSaveCache::ReportSessionsDelegate), dataSize);
    co_await report;
    // A report stopped before its reply (its host destroyed) leaves nothing to confirm.
    if (!_sessionsCache.reportEnded()) VumApp::SetAccessIcon(false);
  } while (_sessionsCache.roundAskedFor());
}

void VumSaveCache::ReportSessionsDelegate(std::optional<ReportSessionsResultData> reportSessionsResultData, int) {
  VumApp::SetAccessIcon(false);
  // A missing result counts like any code other than Ok: the cache is told false and gets no
  // confirmation.
  _sessionsCache.reportAnswered(reportSessionsResultData &&
                                reportSessionsResultData->s == static_cast<int>(VumApp::EReportSessionsResult::Ok));
}

// game saves ---------------------------------------------------------------------------------------

std::shared_ptr<VumSaveCache::GameData> VumSaveCache::gameSaveData() { return _gameSaves.current(); }

engine::device::LocalDateTime VumSaveCache::SaveDate(const std::optional<std::string>& dateText) {
  return GameSaves::date(dateText);
}

bool VumSaveCache::isLater(const engine::device::LocalDateTime& a, const engine::device::LocalDateTime& b) {
  return GameSaves::isLater(a, b);
}

void VumSaveCache::LoadGameData() { _gameSaves.load(); }

void VumSaveCache::LoadDefaultUserGameSave() { _gameSaves.takeDefault(); }

void VumSaveCache::SaveGameData(const GameData& gameData) { _gameSaves.save(gameData); }

// The file names come from the current player, so call this before playerData() changes to someone
// else. The copies in memory go too, or sessionsCache() and gameSaveData() could still hand out
// the deleted data.
void VumSaveCache::ClearCache() {
  CacheFile::remove(cacheFileName());
  CacheFile::remove(gameSaveFileName());
  _sessionsCache.forget();
  _gameSaves.forget();
}

// Registered during static initialisation; a reset replaces both objects whole, so no player's
// data carries over in memory.
const bool VumSaveCache::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] {
    _sessionsCache = SessionsCache();
    _gameSaves = GameSaves();
  });
  return true;
}();

}  // namespace Qerto::Framework::Managers
