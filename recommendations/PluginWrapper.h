#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/device/JavaBridge.h"
#include "platform/VumAppViews.h"

// The offline recommendation slots: the maker's other apps installed on the device, found once
// through the package manager (over the Java bridge), shown in a random arrangement and launched
// when their slot is tapped. Sits on the object of GameRecommendationsReceived.
class PluginWrapper : public engine::Component, public Qerto::Framework::Managers::OfflineRecommendationsView {
 public:
  // The maker's Android plug-in class: it tells system apps and gives the apps' icons.
  static constexpr const char* PLUGIN_CLASS = "mx.qerto.vumapp.gamesicons.VumAppAndroidPlugin";

  // One slot; the image on the button's object shows the app's icon.
  struct Game {
    engine::Ref<engine::SceneObject> go;
    engine::Ref<engine::canvas::Text> name;
    engine::Ref<engine::canvas::Button> button;
  };

  // One app found by the scan.
  struct AppData {
    std::string gameName;
    std::string paqName;
    std::shared_ptr<const engine::canvas::Texture> icon;
    AppData(std::string gameName, std::string paqName, std::shared_ptr<const engine::canvas::Texture> icon)
        : gameName(std::move(gameName)), paqName(std::move(paqName)), icon(std::move(icon)) {}
  };

  std::vector<Game> game;
  // The slot used when exactly one app was found.
  Game onlyOne;
  // Per slot, the package its tap launches.
  std::vector<std::string> downloadLink;
  // In the order the package manager listed them.
  std::vector<AppData> appData;
  bool dataCollected = false;
  bool recommendationsAvailable = false;

  // Scans the device's installed apps, then fills the slots. Runs to completion.
  void GetRecommendationsOffline() override;
  // Fills the slots from the apps found, in a new random arrangement.
  void LoadRecommendationsOffline() override;
  // Launches the app of slot i.
  void ShowApps(int i);
  bool DataCollected() const override { return dataCollected; }
  bool AvailableRecommendationsOffline() const override { return recommendationsAvailable; }
  void RecommendationsNotAvailable() { recommendationsAvailable = false; }

 protected:
  void onCreate() override;

 private:
  void ensureLinks();
  void scanOne(engine::device::JavaObject& list, int index, engine::device::JavaObject& packageManager,
               engine::device::JavaClass& plugin, const std::string& ownPackage);
  void fill(Game& slot, const AppData& app, int index);
  void error(const std::string& text) const;

  std::mt19937 random_{std::random_device{}()};
};
