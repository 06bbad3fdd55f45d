// The recommendation, trophy and app-information operations of VumApp: online recommendations
// from the server, the maker's installed apps as the offline fallback, and the trophies request
// that ends a log-in's start-up.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/json/Json.h"
#include "platform/VumApp.h"
#include "platform/VumAppViews.h"
#include "platform/VumEndpoints.h"
#include "platform/VumRequestFlow.h"
#include "ui/PanelBase.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::Managers {

using Qerto::Framework::UI::PanelBase;
using Qerto::Framework::UI::VumAppUI;

namespace {

// Looked up anew at each call, so a changed UI root is noticed. Null without a UI root, which
// callers must test for.
OnlineRecommendationsView* onlineSlots() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui ? ui->gameRecommendationsReceived.as<OnlineRecommendationsView>() : nullptr;
}

// The offline slots are found through the online ones: both components sit on the same object, so
// a layout without the online component has no offline slots either.
OfflineRecommendationsView* offlineSlots() {
  VumAppUI* ui = VumAppUI::Instance();
  engine::Component* online = ui ? ui->gameRecommendationsReceived.component() : nullptr;
  return online ? online->object().getComponent<OfflineRecommendationsView>() : nullptr;
}

PanelBase* recommendationsPanel() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui ? ui->gameRecommendationsPanel.panel() : nullptr;
}

PanelBase* trophiesPanel() {
  VumAppUI* ui = VumAppUI::Instance();
  return ui ? ui->trophiesPanel.panel() : nullptr;
}

// The server answers "no mobile" in place of the count for players it keeps no trophies for:
// as the whole reply or as the value of "trophies".
bool isNoMobile(const std::string& body) {
  // Surrounding white space is ignored: for " no mobile\n" first is 1 and last is 9, and the 9
  // characters between them match. A blank body leaves first at npos, which must be tested before
  // substr uses it.
  auto first = body.find_first_not_of(" \t\r\n");
  auto last = body.find_last_not_of(" \t\r\n");
  if (first != std::string::npos && body.substr(first, last - first + 1) == "no mobile") return true;
  try {
    auto v = engine::json::Value::parse(body);
    return v.is_object() && v.contains("trophies") && v["trophies"].is_string() && v["trophies"] == "no mobile";
  } catch (const std::exception&) {
    // A body that does not parse is simply not this answer; the caller decides whether to log it.
    return false;
  }
}

}  // namespace

// app information ---------------------------------------------------------------------------------

void VumApp::GetAppInfo(int appID, AppInfoDelegate getAppInfoDelegate) {
  startTask(GetAppInfoTask(appID, std::move(getAppInfoDelegate)));
}

engine::Task VumApp::GetAppInfoTask(int appID, AppInfoDelegate getAppInfoDelegate) {
  // The reply is read whatever the request's outcome; a failed one reads as no record.
  return VumRequestFlow::Run<AppData>(
      VumEndpoints::GetAppInfo(std::to_string(appID)), VumRequestFlow::READS_FAILED_REPLY,
      [this, callback = std::move(getAppInfoDelegate)](VumRequestFlow::Reply<AppData> reply) {
        if (reply.readError && debug) engine::Log::info("Unreadable app information: " + *reply.readError);
        // The callback runs for an unreadable reply too, with no record, so the requester is not
        // left waiting.
        if (callback) callback(reply.record);
      });
}

// recommendations ---------------------------------------------------------------------------------

void VumApp::GetGameRecommendationsOnline() { startTask(GetGameRecommendationsOnlineTask()); }

engine::Task VumApp::GetGameRecommendationsOnlineTask() {
  const std::string so = OperativeSystem();
  if (debug) engine::Log::info("Sending: -----> SO: " + so + " GameID: " + std::to_string(gameID));
  return VumRequestFlow::Run<RecommendationsOnlineData>(
      VumEndpoints::Recommendations(so, gameID), VumRequestFlow::FAILED_IS_NONE,
      [this](VumRequestFlow::Reply<RecommendationsOnlineData> reply) {
        // A failed request alone leads to the offline slots. A reply that arrived but cannot be
        // used ends in unusable below and leaves the slots as they were.
        if (reply.failed) {
          GetRecommendationsOffline();
          return;
        }
        if (debug) engine::Log::info("Request recommendations received: " + reply.text);
        // Returns nothing, so "return unusable(...)" both notes the reason and ends the callback.
        // Without debug the reply is dropped silently.
        auto unusable = [this](const std::string& why) {
          if (!debug) return;
          engine::Log::info("Error deserializing data");
          engine::Log::info(why);
        };
        if (reply.readError) return unusable(*reply.readError);
        if (!reply.record) return unusable("empty reply");
        OnlineRecommendationsView* slots = onlineSlots();
        if (!slots) return unusable("the layout has no online recommendation slots");
        try {
          // The view may throw while it takes in the record; catching it here keeps the exception
          // from leaving the reply callback.
          slots->GetRecommendations(*reply.record);
        } catch (const std::exception& e) {
          unusable(e.what());
        }
      });
}

