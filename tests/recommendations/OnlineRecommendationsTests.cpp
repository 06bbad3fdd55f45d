/*
 * Runs the online recommendation slots, the offering panel and the app information lookup against
 * two local servers, one for the API and one for pictures. Data reaches the slots in two ways:
 * fetch() scripts a JSON reply and lets the app request it, while record() builds the parsed data
 * and hands it straight to the slots. Nothing arrives unless frames run, so a test scripts its
 * replies first, makes the call, then pumps frames until the server counters, the log or the frame
 * clock show that the work is done.
 */
#include <optional>

#include "tests/recommendations/RecommendationsFixture.h"

namespace {

using namespace recommendations_testing;
using engine::device::PlatformKind;

constexpr const char* RECOMMENDATIONS_PATH = "/wsmobile/v1/game/recomendations";

class OnlineRecommendations : public RecommendationsWorld {
 protected:
  // A reply listing apps "App 0" ... with links "store://app/N" and pictures "/pic/N.png".
  std::string reply(int apps) const { return R"({"s":700,"m":"ok","list_recom":[)" + entries(apps) + "]}"; }
  // The comma goes before each entry but the first, so the result can be embedded in a longer
  // list: entries(1) + ",null,null" is a list of three with one usable app. Zero apps give an
  // empty string.
  std::string entries(int apps) const {
    std::string list;
    for (int i = 0; i < apps; ++i) {
      if (i) list += ",";
      const std::string n = std::to_string(i);
      list += R"({"icon":"","id":")" + n + R"(","imagename":")" + picture("/pic/" + n + ".png") +
              R"(","link_descarga":"store://app/)" + n + R"(","mobile_icon":"","title":"App )" + n + R"("})";
    }
    return list;
  }
  // The width depends on the index, so a texture tells which entry it came from: picture 0 is 3
  // wide, picture 2 is 5 wide.
  void servePictures(int n) {
    for (int i = 0; i < n; ++i) servePicture("/pic/" + std::to_string(i) + ".png", 3 + i, 2);
  }
  // Asks the server and runs until the reply was handled and its pictures arrived.
  void fetch(const std::string& body, int pictures) {
    // The counters and the log start from nothing here. Leftovers of an earlier fetch would
    // otherwise satisfy the wait below before the new reply was handled.
    api.clearRequests();
    images.clearRequests();
    api.reply(RECOMMENDATIONS_PATH, {200, body});
    log().clear();
    app->GetGameRecommendationsOnline();
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(runUntil([&] {
      return log().contains("Request recommendations received") &&
             images.requestCount() >= static_cast<size_t>(pictures);
    }));
    // A counted picture request does not mean that its texture is in the slot yet, so some more
    // frames run.
    runFor(0.3);
  }
  // Measures frame time, not a number of frames. runUntil gives up after 10 real seconds by
  // default, so longer spans need another helper.
  void runFor(double seconds) {
    const double until = world().time().time() + seconds;
    runUntil([&] { return world().time().time() >= until; });
  }
  // A fill from a record, without the server.
  static VumApp::RecommendationsOnlineData record(std::vector<std::optional<std::string>> pictures) {
    VumApp::RecommendationsOnlineData d;
    // The list is optional and has to exist before push_back reaches through it. With no pictures
    // the record holds an empty list rather than none.
    d.list_recom.emplace();
    for (size_t i = 0; i < pictures.size(); ++i) {
      VumApp::RecommendationsOnline r;
      r.title = "App " + std::to_string(i);
      r.link_descarga = "store://app/" + std::to_string(i);
      // nullopt makes an entry without a picture address, for which no picture request is
      // expected.
      r.imagename = pictures[i];
      d.list_recom->push_back(r);
    }
    return d;
  }
  // The fixture builds three slots, so slot must be 0 to 2.
  const engine::canvas::Image& image(int slot) const { return *online->game[static_cast<size_t>(slot)].image; }
};

