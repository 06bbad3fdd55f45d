#pragma once

#include <string>

#include "engine/core/World.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"

namespace testing_support {

// The app token of the client's test configurations.
inline constexpr const char* TEST_APP_TOKEN = "0123456789abcdef0123456789abcdef01234567";
inline constexpr int TEST_GAME_ID = 7;

// The client's configuration in the feature tests: the API under apiOrigin (development and
// production alike), the public site probed by the connectivity check, the test token and game,
// debug on.
inline Qerto::Framework::Managers::PlatformConfig testPlatformConfig(const std::string& apiOrigin,
                                                                     const std::string& siteURL) {
  Qerto::Framework::Managers::PlatformConfig config;
  config.developmentURL = apiOrigin + "/wsmobile/v1";
  config.productionURL = config.developmentURL;
  config.siteURL = siteURL;
  config.appToken = TEST_APP_TOKEN;
  config.gameID = TEST_GAME_ID;
  config.debug = true;
  return config;
}

// The platform manager as the feature tests meet it: on an object of its own, hosting the
// requests without running a start-up of its own (the tests call its operations).
inline Qerto::Framework::Managers::VumApp& addPlatformManager(engine::World& world) {
  auto& app = world.create("Platform").addComponent<Qerto::Framework::Managers::VumApp>();
  app.setEnabled(false);
  app.gameID = TEST_GAME_ID;
  app.debug = true;
  return app;
}

}  // namespace testing_support
