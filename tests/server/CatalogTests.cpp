/*
 * Runs a real server against seeded data files and checks what its catalog replies, its picture
 * site and its version check hand out. Most tests send a typed request through the fixture and
 * judge the decoded record, while the picture tests also fetch over plain HTTP from the site's
 * port. Tests that change a catalog file or a setting do so first, then restart the server and ask
 * again. The macro has to be defined before httplib.h is included, because it switches on the
 * library's TLS classes.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <sstream>

#include "engine/device/ImageDecode.h"
#include "engine/json/Json.h"
#include "server/CommandLine.h"
#include "server/SitePictures.h"
#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPictures.h"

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
  // The file is rewritten before the restart, so everything below is answered by a server that
  // started with the edited catalog.
  auto file = config_.catalogFolder() / "questions.json";
  auto list = engine::json::Value::parse(vum::server::readTextFile(file));
  // The file's list counts from 0 and a registration names its question from 1: entry [1] is
  // question "2", refused below with 304, while question "3" is still accepted with 300.
  list[1]["status"] = "0";
  vum::server::writeTextFile(file, list.dump());
  restartServer();
  // A hidden question stays in the reply with status "0" instead of being left out, so the
  // positions of the questions after it do not shift.
  EXPECT_EQ((*reply<Types::SecurityCuestionData>(Endpoints::GetSecurityQuestions()).cat_question)[1]->status, "0");
  EXPECT_EQ(reply<Types::UserRegistrationData>(Endpoints::UserRegistration("q", "p", "p", "2", "a", "1", "7", true)).s,
            304);
  // The same user name can be used again because the refused registration left no account behind;
  // a taken name would not give 300.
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
  // Game 3 is itself one of the four android entries, so three remain. The calls with 99 match no
  // entry and get the full list.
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
  // A system without recommendations gets a list that is present but empty; the size is read
  // without a check for an absent list.
  EXPECT_EQ(reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("web", 99)).list_recom->size(), 0u);

  // Built by hand to leave out the game's number, which the Recommendations helper takes as an
  // argument.
  auto missing =
      reply<Types::RecommendationsOnlineData>({Endpoints::Method::POST, "/game/recomendations", {{"so", "ios"}}});
  EXPECT_EQ(missing.s, 701);
  EXPECT_EQ(missing.m, "ERROR_INCOMPLETE_URL");
}

// The seeded catalog's pictures come from the server's own site, at the address of the host the
// client asked for and the site's actual port; addresses given in full are handed out as they are.
TEST_P(ServerCatalogs, SeededPicturesAreFetchedFromTheSite) {
  const std::string site = "http://localhost:" + std::to_string(server_->probePort());
  httplib::Client web("localhost", server_->probePort());
  auto fetchPicture = [&](const std::optional<std::string>& address) {
    ASSERT_TRUE(address);
    ASSERT_TRUE(address->starts_with(site + "/images/")) << *address;
    auto r = web.Get(address->substr(site.size()));
    ASSERT_TRUE(r) << *address;
    EXPECT_EQ(r->status, 200) << *address;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png") << *address;
    // Status and content type would also fit a damaged file; decoding shows that the body is a
    // picture of the seeded width.
    auto picture =
        engine::device::decodeImage(std::span(reinterpret_cast<const uint8_t*>(r->body.data()), r->body.size()));
    ASSERT_TRUE(picture) << *address;
    EXPECT_EQ(picture->width, vum::server::DEFAULT_PICTURE_SIZE);
  };
  // Counts entries, not pictures: 3 systems with 4 entries each give 12, and each entry has three
  // addresses to fetch.
  std::size_t fetched = 0;
  for (const char* so : {"android", "ios", "windows"}) {
    auto list = reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations(so, 99)).list_recom;
    ASSERT_TRUE(list && list->size() == 4) << so;
    for (const auto& r : *list) {
      fetchPicture(r->imagename);
      fetchPicture(r->icon);
      fetchPicture(r->mobile_icon);
      ++fetched;
    }
  }
  EXPECT_EQ(fetched, 12u);
  auto app = reply<Types::AppData>(Endpoints::GetAppInfo("4"));
  fetchPicture(app.imagename);
  fetchPicture(app.icon);

  auto file = config_.catalogFolder() / "recommendations.json";
  auto catalog = engine::json::Value::parse(vum::server::readTextFile(file));
  catalog["ios"][0]["imagename"] = "https://pictures.example/a.png";
  // A {site} in the middle of a value is ordinary text and comes back unchanged. Entry [2] is not
  // edited, so it shows that the other addresses still get the site's prefix.
  catalog["ios"][1]["imagename"] = "/images/{site}.png";
  vum::server::writeTextFile(file, catalog.dump());
  restartServer();
  auto ios = *reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("ios", 99)).list_recom;
  EXPECT_EQ(ios[0]->imagename, "https://pictures.example/a.png");
  EXPECT_EQ(ios[1]->imagename, "/images/{site}.png");
  // The port is read again because the restarted server may listen on another one than `site` was
  // built with.
  EXPECT_EQ(ios[2]->imagename, "http://localhost:" + std::to_string(server_->probePort()) + "/images/4.png");

  // Behind a load balancer the addresses name the balancer's site port.
  config_.sitePort = 9080;
  restartServer();
  ios = *reply<Types::RecommendationsOnlineData>(Endpoints::Recommendations("ios", 99)).list_recom;
  // Only the text is compared; nothing is fetched from port 9080.
  EXPECT_EQ(ios[2]->imagename, "http://localhost:9080/images/4.png");
}

// The site serves pictures of its pictures folder by plain file name only.
TEST_P(ServerCatalogs, SitePicturesOnlyByPlainFileName) {
  auto jpeg = testing_support::jpegBytes(3, 2, {10, 20, 30, 255});
  vum::server::writeTextFile(config_.picturesFolder() / "photo.JPG", std::string(jpeg.begin(), jpeg.end()));
  vum::server::writeTextFile(config_.picturesFolder() / "notes.txt", "not a picture");
  // This file, the folders and the copies below really exist under the names requested later, so
  // their 404 comes from the rule on names and not from a missing file.
  vum::server::writeTextFile(config_.picturesFolder() / ".hidden.png",
                             vum::server::readTextFile(config_.picturesFolder() / "2.png"));
  std::filesystem::create_directories(config_.picturesFolder() / "inner.png");
  std::filesystem::create_directories(config_.picturesFolder() / "sub");
  vum::server::writeTextFile(config_.picturesFolder() / "sub" / "1.png",
                             vum::server::readTextFile(config_.picturesFolder() / "2.png"));
  vum::server::writeTextFile(config_.dataFolder / "outside.png",
                             vum::server::readTextFile(config_.picturesFolder() / "2.png"));
  httplib::Client web("127.0.0.1", server_->probePort());

  auto photo = web.Get("/images/photo.JPG");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->status, 200);
  EXPECT_EQ(photo->get_header_value("Content-Type"), "image/jpeg");
  // Compared inside EXPECT_TRUE so that a failure does not print the binary contents, as EXPECT_EQ
  // would.
  EXPECT_TRUE(photo->body == std::string(jpeg.begin(), jpeg.end())) << "the file's bytes";

  // Percent-encoded, %2F is a slash, %5C a backslash, %2E a dot, %20 a blank and %00 a NUL. Once
  // decoded, "2.png%00.txt" would name the existing 2.png if the name were cut at the NUL.
  for (const char* path :
       {"/images/99.png", "/images/notes.txt", "/images/.hidden.png", "/images/inner.png", "/images/",
        "/images/sub/1.png", "/images/sub%2F1.png", "/images/../outside.png", "/images/..%2Foutside.png",
        "/images/%2E%2E%2Foutside.png", "/images/..%2Fserver.key", "/images/..%5Coutside.png", "/images/2.png%00.txt",
        "/images/2%20.png", "/outside.png", "/images"}) {
    auto r = web.Get(path);
    // An empty result means that no response arrived at all, which must not pass for a refusal.
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    // A missing picture and a refused name get the same bare reply.
    EXPECT_TRUE(r->body.empty()) << path;
  }
}

// The site's address as a client reaches it, from the Host header of its request.
TEST(ServerSiteAddress, HostOfTheRequestWithTheSitePort) {
  struct Case {
    const char* host;
    const char* bind;
    const char* site;
  } cases[] = {
      {"localhost:8443", "127.0.0.1", "http://localhost:8080"},
      {"192.168.1.20", "0.0.0.0", "http://192.168.1.20:8080"},
      {"[::1]:8443", "::1", "http://[::1]:8080"},
      {"", "127.0.0.1", "http://127.0.0.1:8080"},
      {"", "0.0.0.0", "http://127.0.0.1:8080"},
      {"", "::1", "http://[::1]:8080"},
      {"evil.example/x?", "127.0.0.1", "http://127.0.0.1:8080"},
      {"user@evil.example", "127.0.0.1", "http://127.0.0.1:8080"},
      {"localhost:84x3", "127.0.0.1", "http://127.0.0.1:8080"},
      {"[::1", "127.0.0.1", "http://127.0.0.1:8080"},
      {"[::1]x", "127.0.0.1", "http://127.0.0.1:8080"},
  };
  for (const auto& c : cases) EXPECT_EQ(vum::server::siteAddress(c.host, c.bind, 8080), c.site) << c.host;
}

TEST_P(ServerCatalogs, VersionCheckAgainstTheConfiguredLatestVersions) {
  // Runs the set-version command inside the test process on the server's own data and returns its
  // exit code. The server is not restarted afterwards, so it has to notice the new versions while
  // running.
  auto set = [&](const char* so, const char* version, const char* link) {
    std::istringstream in;
    std::ostringstream out, err;
    std::vector<std::string> args{
        "set-version", "--data", folder_.path().string(), "--game", "7", "--so", so, "--version", version,
        "--link",      link};
    // The data folder alone does not lead to the PostgreSQL database, so the command is given the
    // connection the server uses.
    if (config_.storage == "postgresql")
      args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
    return vum::server::runCommandLine(args, in, out, err);
  };
  auto noNews = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, "3.1"));
  EXPECT_EQ(noNews.m, "No hay version nueva");
  EXPECT_FALSE(noNews.version.has_value());

  ASSERT_EQ(set("android", "3.10", "https://store.example/android/7"), 0);
  ASSERT_EQ(set("ios", "3.2", "https://store.example/ios/7"), 0);
  // A system outside the known ones is refused with a non-zero exit code.
  EXPECT_NE(set("web", "1", "x"), 0);

  // Parts are compared as numbers: 3.10 is newer than 3.9, although it sorts before it as text.
  auto news = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, "3.9"));
  EXPECT_EQ(news.m, "NEW_VERSION_AVAILABLE");
  ASSERT_TRUE(news.version && news.version->size() == 1);
  const auto& entry = *(*news.version)[0];
  EXPECT_EQ(entry.googleplay, "https://store.example/android/7");
  EXPECT_EQ(entry.android_version, "3.10");
  // The entry carries the links of every system configured for the game, not just the asking one;
  // windows was never set and stays absent.
  EXPECT_EQ(entry.appstore, "https://store.example/ios/7");
  EXPECT_FALSE(entry.windows_store.has_value());

  // 3.10.0 counts as equal to 3.10, and an installed version newer than the configured one is no
  // news either.
  for (const char* current : {"3.10", "3.10.0", "4.0"}) {
    auto r = reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, current));
    EXPECT_EQ(r.m, "No hay version nueva") << current;
    EXPECT_FALSE(r.version.has_value()) << current;
  }
  EXPECT_EQ(reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("windows", 7, "1.0")).m,
            "No hay version nueva");
  // Versions belong to one game: the ios version set for game 7 does not reach game 8.
  EXPECT_EQ(reply<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("ios", 8, "1.0")).m, "No hay version nueva");
}

// Each TEST_P above runs once per storage backend; the site address test is a plain TEST and runs
// once.
INSTANTIATE_TEST_SUITE_P(Storage, ServerCatalogs, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