void VumApp::GetRecommendationsOffline() {
  OfflineRecommendationsView* plugin = offlineSlots();
  if (!plugin) {
    engine::Log::error("The layout has no offline recommendation slots (PluginWrapper)");
    return;
  }
  // Data collected earlier is loaded again; otherwise the view is told to gather it first.
  if (plugin->DataCollected())
    plugin->LoadRecommendationsOffline();
  else
    plugin->GetRecommendationsOffline();
}

// Tries the sources in order: online slots already filled, then offline ones, then a new request.
// The request's reply comes later, so this call still answers false and a later one may answer
// true.
bool VumApp::RecommendationsAvailable() {
  OnlineRecommendationsView* online = onlineSlots();
  if (online && online->AvailableRecommendationsOnline()) {
    online->ActiveObjects();
    return true;
  }
  VumApp* app = Instance();
  if (!app) return false;
  // Must come before the test below, since it is what asks the offline view to load or gather its
  // data.
  app->GetRecommendationsOffline();
  OfflineRecommendationsView* offline = offlineSlots();
  if (offline && offline->AvailableRecommendationsOffline()) return true;
  app->GetGameRecommendationsOnline();
  return false;
}

void VumApp::ShowRecommendations() {
  // Called once per showing because of its effects; on false nothing is shown, even if the request
  // it started succeeds later.
  if (!RecommendationsAvailable()) return;
  if (PanelBase* panel = recommendationsPanel())
    panel->Show(0);
  else
    engine::Log::error("The layout has no recommendations panel");
}

bool VumApp::ishowingRecommendations() {
  PanelBase* panel = recommendationsPanel();
  return panel && panel->object().activeSelf();
}

// trophies ----------------------------------------------------------------------------------------

void VumApp::getTrophies() { startTask(GetTrophiesTask(std::to_string(gameID), playerData()->id.value_or(""))); }

// A coroutine keeps its parameters across its suspensions: they are copies, never references.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
engine::Task VumApp::GetTrophiesTask(std::string gameId, std::string playerId) {
  if (debug) engine::Log::info("Sending: ----> GameID: " + gameId + ", playerID: " + playerId);
  SetAccessIcon(true);
  return VumRequestFlow::RunFor<TrophiesData>(
      VumEndpoints::Trophies(gameID, playerId), playerId, VumRequestFlow::FAILED_IS_NONE,
      [this](VumRequestFlow::Reply<TrophiesData> reply) {
        // The icon stands for this request alone: hidden before the start-up it leads to, whose
        // sessions report shows the icon again until its own reply.
        SetAccessIcon(false);
        // Start-up must not depend on the trophies: a failed request initializes the platform at
        // once, with the connectivity last recorded.
        if (reply.failed) {
          Initialize(internetAvailable);
        } else {
          TrophiesData trophies;
          if (reply.record) {
            trophies = *reply.record;
            if (debug) engine::Log::info(std::to_string(trophies.trophies));
          } else {
            // "no mobile" is an expected answer, so it is not logged as an error. Either way the
            // count becomes 0, which takes the branch below that initializes without a panel.
            if (!isNoMobile(reply.text)) engine::Log::error("Wrong string coming from the server");
            trophies.trophies = 0;
          }
          PanelBase* panel = trophiesPanel();
          // The cast gives null for a null panel as well as for one that is not a trophies view;
          // both cases end in the branch that initializes directly.
          auto* view = dynamic_cast<TrophiesView*>(panel);
          if (trophies.trophies == 0) {
            Initialize(internetAvailable);
          } else if (!panel || !view) {
            // Without the panel whose hide would bring the platform up, it comes up now.
            engine::Log::error("The layout has no trophies panel; initializing without showing the trophies");
            Initialize(internetAvailable);
          } else {
            // The view gets its count before it is shown. Initialize is not called in this branch,
            // because the start-up waits for the panel to be hidden; calling it here would start
            // the platform behind the open panel.
            view->readTrophies(trophies);
            panel->Show(0);
          }
        }
        // Reached after every outcome above, a failed request included, so the online slots are
        // refreshed whether or not there were trophies.
        if (OnlineRecommendationsView* slots = onlineSlots())
          slots->UploadRecommendations();
        else
          engine::Log::error("The layout has no online recommendation slots to refresh");
      });
}

void VumApp::ShowTrophies() {
  if (PanelBase* panel = trophiesPanel())
    panel->Show(0);
  else
    engine::Log::error("The layout has no trophies panel");
}

bool VumApp::isShowingTrophies() {
  PanelBase* panel = trophiesPanel();
  return panel && panel->object().activeSelf();
}

}  // namespace Qerto::Framework::Managers
