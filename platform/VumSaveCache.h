#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Task.h"
#include "engine/device/Device.h"
#include "framework/QertoMonoSingleton.h"
#include "platform/GameSaves.h"
#include "platform/SessionsCache.h"
#include "platform/VumApp.h"

namespace Qerto::Framework::Managers {

// The local sessions cache (one file per player, bounded in size, emptied only by what the server
// confirmed) and the game save (one file per player): the class operations the platform and the
// games call, over the sessions cache with its flush (SessionsCache) and the game save
// (GameSaves).
class VumSaveCache : public Qerto::Framework::Utils::QertoMonoSingleton<VumSaveCache> {
 public:
  using GameSessionData = VumApp::GameSessionData;
  using ReportSessionsData = VumApp::ReportSessionsData;
  using ReportSessionsResultData = VumApp::ReportSessionsResultData;
  using GameData = VumApp::GameData;

  static constexpr long CACHE_SIZE_1MB = 1048576;
  static constexpr long CACHE_SIZE_5MB = 5242880;
  static constexpr long CACHE_SIZE_10MB = 10485760;
  static constexpr long CACHE_SIZE_20MB = 20971520;
  static constexpr long CACHE_SIZE_50MB = 52428800;
  static constexpr long CACHE_SIZE_100MB = 104857600;
  static constexpr long CACHE_SIZE_LIMIT = CACHE_SIZE_10MB;

  VumSaveCache();

  // "/sessionsCache_" + id + ".db" and "/gameSave_" + id + ".db" of the current player, with the id
  // reduced to one safe name component.
  static std::string cacheFileName();
  static std::string gameSaveFileName();
  // Every character of the id other than an ASCII letter, a digit, "-" or "_" becomes "_".
  static std::string SanitizedPlayerId(std::string_view id);

  // A copy of the cached sessions, oldest first (loaded from the file first when needed).
  static ReportSessionsData sessionsCache();
  // The save in memory, loaded from the file first while there is none; may stay none.
  static std::shared_ptr<GameData> gameSaveData();

  static void SaveGameSession(const GameSessionData& gameSession);
  static void ClaimDefaultUserSessions(const std::string& userID);
  static void FlushCache();
  static void ReportSessionsDelegate(std::optional<ReportSessionsResultData> reportSessionsResultData, int dataSize);
  static std::optional<std::string> GetCachedDefaultUserSessions();
  static void LoadDefaultUserGameSave();
  static void LoadSessionsCache();
  static void LoadGameData();
  static void SaveGameData(const GameData& gameData);
  static void ClearCache();

  // The date of a save's date text; a text that is missing or cannot be read counts as the
  // earliest date. Compared with `isLater`.
  static engine::device::LocalDateTime SaveDate(const std::optional<std::string>& dateText);
  static bool isLater(const engine::device::LocalDateTime& a, const engine::device::LocalDateTime& b);

  // For the app and its tests: whether a sessions cache is held in memory, its size
  // measure in bytes (UTF-16 of its JSON text), and whether a flush is running.
  static bool hasSessionsCacheInMemory();
  static long sessionsCacheSize();
  static bool isFlushing();

 protected:
  void Init() override;

 private:
  static engine::Task FlushTask();

  static SessionsCache _sessionsCache;
  static GameSaves _gameSaves;
  static const bool stateResetRegistered_;
};

}  // namespace Qerto::Framework::Managers
