#include <sstream>

#include "engine/json/Json.h"
#include "server/CommandLine.h"
#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerCatalogs = ServerTest;

TEST_P(ServerCatalogs, QuestionsTermsAndPrivacyComeFromTheDataFiles) {
  auto questions = reply<Types::SecurityCuestionData>(Endpoints::GetSecurityQuestions());
  EXPECT_EQ(questions.s, 400);
  ASSERT_TRUE(questions.cat_question);
  ASSERT_EQ(questions.cat_question->size(), 4u);
  EXPECT_EQ((*questions.cat_question)[2]->question, "How would you name your pet?");
  EXPECT_EQ((*questions.cat_question)[2]->status, "1");

  auto terms = reply<Types::TermsData>(Endpoints::GetTerms());
  EXPECT_EQ(terms.s, 400);
  EXPECT_TRUE(terms.terms && terms.terms_en && terms.terms_fr);
  auto privacy = reply<Types::PrivacyData>(Endpoints::GetPrivacyPolicy());
  EXPECT_EQ(privacy.s, 400);
  EXPECT_TRUE(privacy.privacy && privacy.privacy_en && privacy.privacy_fr);
}

TEST_P(ServerCatalogs, AQuestionHiddenInTheCatalogCannotBeChosen) {
  auto file = config_.catalogFolder() / "questions.json";
  auto list = engine::json::Value::parse(vum::server::readTextFile(file));
  list[1]["status"] = "0";
  vum::server::writeTextFile(file, list.dump());
  restartServer();
  EXPECT_EQ((*reply<Types::SecurityCuestionData>(Endpoints::GetSecurityQuestions()).cat_question)[1]->status, "0");
  EXPECT_EQ(reply<Types::UserRegistrationData>(Endpoints::UserRegistration("q", "p", "p", "2", "a", "1", "7", true)).s,
            304);
  EXPECT_EQ(reply<Types::UserRegistrationData>(Endpoints::UserRegistration("q", "p", "p", "3", "a", "1", "7", true)).s,
            300);
}

TEST_P(ServerCatalogs, AppInformationByIdentifier) {
  auto app = reply<Types::AppData>(Endpoints::GetAppInfo("3"));
  EXPECT_EQ(app.id, "3");
  EXPECT_EQ(app.title, "Vum Números");
  EXPECT_TRUE(app.googleplay.has_value());
  EXPECT_EQ(get("/appinfo/77/summary").status, 404);
  EXPECT_EQ(get("/appinfo//summary").status, 404);
}

TEST_P(ServerCatalogs, RecommendationsPerSystemWithoutTheAskingGame) {
  auto android = reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("android", 3));
  EXPECT_EQ(android.s, 700);
  ASSERT_TRUE(android.list_recom);
  EXPECT_EQ(android.list_recom->size(), 3u);
  for (const auto& r : *android.list_recom) {
    EXPECT_NE(r->id, "3");
    EXPECT_NE(r->link_descarga->find("/android/"), std::string::npos);
    EXPECT_TRUE(r->title && r->imagename);
  }
  auto ios = reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("ios", 99));
  EXPECT_EQ(ios.list_recom->size(), 4u);
  EXPECT_NE((*ios.list_recom)[0]->link_descarga->find("/ios/"), std::string::npos);
  EXPECT_EQ(reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("web", 99)).list_recom->size(), 0u);

  auto missing =
      reply<Types::RecommendationsOnlineData>({Endpoints::Method::POST, "/game/recomendations", {{"so", "ios"}}});
  EXPECT_EQ(missing.s, 701);
  EXPECT_EQ(missing.m, "ERROR_INCOMPLETE_URL");
}

TEST_P(ServerCatalogs, VersionCheckAgainstTheConfiguredLatestVersions) {
  auto set = [&](const char* so, const char* version, const char* link) {
    std::istringstream in;
    std::ostringstream out, err;
    std::vector<std::string> args{
        "set-version", "--data", folder_.path().string(), "--game", "7", "--so", so, "--version", version,
        "--link",      link};
    if (config_.storage == "postgresql")
      args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
    return vum::server::runCommandLine(args, in, out, err);
  };
  auto noNews = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, "3.1"));
  EXPECT_EQ(noNews.m, "No hay version nueva");
  EXPECT_FALSE(noNews.version.has_value());

  ASSERT_EQ(set("android", "3.10", "https://store.example/android/7"), 0);
  ASSERT_EQ(set("ios", "3.2", "https://store.example/ios/7"), 0);
  EXPECT_NE(set("web", "1", "x"), 0);

  auto news = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, "3.9"));
  EXPECT_EQ(news.m, "NEW_VERSION_AVAILABLE");
  ASSERT_TRUE(news.version && news.version->size() == 1);
  const auto& entry = *(*news.version)[0];
  EXPECT_EQ(entry.googleplay, "https://store.example/android/7");
  EXPECT_EQ(entry.android_version, "3.10");
  EXPECT_EQ(entry.appstore, "https://store.example/ios/7");
  EXPECT_FALSE(entry.windows_store.has_value());

  for (const char* current : {"3.10", "3.10.0", "4.0"}) {
    auto r = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, current));
    EXPECT_EQ(r.m, "No hay version nueva") << current;
    EXPECT_FALSE(r.version.has_value()) << current;
  }
  EXPECT_EQ(reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("windows", 7, "1.0")).m,
            "No hay version nueva");
  EXPECT_EQ(reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("ios", 8, "1.0")).m, "No hay version nueva");
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerCatalogs, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
