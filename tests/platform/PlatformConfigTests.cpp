/*
 * Checks how platform settings are read from a JSON file, changed by overrides, checked and put to
 * use. Most tests start from one valid configuration and alter a single value, so that a reported
 * problem can be traced to that change. Reading throws ConfigError for a file it cannot use,
 * problems() returns messages without throwing, and validate() and load() turn a bad configuration
 * into a ConfigError. Two tests touch process-wide state: the resource root, and the current
 * settings with the HTTP layer's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

using Qerto::Framework::Managers::ConfigError;
using Qerto::Framework::Managers::EUrlType;
using Qerto::Framework::Managers::PlatformConfig;

namespace {

// Has the one accepted form, 40 lowercase hexadecimal characters; the bad tokens further down are
// made from it or differ from it in a detail.
constexpr const char* CONFIG_TOKEN = "0123456789abcdef0123456789abcdef01234567";

class PlatformConfigTest : public testing_support::WorldTest {
 protected:
  // A configuration with no problems. URLType keeps its default, which counts as a development
  // kind: clearing developmentURL alone is reported as a problem.
  PlatformConfig valid() const {
    PlatformConfig c;
    c.developmentURL = "https://localhost:8443/wsmobile/v1";
    c.productionURL = "https://platform.example/wsmobile/v1";
    c.siteURL = "http://localhost:8080";
    c.appToken = CONFIG_TOKEN;
    return c;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is read back.
  void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  testing_support::TempFolder folder;
};

TEST_F(PlatformConfigTest, FileGivesEverySettingAndResolvesTheCaFileBesideIt) {
  // The file has to exist, because problems() reports a CA file that is missing.
  writeFile(folder / "ca.pem", "pem");
  // Leaves out maxReplyBytes and adds the unknown "colour", to show that a missing setting keeps
  // its default and an unknown one only logs a warning.
  writeFile(folder / "platform.json", R"({
    "URLType": "DevelopmentHTTPS",
    "developmentURL": "https://localhost:8443/wsmobile/v1",
    "productionURL": "https://platform.example/wsmobile/v1",
    "siteURL": "http://localhost:8080",
    "appToken": "0123456789abcdef0123456789abcdef01234567",
    "gameID": 31,
    "debug": true,
    "caFile": "ca.pem",
    "maxProbeBytes": 4096,
    "colour": "blue"
  })");
  auto c = PlatformConfig::fromFile(folder / "platform.json");
  EXPECT_EQ(c.URLType, EUrlType::DevelopmentHTTPS);
  EXPECT_EQ(c.developmentURL, "https://localhost:8443/wsmobile/v1");
  EXPECT_EQ(c.productionURL, "https://platform.example/wsmobile/v1");
  EXPECT_EQ(c.siteURL, "http://localhost:8080");
  EXPECT_EQ(c.appToken, CONFIG_TOKEN);
  EXPECT_EQ(c.gameID, 31);
  EXPECT_TRUE(c.debug);
  EXPECT_EQ(c.caFile, (folder / "ca.pem").string());
  EXPECT_EQ(c.maxProbeBytes, 4096);
  EXPECT_EQ(c.maxReplyBytes, PlatformConfig{}.maxReplyBytes);
  EXPECT_TRUE(c.problems().empty());
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "\"colour\""));
}

TEST_F(PlatformConfigTest, UnreadableFilesAreClearErrors) {
  // In turn: text that is not JSON, JSON that is not an object, a value of the wrong type, and a
  // URLType that names no known kind.
  for (const char* text : {"{not json", "[1]", R"({"gameID":"seven"})", R"({"URLType":"Staging"})"}) {
    SCOPED_TRACE(text);
    writeFile(folder / "bad.json", text);
    EXPECT_THROW(PlatformConfig::fromFile(folder / "bad.json"), ConfigError);
  }
  EXPECT_THROW(PlatformConfig::fromFile(folder / "missing.json"), ConfigError);
}

TEST_F(PlatformConfigTest, OverridesReplaceOnlyTheValuesTheyHold) {
  PlatformConfig c = valid();
  // Kept to compare the two server addresses, which the overrides leave unset and apply must
  // therefore not touch.
  const PlatformConfig before = c;
  PlatformConfig::Overrides o;
  o.URLType = EUrlType::Production;
  o.gameID = 12;
  o.debug = true;
  o.appToken = std::string(40, 'f');
  o.caFile = "/tmp/ca.pem";
  o.siteURL = "http://127.0.0.1:9";
  c.apply(o);
  EXPECT_EQ(c.URLType, EUrlType::Production);
  EXPECT_EQ(c.gameID, 12);
  EXPECT_TRUE(c.debug);
  EXPECT_EQ(c.appToken, std::string(40, 'f'));
  EXPECT_EQ(c.caFile, "/tmp/ca.pem");
  EXPECT_EQ(c.siteURL, "http://127.0.0.1:9");
  EXPECT_EQ(c.developmentURL, before.developmentURL);
  EXPECT_EQ(c.productionURL, before.productionURL);
}

TEST_F(PlatformConfigTest, AppTokenMustBeFortyLowercaseHexCharacters) {
  EXPECT_TRUE(valid().problems().empty());
  // Empty, 39 characters, 41 characters, uppercase digits, and a last character outside a to f.
  // The last two have the right length, so only the check of the characters can refuse them.
  for (const std::string& token :
       {std::string(""), std::string(CONFIG_TOKEN).substr(1), std::string(CONFIG_TOKEN) + "0",
        std::string("0123456789ABCDEF0123456789abcdef01234567"),
        std::string("0123456789abcdef0123456789abcdef0123456g")}) {
    SCOPED_TRACE(token);
    PlatformConfig c = valid();
    c.appToken = token;
    auto problems = c.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("40 lowercase hexadecimal characters"), std::string::npos) << problems[0];
    // The message never shows the secret itself.
    if (!token.empty()) {
      // The empty token is left out because searching for an empty string succeeds at position 0,
      // which would fail this check.
      EXPECT_EQ(problems[0].find(token), std::string::npos) << problems[0];
    }
    // Caught by hand, since EXPECT_THROW would check the type of the exception but not its
    // message.
    try {
      c.validate();
      ADD_FAILURE() << "validate accepted the token";
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find("app token"), std::string::npos);
    }
  }
}

TEST_F(PlatformConfigTest, AddressesMustHaveTheirForm) {
  struct Case {
    const char* name;
    std::function<void(PlatformConfig&)> change;
    const char* mentions;
  };
  // The address without the API path is the production one while a development kind is chosen, so
  // an address that is filled in is checked even when it is not in use.
  const std::vector<Case> cases{
      {"plain HTTP server", [](PlatformConfig& c) { c.developmentURL = "http://localhost:8443/wsmobile/v1"; },
       "development"},
      {"server without the API path", [](PlatformConfig& c) { c.productionURL = "https://platform.example"; },
       "production"},
      {"no server address for the chosen kind", [](PlatformConfig& c) { c.developmentURL.clear(); }, "development"},
      {"site root with a path", [](PlatformConfig& c) { c.siteURL = "http://localhost:8080/home"; }, "web site"},
      {"site root over HTTPS", [](PlatformConfig& c) { c.siteURL = "https://localhost"; }, "web site"},
      {"missing CA file", [](PlatformConfig& c) { c.caFile = "/nonexistent/ca.pem"; }, "CA file"},
      {"reply cap of no bytes", [](PlatformConfig& c) { c.maxPictureBytes = 0; }, "maxPictureBytes"},
      {"negative reply cap", [](PlatformConfig& c) { c.maxReplyBytes = -1; }, "maxReplyBytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformConfig config = valid();
    c.change(config);
    auto problems = config.problems();
    // One change must give one message. It also guards the index below.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.mentions), std::string::npos) << problems[0];
  }
  // Only the chosen kind needs an address: with ProductionHTTPS an empty development address is no
  // problem.
  PlatformConfig productionOnly = valid();
  productionOnly.URLType = EUrlType::ProductionHTTPS;
  productionOnly.developmentURL.clear();
  EXPECT_TRUE(productionOnly.problems().empty());
}

TEST_F(PlatformConfigTest, StartReadsTheGivenFileThenTheOptionsAndChecksThem) {
  // The file has no app token, so it is only valid together with the override.
  writeFile(folder / "app.json", R"({"developmentURL":"https://localhost:8443/wsmobile/v1",)"
                                 R"("siteURL":"http://localhost:8080","gameID":4})");
  PlatformConfig::Overrides token;
  token.appToken = CONFIG_TOKEN;
  PlatformConfig c = PlatformConfig::load(folder / "app.json", token);
  EXPECT_EQ(c.gameID, 4);
  EXPECT_EQ(c.appToken, CONFIG_TOKEN);

  // The same file without the token is refused, which shows that the check runs on the file and
  // the overrides combined.
  EXPECT_THROW(PlatformConfig::load(folder / "app.json", {}), ConfigError);

  // With no path given, load looks under the resource root. The temporary folder holds only
  // app.json, so no settings are found there.
  engine::storage::Resources::setRoot(folder.path());
  EXPECT_THROW(PlatformConfig::load(std::nullopt, token), ConfigError);
  // The root is shared by the process and would otherwise keep pointing to a folder that is
  // deleted after this test.
  engine::storage::Resources::useDefaultRoot();
}

TEST_F(PlatformConfigTest, CurrentSettingsHandTheCaFileToTheHttpLayer) {
  PlatformConfig c = valid();
  c.caFile = "/etc/vumplay/local-ca.pem";
  // Besides storing the settings, this passes the CA path on to the HTTP client, which holds
  // settings of its own.
  PlatformConfig::setCurrent(c);
  EXPECT_EQ(PlatformConfig::current().appToken, CONFIG_TOKEN);
  EXPECT_EQ(engine::net::HttpClient::settings().caFile, "/etc/vumplay/local-ca.pem");
}

}  // namespace
