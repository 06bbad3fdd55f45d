#include <set>

#include "engine/net/HttpClient.h"
#include "recommendations/RecommendationsTest.h"
#include "tests/recommendations/RecommendationsFixture.h"

namespace {

using namespace recommendations_testing;

class InstalledApps : public RecommendationsWorld {
 protected:
  InstalledApps() {
    AndroidEmulation::setOwnPackage("mx.qerto.vumplay");
    install("0-self", "Vum Play", "mx.qerto.vumplay");
    install("1-other", "Photos", "com.example.photos");
  }
  // Every offline slot visible, as after an earlier fill.
  void showAllSlots() {
    for (auto& slot : offline->game) slot.go->setActive(true);
    offline->onlyOne.go->setActive(true);
  }
  std::vector<std::string> visibleNames() const {
    std::vector<std::string> names;
    for (auto& slot : offline->game)
      if (active(slot.go)) names.push_back(slot.name->text);
    return names;
  }
  std::vector<std::string> foundPackages() const {
    std::vector<std::string> packages;
    for (auto& a : offline->appData) packages.push_back(a.paqName);
    return packages;
  }
  static const engine::canvas::Image& iconOf(const PluginWrapper::Game& slot) {
    return *slot.button->object().getComponent<engine::canvas::Image>();
  }
};

TEST_F(InstalledApps, NoOtherAppOfTheMakerOffersNothing) {
  showAllSlots();
  offline->GetRecommendationsOffline();
  EXPECT_TRUE(offline->DataCollected());
  EXPECT_TRUE(offline->appData.empty());
  EXPECT_FALSE(offline->AvailableRecommendationsOffline());
  EXPECT_TRUE(visibleNames().empty());
  EXPECT_FALSE(active(offline->onlyOne.go));
}

TEST_F(InstalledApps, TheScanKeepsOnlyTheMakersOtherAppsAndSkipsFailingRecords) {
  install("2-system", "Vum Service", "mx.qerto.service", true);
  install("3-piano", "Vum Piano", "mx.qerto.vumpiano");
  install("4-fan", "Fan Edition", "org.fans.mx.qerto.edition");
  writeApp("5-broken.json", "{ \"package\": ");
  writeApp("6-lost.json", R"({"label": "Lost", "package": "mx.qerto.lost", "icon": "nowhere.png"})");
  writeApp("7-garbled.json", R"({"label": "Garbled", "package": "mx.qerto.garbled", "icon": "garbled.png"})");
  std::ofstream(apps / "garbled.png") << "\x89PNG\r\n\x1a\n but nothing after";
  install("8-drums", "Vum Drums", "mx.qerto.vumdrums");

  offline->GetRecommendationsOffline();
  EXPECT_EQ(foundPackages(),
            (std::vector<std::string>{"mx.qerto.vumpiano", "org.fans.mx.qerto.edition", "mx.qerto.vumdrums"}))
      << "in the package manager's order; the own package and system apps never";
  EXPECT_EQ(offline->appData[0].gameName, "Vum Piano");
  ASSERT_TRUE(offline->appData[0].icon);
  EXPECT_EQ(offline->appData[0].icon->width, 4);
  EXPECT_EQ(offline->appData[0].icon->rgba[0], 10);
  auto errors = log().texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u) << "one error line for each record that failed";
  EXPECT_NE(errors[0].find("PluginWrapper (UI/Recommendations)"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("nowhere.png"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("cannot be decoded"), std::string::npos) << errors[2];
}

TEST_F(InstalledApps, ExactlyOneAppShowsOnlyTheSingleSlotAndItsTapLaunchesIt) {
  install("2-piano", "Vum Piano", "mx.qerto.vumpiano");
  showAllSlots();
  offline->GetRecommendationsOffline();
  EXPECT_TRUE(offline->recommendationsAvailable);
  EXPECT_TRUE(visibleNames().empty());
  ASSERT_TRUE(active(offline->onlyOne.go));
  EXPECT_EQ(offline->onlyOne.name->text, "Vum Piano");
  EXPECT_EQ(iconOf(offline->onlyOne).texture, offline->appData[0].icon);

  offline->onlyOne.button->onClick();
  ASSERT_EQ(AndroidEmulation::launches().size(), 1u);
  EXPECT_EQ(AndroidEmulation::launches()[0].packageName, "mx.qerto.vumpiano");
  EXPECT_EQ(AndroidEmulation::launches()[0].command, (std::vector<std::string>{"run-mx.qerto.vumpiano"}));
}

TEST_F(InstalledApps, TwoAppsInTwoSlotsComeInRandomOrderNeverTwice) {
  install("2-piano", "Vum Piano", "mx.qerto.vumpiano");
  install("3-drums", "Vum Drums", "mx.qerto.vumdrums");
  offline->game.resize(2);
  offline->GetRecommendationsOffline();
  std::set<std::vector<std::string>> orders;
  for (int fill = 0; fill < 60; ++fill) {
    offline->LoadRecommendationsOffline();
    auto names = visibleNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    orders.insert(names);
  }
  EXPECT_EQ(orders.size(), 2u) << "both arrangements turn up";
  EXPECT_FALSE(active(offline->onlyOne.go));

  // After many fills a tap launches its own slot's app, once.
  const std::string shown = offline->game[1].name->text;
  offline->game[1].button->onClick();
  ASSERT_EQ(AndroidEmulation::launches().size(), 1u);
  EXPECT_EQ(AndroidEmulation::launches()[0].packageName,
            shown == "Vum Piano" ? "mx.qerto.vumpiano" : "mx.qerto.vumdrums");
}

TEST_F(InstalledApps, FewerAppsThanSlotsFillAsManySlotsAsThereAreApps) {
  install("2-piano", "Vum Piano", "mx.qerto.vumpiano");
  install("3-drums", "Vum Drums", "mx.qerto.vumdrums");
  showAllSlots();
  offline->GetRecommendationsOffline();
  for (int fill = 0; fill < 20; ++fill) {
    offline->LoadRecommendationsOffline();
    auto names = visibleNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    EXPECT_FALSE(active(offline->game[2].go));
  }
  offline->game[2].button->onClick();
  EXPECT_TRUE(AndroidEmulation::launches().empty()) << "a hidden slot has nothing to launch";
}

TEST_F(InstalledApps, AnAppWithoutALaunchIntentIsReportedAndNothingStarts) {
  writeApp("2-nolaunch.json", R"({"label": "Vum Quiet", "package": "mx.qerto.quiet", "icon": "0-self.png"})");
  offline->GetRecommendationsOffline();
  ASSERT_TRUE(active(offline->onlyOne.go));
  offline->ShowApps(0);
  EXPECT_TRUE(AndroidEmulation::launches().empty());
  auto errors = log().texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("Error: ", 0), 0u);
  EXPECT_EQ(errors[1], "Error open the app");

  log().clear();
  app->debug = false;
  offline->ShowApps(0);
  EXPECT_TRUE(log().texts(engine::LogLevel::Error).empty()) << "reported only while debugging";
}

TEST_F(InstalledApps, OfferingFallsBackToTheInstalledAppsAndTheTestComponentSaysSo) {
  install("2-piano", "Vum Piano", "mx.qerto.vumpiano");
  auto& tester = world().create("Tester").addComponent<::RecommendationsTest>();
  tester.estaActivo = &world().create("Active").addComponent<engine::canvas::Text>();
  tester.hayRecomendaciones = &world().create("Available").addComponent<engine::canvas::Text>();

  tester.Recommendations();
  EXPECT_EQ(tester.hayRecomendaciones->text, "Si hay recomendaciones");
  EXPECT_TRUE(active(offline->onlyOne.go));
  tester.ShowRecommendatios();
  runFastFor(0.6);
  tester.IsActive();
  EXPECT_EQ(tester.estaActivo->text, "Esta Activo el panel");

  panel->Close();
  runFastFor(0.6);
  tester.IsActive();
  EXPECT_EQ(tester.estaActivo->text, "No esta activo el panel");

  std::filesystem::remove(apps / "2-piano.json");
  offline->appData.clear();
  tester.Recommendations();
  EXPECT_EQ(tester.hayRecomendaciones->text, "No hay recomendaciones");
  EXPECT_TRUE(runUntil([&] { return !api.requestsTo("/wsmobile/v1/game/recomendations").empty(); }))
      << "with nothing to offer, a new set is asked for";
  runUntil([&] { return engine::net::HttpClient::runningCount() == 0; });
}

}  // namespace