// Apple devices report "ios" and the Windows player "windows"; the other platforms in the table,
// the editor included, report "android". The reply set before the loop serves every pass.
TEST_F(OnlineRecommendations, TheRequestSendsTheOperatingSystemAndTheGame) {
  struct Case {
    PlatformKind platform;
    const char* so;
  } cases[] = {{PlatformKind::Android, "android"},
               {PlatformKind::IPhone, "ios"},
               {PlatformKind::IPad, "ios"},
               {PlatformKind::WindowsPlayer, "windows"},
               {PlatformKind::LinuxDesktop, "android"},
               {PlatformKind::Editor, "android"},
               {PlatformKind::WebPlayer, "android"}};
  api.reply(RECOMMENDATIONS_PATH, {200, reply(3)});
  for (auto& c : cases) {
    SCOPED_TRACE(c.so);
    // Without this, front() below would return the request of the first platform in each later
    // pass.
    api.clearRequests();
    Device::setPlatform(c.platform);
    app->GetGameRecommendationsOnline();
    ASSERT_TRUE(runUntil([&] { return !api.requestsTo(RECOMMENDATIONS_PATH).empty(); }));
    auto sent = api.requestsTo(RECOMMENDATIONS_PATH).front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
    // The form is compared as a list of pairs, so the order of the fields counts too.
    EXPECT_EQ(sent.form(), (std::vector<std::pair<std::string, std::string>>{{"so", c.so}, {"game_id", "7"}}));
  }
}

TEST_F(OnlineRecommendations, FiveAppsFillThreeSlotsAndEachTapOpensItsOwnLinkOnce) {
  // All five pictures are servable although three are expected, so a request for a surplus entry
  // would be answered and counted.
  servePictures(5);
  fetch(reply(5), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(online->game[i].name->text, "App " + std::to_string(i));
  EXPECT_EQ(images.requestCount(), 3u) << "entries beyond the slots are ignored";
  auto sent = images.requests().front();
  EXPECT_FALSE(sent.hasHeader("X-vumvumvum-app-token")) << "pictures are fetched without the app token";
  EXPECT_TRUE(online->available);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(image(i).texture);
    // Widths 3, 4 and 5 in slots 0, 1 and 2 show that no picture landed in a neighbour's slot.
    EXPECT_EQ(image(i).texture->width, 3 + i);
    EXPECT_EQ(image(i).color, (engine::Color{1, 1, 1, 1}));
  }
  EXPECT_FALSE(active(online->game[0].go)) << "filling does not show the slots";

  // A second fill replaces the tap actions: a tap opens one link, the new one.
  std::string second = reply(3);
  // The loop ends because the new text does not contain the old one; each round removes one match.
  for (std::string from = "store://app/", to = "store://new/"; second.find(from) != std::string::npos;)
    second.replace(second.find(from), from.size(), to);
  fetch(second, 3);
  online->game[2].button->onClick();
  EXPECT_EQ(Device::openedAddresses(), (std::vector<std::string>{"store://new/2"}));
}

