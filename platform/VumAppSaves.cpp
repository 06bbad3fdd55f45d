// The game-facing save and report operations of VumApp.
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/VumApp.h"
#include "platform/VumEndpoints.h"
#include "platform/VumRequestFlow.h"
#include "platform/VumSaveCache.h"

namespace Qerto::Framework::Managers {

namespace {

void showAccessIcon(bool enabled) { VumApp::SetAccessIcon(enabled); }

// The device's general date-and-time format.
std::string generalDateText(const engine::device::LocalDateTime& d) {
  // Two-digit fields and a four-digit year give 19 characters, such as 03/09/2024 07:05:00, plus
  // the terminator. Should a field hold a larger number, snprintf cuts the text at the buffer's
  // end instead of writing past it.
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", d.month, d.day, d.year, d.hour, d.minute, d.second);
  return text;
}

// None has two causes here: no save is cached, or the cached save holds no game_data. Callers
// can't tell them apart.
std::optional<std::string> cachedGameData() {
  auto save = VumSaveCache::gameSaveData();
  if (!save) return std::nullopt;
  return save->game_data;
}

// The save to play: the server's or the local one, whichever is later (the server's is then kept
// locally); the local one when the server gave none.
std::optional<std::string> reconciledGameData(const std::optional<VumApp::GameData>& server) {
  if (!server) return cachedGameData();
  auto local = VumSaveCache::gameSaveData();
  // With nothing local to compare, the server's text is returned directly: no date is read and
  // nothing is written to the cache.
  if (!local) return server->game_data;
  const auto serverDate = VumSaveCache::SaveDate(server->date_end);
  const auto localDate = VumSaveCache::SaveDate(local->date_end);
  if (VumApp::isDebugOn()) {
    VumApp::DebugLine("Server data date: " + generalDateText(serverDate));
    VumApp::DebugLine("Cached session date: " + generalDateText(localDate));
  }
  // The local save wins only when isLater puts its date ahead. Every other outcome falls through
  // to the server's save, which then replaces the local one.
  if (VumSaveCache::isLater(localDate, serverDate)) {
    if (VumApp::isDebugOn()) VumApp::DebugLine("Cached version is newer");
    return local->game_data;
  }
  if (VumApp::isDebugOn()) VumApp::DebugLine("Server version is newer");
  // The whole record is passed, not just game_data, because the next reconciliation reads date_end
  // from the cached save.
  VumSaveCache::SaveGameData(*server);
  return server->game_data;
}

}  // namespace

// Stamps the data with the current time. That date is what reconciledGameData later weighs against
// the server's date_end, so a save stored without it could not be compared.
void VumApp::SaveGameData(const std::string& serializedGameData) {
  VumSaveCache::SaveGameData(GameData(serializedGameData, Now()));
}

// Answers in one of two ways. With a non-default player, a connection and an app instance,
// LoadGameTask calls the delegate later; otherwise the delegate runs with the cached save before
// this method returns, so callers must be ready for it at once.
void VumApp::LoadGameData(LoadGameDelegate appGameLoadDelegate) {
  showAccessIcon(true);
  std::optional<std::string> result;
  auto session = currentGameSesion;
  // The running session's player comes first, and the stored player is used only when there is no
  // session.
  const std::string playerId = session ? session->player_id.value_or("") : playerData()->id.value_or("");
  if (playerId != "0") {
    DebugLine("Player is not default");
    if (internetAvailable) {
      DebugLine("Internet available");
      VumApp* app = Instance();
      if (app) {
        const int gameId = session ? session->game_id : app->gameID;
        app->startTask(app->LoadGameTask(playerId, gameId, std::move(appGameLoadDelegate)));
        // The delegate now belongs to the task, whose reply handler calls it and hides the icon.
        // Going on to the lines below would hide the icon while the request is still running.
        return;
      }
    }
    // Reached without a connection, and also with one when there is no app instance to run the
    // task.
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
  // Built first, because the next statement moves playerId away.
  auto request = VumEndpoints::LoadGame(playerId, gameId);
  return VumRequestFlow::RunFor<GameData>(
      std::move(request), std::move(playerId), VumRequestFlow::FAILED_IS_NONE,
      [callback = std::move(appGameLoadDelegate)](VumRequestFlow::Reply<GameData> reply) {
        if (reply.readError && isDebugOn()) engine::Log::info(*reply.readError);
        // A failed request leaves the record none, so the player still gets the cached save.
        const std::optional<std::string> result = reconciledGameData(reply.record);
        if (callback) callback(result);
        showAccessIcon(false);
      });
}

// The delegate gets dataSize back unchanged beside the result, so the caller can match the answer
// to the batch it sent. The result is none when the request failed.
engine::TaskHandle VumApp::ReportSessions(const std::string& serializedReportSessions,
                                          ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize) {
  return startTask(ReportSessionsTask(serializedReportSessions, std::move(reportSessionsResultDelegate), dataSize));
}

engine::Task VumApp::ReportSessionsTask(std::string serializedReportSessions,
                                        ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize) {
  // A failed request gives no record, whatever body came with its error status.
  // The cache reported is the current player's.
  return VumRequestFlow::RunFor<ReportSessionsResultData>(
      VumEndpoints::ReportSessions(std::move(serializedReportSessions)), playerData()->id.value_or(""),
      VumRequestFlow::FAILED_IS_NONE,
      [callback = std::move(reportSessionsResultDelegate),
       dataSize](VumRequestFlow::Reply<ReportSessionsResultData> reply) {
        if (reply.readError && isDebugOn()) engine::Log::info(*reply.readError);
        if (callback) callback(reply.record, dataSize);
      });
}

// Works before the singleton is set: the app object is then looked up in the current world, and
// without a world or an app the answer is false. The object found is not stored in instance.
bool VumApp::isDebugOn() {
  VumApp* app = instance.get();
  if (!app) {
    engine::World* world = engine::World::current();
    app = world ? world->findObjectOfType<VumApp>() : nullptr;
  }
  return app && app->debug;
}

}  // namespace Qerto::Framework::Managers
