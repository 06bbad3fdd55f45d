// The game-facing save and report operations of VumApp.
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/JsonFwd.h"
#include "platform/VumApp.h"
#include "platform/VumComunications.h"
#include "platform/VumSaveCache.h"

namespace Qerto::Framework::Managers {

namespace {

void showAccessIcon(bool enabled) { VumApp::SetAccessIcon(enabled); }

// The device's general date-and-time format.
std::string generalDateText(const engine::device::LocalDateTime& d) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", d.month, d.day, d.year, d.hour, d.minute, d.second);
  return text;
}

std::optional<std::string> cachedGameData() {
  auto save = VumSaveCache::gameSaveData();
  if (!save) return std::nullopt;
  return save->game_data;
}

}  // namespace

void VumApp::SaveGameData(const std::string& serializedGameData) {
  VumSaveCache::SaveGameData(GameData(serializedGameData, Now()));
}

void VumApp::LoadGameData(LoadGameDelegate appGameLoadDelegate) {
  showAccessIcon(true);
  std::optional<std::string> result;
  auto session = currentGameSesion;
  const std::string playerId = session ? session->player_id.value_or("") : playerData()->id.value_or("");
  if (playerId != "0") {
    DebugLine("Player is not default");
    if (internetAvailable) {
      DebugLine("Internet available");
      VumApp* app = Instance();
      if (app) {
        const int gameId = session ? session->game_id : app->gameID;
        app->startTask(app->LoadGameTask(playerId, gameId, std::move(appGameLoadDelegate)));
        return;
      }
    }
    DebugLine("Internet not available");
    if (auto save = VumSaveCache::gameSaveData()) {
      result = save->game_data;
      if (isDebugOn()) DebugLine("Cached game data found with date " + save->date_end.value_or(""));
    }
  } else {
    if (isDebugOn()) DebugLine("Player is default");
    result = cachedGameData();
  }
  if (appGameLoadDelegate) appGameLoadDelegate(result);
  showAccessIcon(false);
}

engine::Task VumApp::LoadGameTask(std::string playerId, int gameId, LoadGameDelegate appGameLoadDelegate) {
  auto request =
      VumComunications::POST("/game/loadgame", {{"player_id", playerId}, {"game_id", std::to_string(gameId)}});
  co_await request;
  std::optional<GameData> server;
  try {
    if (!request->failed()) server = engine::json::read<GameData>(request->text());
  } catch (const engine::json::ReadError& e) {
    if (isDebugOn()) engine::Log::info(e.what());
  }
  std::optional<std::string> result;
  if (!server) {
    result = cachedGameData();
  } else if (auto local = VumSaveCache::gameSaveData()) {
    const auto serverDate = VumSaveCache::SaveDate(server->date_end);
    const auto localDate = VumSaveCache::SaveDate(local->date_end);
    if (isDebugOn()) {
      DebugLine("Server data date: " + generalDateText(serverDate));
      DebugLine("Cached session date: " + generalDateText(localDate));
    }
    if (VumSaveCache::isLater(localDate, serverDate)) {
      if (isDebugOn()) DebugLine("Cached version is newer");
      result = local->game_data;
    } else {
      if (isDebugOn()) DebugLine("Server version is newer");
      VumSaveCache::SaveGameData(*server);
      result = server->game_data;
    }
  } else {
    result = server->game_data;
  }
  if (appGameLoadDelegate) appGameLoadDelegate(result);
  showAccessIcon(false);
}

engine::TaskHandle VumApp::ReportSessions(const std::string& serializedReportSessions,
                                          ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize) {
  return startTask(ReportSessionsTask(serializedReportSessions, std::move(reportSessionsResultDelegate), dataSize));
}

engine::Task VumApp::ReportSessionsTask(std::string serializedReportSessions,
                                        ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize) {
  auto request = VumComunications::POST("/game/reportsessions", {{"game_sessions", serializedReportSessions}});
  co_await request;
  std::optional<ReportSessionsResultData> result;
  try {
    // A failed request gives no record, whatever body came with its error status.
    if (!request->failed()) result = engine::json::read<ReportSessionsResultData>(request->text());
  } catch (const engine::json::ReadError& e) {
    if (isDebugOn()) engine::Log::info(e.what());
  }
  if (reportSessionsResultDelegate) reportSessionsResultDelegate(result, dataSize);
}

bool VumApp::isDebugOn() {
  VumApp* app = instance.get();
  if (!app) {
    engine::World* world = engine::World::current();
    app = world ? world->findObjectOfType<VumApp>() : nullptr;
  }
  return app && app->debug;
}

}  // namespace Qerto::Framework::Managers