TEST_F(OnlineRecommendations, AListThatDoesNotCoverTheSlotsStopsTheFillWithoutFallingBack) {
  // An installed app gives a fallback something to find, so the check on dataCollected is not met
  // merely for want of apps.
  install("piano", "Vum Piano", "mx.qerto.vumpiano");
  servePictures(3);
  // filled is both the number of slots named before the fill stops and the number of pictures to
  // wait for. With one app and two nulls, slot 0 becomes "App 0" and slots 1 and 2 keep "old".
  struct Case {
    const char* name;
    std::string body;
    int filled;
  } cases[] = {
      {"two entries", reply(2), 2},
      {"a null entry", R"({"s":700,"m":"","list_recom":[)" + entries(1) + ",null,null]}", 1},
      {"no list", R"({"s":701,"m":"incomplete"})", 0},
      {"null list", R"({"s":701,"m":"","list_recom":null})", 0},
      {"not json", "<html>oops</html>", 0},
      {"empty", "", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Names from the previous case would look like a fill: "App 1" from the two-entry case would
    // still stand in slot 1.
    for (auto& slot : online->game) slot.name->text = "old";
    fetch(c.body, c.filled);
    EXPECT_TRUE(log().contains("Error deserializing data"));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(online->game[i].name->text, i < c.filled ? "App " + std::to_string(i) : "old");
    EXPECT_FALSE(offline->dataCollected) << "an unreadable reply does not fall back to the installed apps";
  }
}

// Each finished download overwrites the flag, so the order of finishing decides, not the order of
// the slots. The 0.3 s delays fix that order.
TEST_F(OnlineRecommendations, AvailableFollowsTheDownloadThatFinishedLast) {
  servePicture("/ok.png", 2, 2);
  servePicture("/late-ok.png", 2, 2, 0.3);
  images.reply("/missing.png", {404, "not here", "text/plain"});
  ScriptedReply lateMissing{404, "gone", "text/plain"};
  lateMissing.delaySeconds = 0.3;
  images.reply("/late-missing.png", lateMissing);
  // The download itself succeeds with status 200, but its body cannot become a texture.
  ScriptedReply page{200, "<html>no picture</html>", "text/html"};
  page.delaySeconds = 0.3;
  images.reply("/page.html", page);

  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> pictures;
    bool available;
  } cases[] = {
      {"all load", {picture("/ok.png"), picture("/ok.png"), picture("/ok.png")}, true},
      {"the last to finish fails", {picture("/ok.png"), picture("/late-missing.png"), picture("/ok.png")}, false},
      {"the last to finish loads", {picture("/missing.png"), picture("/late-ok.png"), picture("/missing.png")}, true},
      {"no address", {picture("/ok.png"), std::nullopt, picture("/late-ok.png")}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    images.clearRequests();
    // Starting from the opposite value forces each case to change the flag.
    online->available = !c.available;
    online->GetRecommendations(record(c.pictures));
    // An entry without an address sends nothing, so that case waits for two requests instead of
    // three.
    ASSERT_TRUE(runUntil([&] { return images.requestCount() >= 3 - (c.pictures[1] ? 0u : 1u); }));
    runFor(0.6);
    EXPECT_EQ(online->available, c.available);
  }

  // A failed picture leaves the slot as it was; a reply without a picture clears it.
  online->GetRecommendations(record({picture("/ok.png"), picture("/missing.png"), picture("/page.html")}));
  // Slot 1 last received a picture in the third case and slot 2 in the fourth, so both enter this
  // fill with a texture.
  runFor(0.6);
  EXPECT_TRUE(image(1).texture) << "kept from the earlier fill";
  EXPECT_EQ(image(1).color, (engine::Color{1, 1, 1, 1}));
  EXPECT_FALSE(image(2).texture);
  EXPECT_EQ(image(2).color.a, 0.0f);
  EXPECT_TRUE(online->available) << "the picture-less reply finished last and counts as a success";
}

TEST_F(OnlineRecommendations, APictureThatNeverComesIsAbandonedAfterTenSecondsOfFrameTime) {
  servePicture("/ok.png", 2, 2);
  images.reply("/never.png", ScriptedReply::never());
  const double start = world().time().time();
  online->GetRecommendations(record({picture("/ok.png"), picture("/never.png"), picture("/ok.png")}));
  // Paced frames give the two good pictures real time to arrive. Running fast from the start could
  // use up the 10 s before the server had answered.
  ASSERT_TRUE(runUntil([&] { return online->available && images.requestCount() == 3; }));
  // The checks at 9.8 s and 10.3 s enclose the limit without waiting that long in real time.
  runFast([&] { return world().time().time() - start >= 9.8; });
  EXPECT_TRUE(online->available);
  EXPECT_FALSE(log().contains("within 10 s"));
  runFast([&] { return world().time().time() - start >= 10.3; });
  EXPECT_FALSE(online->available) << "an abandoned picture counts as a failed one";
  EXPECT_TRUE(log().contains("Error: no picture from " + picture("/never.png") + " within 10 s"));
  EXPECT_FALSE(image(1).texture) << "the slot keeps what it had";
}

TEST_F(OnlineRecommendations, PicturesFollowRedirectsAndAFloodEndsAtItsCap) {
  auto config = PlatformConfig::current();
  // 64 * 1024 is the 65536 named in the warning below. The changed configuration must be current
  // before the fill starts.
  config.maxPictureBytes = int64_t{64} * 1024;
  PlatformConfig::setCurrent(config);
  servePicture("/ok.png", 2, 2);
  images.reply("/moved.png", ScriptedReply::redirect(302, picture("/ok.png")));
  images.reply("/flood.png", ScriptedReply::stream(size_t{64} * 1024 * 1024, false));
  online->GetRecommendations(record({picture("/moved.png"), picture("/flood.png"), picture("/ok.png")}));
  // Three entries make four requests, because the redirect from /moved.png asks for /ok.png as
  // well.
  ASSERT_TRUE(runUntil([&] { return images.requestCount() == 4; }));
  runFor(0.6);
  EXPECT_TRUE(image(0).texture);
  EXPECT_FALSE(image(1).texture);
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "cap of 65536 bytes (maxPictureBytes)"));
  // The server offers 64 MiB. Staying under 16 MiB shows that the transfer was cut off; the room
  // above the cap allows for data already on its way.
  EXPECT_LT(images.bytesStreamed(), size_t{16} * 1024 * 1024);
}

