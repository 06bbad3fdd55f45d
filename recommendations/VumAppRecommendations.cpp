// The recommendation, trophy and app-information operations of VumApp: online recommendations
// from the server, the maker's installed apps as the offline fallback, and the trophies request
// that ends a log-in's start-up.
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/json/Json.h"
#include "framework/QertoSerialization.h"
#include "platform/VumApp.h"
#include "platform/VumComunications.h"
#include "platform/VumEndpoints.h"
#include "recommendations/GameRecommendationsPanel.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/PluginWrapper.h"
#include "recommendations/TrophiesPanel.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::Managers {

using Qerto::Framework::UI::GameRecommendationsReceived;
using Qerto::Framework::UI::VumAppUI;

namespace {

// Null when there is no UI or its layout has no online slots; callers test for it.
GameRecommendationsReceived* onlineSlots() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui ? ui->gameRecommendationsReceived.get() : nullptr;
}

// Both slot components sit on one object, so the offline slots are found through the online ones:
// a layout without online slots has no offline ones either.
PluginWrapper* offlineSlots() {
  GameRecommendationsReceived* online = onlineSlots();
  return online ? online->object().getComponent<PluginWrapper>() : nullptr;
}

// The server answers "no mobile" in place of the count for players it keeps no trophies for:
// as the whole reply or as the value of "trophies".
bool isNoMobile(const std::string& body) {
  // Trims surrounding white space before comparing: for " no mobile\r\n" first is 1 and last is 9,
  // so 9 characters are compared. A blank body gives npos and goes on to the JSON test.
  auto first = body.find_first_not_of(" \t\r\n");
  auto last = body.find_last_not_of(" \t\r\n");
  if (first != std::string::npos && body.substr(first, last - first + 1) == "no mobile") return true;
  try {
    // The bare words are not valid JSON, which is why they are compared before parsing; a body
    // that does not parse counts as some other reply.
    auto v = engine::json::Value::parse(body);
    return v.is_object() && v.contains("trophies") && v["trophies"].is_string() && v["trophies"] == "no mobile";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// app information ---------------------------------------------------------------------------------

void VumApp::GetAppInfo(int appID, AppInfoDelegate getAppInfoDelegate) {
  startTask(GetAppInfoTask(appID, std::move(getAppInfoDelegate)));
}

// The parameters are taken by value so that they live in the coroutine's frame until the reply
// arrives, after the caller has returned.
engine::Task VumApp::GetAppInfoTask(int appID, AppInfoDelegate getAppInfoDelegate) {
  auto request = VumEndpoints::GetAppInfo(std::to_string(appID));
  auto handle = VumComunications::GET(request.path);
  co_await handle;
  // The reply is read whatever the request's outcome; a failed one reads as no record.
  std::optional<AppData> record;
  try {
    record = QertoSerialization::FromJson<AppData>(handle->text());
  } catch (const engine::json::ReadError& e) {
    if (debug) engine::Log::info(std::string("Unreadable app information: ") + e.what());
  }
  // Called for an unreadable reply too, with an empty record, so the receiver must test it before
  // use.
  if (getAppInfoDelegate) getAppInfoDelegate(record);
}

// recommendations ---------------------------------------------------------------------------------

void VumApp::GetGameRecommendationsOnline() { startTask(GetGameRecommendationsOnlineTask()); }

// Falls back to the installed apps only when the request itself fails. A reply that arrives but
// cannot be used is dropped, with a log line in debug mode.
engine::Task VumApp::GetGameRecommendationsOnlineTask() {
  const std::string so = OperativeSystem();
  auto request = VumEndpoints::Recommendations(so, gameID);
  if (debug) engine::Log::info("Sending: -----> SO: " + so + " GameID: " + std::to_string(gameID));
  auto handle = VumComunications::POST(request.path, request.form);
  co_await handle;
  if (handle->failed()) {
    GetRecommendationsOffline();
    co_return;
  }
  if (debug) engine::Log::info("Request recommendations received: " + handle->text());
  try {
    auto data = QertoSerialization::FromJson<RecommendationsOnlineData>(handle->text());
    // An empty reply is turned into an exception so that it shares the handler below with
    // unreadable text, missing slots and the std::out_of_range of a list that is too short.
    if (!data) throw engine::json::ReadError("empty reply");
    GameRecommendationsReceived* slots = onlineSlots();
    if (!slots) throw std::logic_error("the layout has no online recommendation slots");
    slots->GetRecommendations(*data);
  } catch (const std::exception& e) {
    if (debug) {
      engine::Log::info("Error deserializing data");
      engine::Log::info(e.what());
    }
  }
}

// The first call scans the device; later calls only draw a new arrangement from the apps already
// found.
void VumApp::GetRecommendationsOffline() {
  PluginWrapper* plugin = offlineSlots();
  if (!plugin) {
    engine::Log::error("The layout has no offline recommendation slots (PluginWrapper)");
    return;
  }
  if (plugin->dataCollected)
    plugin->LoadRecommendationsOffline();
  else
    plugin->GetRecommendationsOffline();
}

// More than a query: it tries the sources in order and prepares the slots of the one it finds.
// Online slots with a downloaded picture win, then the installed apps. With neither it requests a
// new online set and answers false; once a picture of that set has arrived, a later call can
// answer true.
bool VumApp::RecommendationsAvailable() {
  GameRecommendationsReceived* online = onlineSlots();
  if (online && online->available) {
    online->ActiveObjects();
    return true;
  }
  VumApp* app = Instance();
  if (!app) return false;
  app->GetRecommendationsOffline();
  // The offline result can be read at once because the scan runs to completion within the call
  // above. The online request below runs as a task, so its outcome is left to a later call.
  PluginWrapper* offline = offlineSlots();
  if (offline && offline->recommendationsAvailable) return true;
  app->GetGameRecommendationsOnline();
  return false;
}

// Shows nothing when no source is ready; the request started by the check may let a later call
// succeed.
void VumApp::ShowRecommendations() {
  if (!RecommendationsAvailable()) return;
  VumAppUI* ui = VumAppUI::Instance();
  if (ui && ui->gameRecommendationsPanel)
    ui->gameRecommendationsPanel->Show(0);
  else
    engine::Log::error("The layout has no recommendations panel");
}

bool VumApp::ishowingRecommendations() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui && ui->gameRecommendationsPanel && ui->gameRecommendationsPanel->object().activeSelf();
}

// trophies ----------------------------------------------------------------------------------------

void VumApp::getTrophies() { startTask(GetTrophiesTask(std::to_string(gameID), playerData()->id.value_or(""))); }

// Each outcome leads to Initialize: directly after a failed request, a count of 0 or a missing
// panel, otherwise when the trophies panel is hidden. A new branch must keep this, or the start-up
// after a log-in never finishes.
engine::Task VumApp::GetTrophiesTask(std::string gameId, std::string playerId) {
  auto request = VumEndpoints::Trophies(gameID, playerId);
  if (debug) engine::Log::info("Sending: ----> GameID: " + gameId + ", playerID: " + playerId);
  auto handle = VumComunications::POST(request.path, request.form);
  SetAccessIcon(true);
  co_await handle;
  // The icon stands for this request alone: hidden before the start-up it leads to, whose
  // sessions report shows the icon again until its own reply.
  SetAccessIcon(false);
  if (handle->failed()) {
    Initialize(internetAvailable);
  } else {
    TrophiesData trophies;
    try {
      auto read = QertoSerialization::FromJson<TrophiesData>(handle->text());
      if (!read) throw engine::json::ReadError("empty reply");
      trophies = *read;
      if (debug) engine::Log::info(std::to_string(trophies.trophies));
    } catch (const engine::json::ReadError&) {
      // "no mobile" is a normal answer and is not logged as an error; either way the count becomes
      // 0 and no panel is shown.
      if (!isNoMobile(handle->text())) engine::Log::error("Wrong string coming from the server");
      trophies.trophies = 0;
    }
    VumAppUI* ui = VumAppUI::Instance();
    if (trophies.trophies == 0) {
      Initialize(internetAvailable);
    } else if (!ui || !ui->trophiesPanel) {
      // Without the panel whose hide would bring the platform up, it comes up now.
      engine::Log::error("The layout has no trophies panel; initializing without showing the trophies");
      Initialize(internetAvailable);
    } else {
      // The count is written before the panel opens, so the player does not see an earlier number.
      ui->trophiesPanel->readTrophies(trophies);
      ui->trophiesPanel->Show(0);
    }
  }
  // Runs after success and failure alike. The refresh clears the online slots' `available`, so
  // until a new picture arrives RecommendationsAvailable turns to the installed apps.
  if (GameRecommendationsReceived* slots = onlineSlots())
    slots->UploadRecommendations();
  else
    engine::Log::error("The layout has no online recommendation slots to refresh");
}

// Opens the panel with the count it last received; no request is sent.
void VumApp::ShowTrophies() {
  VumAppUI* ui = VumAppUI::Instance();
  if (ui && ui->trophiesPanel)
    ui->trophiesPanel->Show(0);
  else
    engine::Log::error("The layout has no trophies panel");
}

bool VumApp::isShowingTrophies() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui && ui->trophiesPanel && ui->trophiesPanel->object().activeSelf();
}

}  // namespace Qerto::Framework::Managers
