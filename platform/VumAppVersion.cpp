// The version check of the start-up: the server decides whether a newer version exists for this
// operating system; a newer one holds the start at the update prompt.
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "platform/VersionUpdatePanel.h"
#include "platform/VumApp.h"
#include "platform/VumEndpoints.h"
#include "platform/VumRequestFlow.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::Managers {

using Qerto::Framework::UI::VumAppUI;

void VumApp::CheckVersionInternetConnectionFailedDelegate() {
  if (debug) DebugLine("No Internet available, skipping check Version");
  StartUpdated();
}

void VumApp::CheckVersionInternetConnectionOKDelegate() {
  if (debug) DebugLine("Internet available, checking version request");
  if (VumApp* app = Instance())
    app->GameVersionUpdate(SimpleDelegate<GameVersionUpdateData>(app, &VumApp::DownloadVersionDelegate));
}

void VumApp::GameVersionUpdate(SimpleDelegate<GameVersionUpdateData> callback) {
  startTask(GameVersionUpdateTask(OperativeSystem(), gameID, std::move(callback)));
}

// A coroutine keeps its parameters across its suspensions: they are copies, never references.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
engine::Task VumApp::GameVersionUpdateTask(std::string so, int gameId, SimpleDelegate<GameVersionUpdateData> callback) {
  const std::string version = engine::device::Device::buildVersion();
  if (debug)
    engine::Log::info("Sending: ----> OS: " + so + ", GameID: " + std::to_string(gameId) + ", version: " + version);
  SetAccessIcon(true);
  return VumRequestFlow::Run<GameVersionUpdateData>(
      VumEndpoints::ValidateVersion(so, gameId, version), VumRequestFlow::FAILED_IS_NONE,
      [this, callback = std::move(callback)](const VumRequestFlow::Reply<GameVersionUpdateData>& reply) {
        if (reply.failed) {
          if (debug) engine::Log::info("Error request version update");
        } else {
          if (debug) engine::Log::info("Request version received: " + reply.text);
          if (reply.readError && debug) engine::Log::info("Error deserializing data");
        }
        SetAccessIcon(false);
        if (callback) callback(reply.record.value_or(GameVersionUpdateData{}));
      });
}

namespace {

// The store link of the first entry for this operating system; empty when there is none.
std::string storeLinkFor(const std::string& os, const VumApp::VersionData& v) {
  if (os == "android") return v.googleplay.value_or("");
  if (os == "ios") return v.appstore.value_or("");
  if (os == "windows") return v.windows_store.value_or("");
  return "";
}

}  // namespace

void VumApp::DownloadVersionDelegate(GameVersionUpdateData loadedData) {
  if (loadedData.m && *loadedData.m == "No hay version nueva" && debug) engine::Log::info("version updated");
  // A null first entry counts as no new version.
  if (!loadedData.version || loadedData.version->empty() || !loadedData.version->front()) {
    if (debug) engine::Log::info("Skipping check version, start login");
    StartUpdated();
    return;
  }
  if (debug) engine::Log::info("new version found");
  // Without a store link for this system the prompt's only button would lead nowhere.
  std::string link = storeLinkFor(OperativeSystem(), *loadedData.version->front());
  if (link.empty()) {
    engine::Log::warning("The newer version has no store link for " + OperativeSystem() +
                         "; going on without the update prompt");
    StartUpdated();
    return;
  }
  VumAppUI* ui = VumAppUI::Instance();
  if (!ui || !ui->versionUpdatePanel) {
    engine::Log::error("A newer version exists but the layout has no update prompt");
    return;
  }
  ui->versionUpdatePanel->Show(0.5f);
  ui->versionUpdatePanel->getLink(link);
}

}  // namespace Qerto::Framework::Managers