TEST_F(OnlineRecommendations, OfferingShowsTheOnlineSlotsOrPreparesAnotherSet) {
  // Nothing online, nothing installed: not available, and one request on its way.
  EXPECT_FALSE(VumApp::RecommendationsAvailable());
  // Asking for availability has a side effect: the negative answer also starts a request. The 0.3
  // s that follow would reveal a second one.
  ASSERT_TRUE(runUntil([&] { return !api.requestsTo(RECOMMENDATIONS_PATH).empty(); }));
  runFor(0.3);
  EXPECT_EQ(api.requestsTo(RECOMMENDATIONS_PATH).size(), 1u);
  EXPECT_TRUE(offline->dataCollected);

  online->available = true;
  // The single-app slot is switched on first so that its hiding can be seen.
  offline->onlyOne.go->setActive(true);
  VumApp::ShowRecommendations();
  for (auto& slot : online->game) EXPECT_TRUE(active(slot.go));
  EXPECT_FALSE(active(offline->onlyOne.go));
  runFor(0.6);
  EXPECT_TRUE(VumApp::ishowingRecommendations());
  EXPECT_TRUE(active(panel->panelRecomendations));

  // Closing hides the content at once and asks for a new set 2 s later.
  api.clearRequests();
  panel->Close();
  EXPECT_FALSE(active(panel->panelRecomendations));
  // 1.9 s and then 0.15 s more give 2.05 s, one check on each side of the 2 s delay.
  runFastFor(1.9);
  EXPECT_TRUE(api.requestsTo(RECOMMENDATIONS_PATH).empty());
  EXPECT_TRUE(online->available);
  runFastFor(0.15);
  EXPECT_FALSE(online->available) << "the refresh clears the flag";
  ASSERT_TRUE(runUntil([&] { return !api.requestsTo(RECOMMENDATIONS_PATH).empty(); }));
  EXPECT_FALSE(VumApp::ishowingRecommendations());
}

// A reply that gives no record still reaches the callback, with nullopt, so a caller is not left
// waiting. Unknown fields in a good record are ignored.
TEST_F(OnlineRecommendations, AppInformationIsReadOrNoneButAlwaysCalledBack) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<std::string> title;
  } cases[] = {
      {"record", {200, R"({"id":"12","title":"Vum Drums","unknown":1})"}, "Vum Drums"},
      {"not json", {200, "<html>proxy</html>", "text/html"}, std::nullopt},
      {"error page", {500, "Internal Server Error", "text/plain"}, std::nullopt},
      {"empty", {200, ""}, std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.clearRequests();
    api.reply("/wsmobile/v1/appinfo/12/summary", c.reply);
    int calls = 0;
    std::optional<VumApp::AppData> got;
    // The callback writes to locals of this pass, so the wait below has to see it run before they
    // go out of scope.
    app->GetAppInfo(12, [&](const std::optional<VumApp::AppData>& d) {
      ++calls;
      got = d;
    });
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    // The title is optional in itself, so no record and a record without a title both compare as
    // nullopt.
    EXPECT_EQ(got ? got->title : std::nullopt, c.title);
    auto sent = api.requests().front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/wsmobile/v1/appinfo/12/summary");
    EXPECT_EQ(sent.header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
  }
}

}  // namespace
