/*
 * Covers three services that widgets share: localized texts, permission requests and the mouse
 * cursor. Each keeps static state that the tests set and read through class functions.
 * Localization passes a language change on to label components, while a permission request is
 * answered at once by default or later through a callback.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/widgets/Cursor.h"
#include "engine/widgets/LabelWidget.h"
#include "engine/widgets/UserAuthorization.h"
#include "engine/widgets/WidgetLocalization.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

using ToolkitServicesTest = testing_support::WorldTest;

TEST_F(ToolkitServicesTest, LanguageChangeRelocalizesActiveLabelsAndInactiveOnesWhenEnabled) {
  WidgetLocalization::setTexts("English", {{"play", "Play"}});
  WidgetLocalization::setTexts("Español", {{"play", "Jugar"}});
  WidgetLocalization::setLanguage("English");
  // The label is added before the component that fills it, and localize() is called directly so
  // that the text is there without waiting for a frame.
  auto make = [&](const char* name) -> LabelWidget& {
    auto& o = world().create(name);
    auto& label = o.addComponent<LabelWidget>();
    o.addComponent<LocalizedLabel>().key = "play";
    o.getComponent<LocalizedLabel>()->localize();
    return label;
  };
  auto& shown = make("Shown");
  auto& hidden = make("Hidden");
  EXPECT_EQ(shown.text(), "Play");
  // Switched off before the language changes, so this label misses the change and keeps "Play"
  // until it is active again.
  hidden.object().setActive(false);
  WidgetLocalization::setLanguage("Español");
  EXPECT_EQ(shown.text(), "Jugar");
  EXPECT_EQ(hidden.text(), "Play");
  hidden.object().setActive(true);
  EXPECT_EQ(hidden.text(), "Jugar");
  // A key without a text comes back unchanged.
  EXPECT_EQ(WidgetLocalization::get("unknown"), "unknown");
  EXPECT_FALSE(WidgetLocalization::knownLanguages());
}

TEST_F(ToolkitServicesTest, AuthorizationIsGrantedOnTheDesktopAndCanBeAnsweredLater) {
  auto r = UserAuthorization::request(UserAuthorization::WebCam | UserAuthorization::Microphone);
  EXPECT_TRUE(r->isDone());
  EXPECT_TRUE(UserAuthorization::has(3));

  std::shared_ptr<AuthorizationRequest> pending;
  // The answerer only stores the request, which leaves it open until the test answers it.
  UserAuthorization::setAnswerer([&](const std::shared_ptr<AuthorizationRequest>& req) { pending = req; });
  auto later = UserAuthorization::request(3);
  EXPECT_FALSE(later->isDone());
  pending->answer(false);
  pending->answer(true);  // only the first answer counts
  EXPECT_TRUE(later->isDone());
  EXPECT_FALSE(later->granted());
  // The refusal counts although the earlier request, which also asked for the microphone, had gone
  // through.
  EXPECT_FALSE(UserAuthorization::has(UserAuthorization::Microphone));
  // Requests are counted, not answers: the second one was answered twice.
  EXPECT_EQ(UserAuthorization::requestCount(), 2);
}

TEST_F(ToolkitServicesTest, CursorKeepsTheLatestImage) {
  auto img = std::make_shared<Texture>(Texture{"rec", 32, 32, ""});
  Cursor::setCursor(img, {16, 16}, CursorMode::Auto);
  EXPECT_EQ(Cursor::current().image, img);
  EXPECT_EQ(Cursor::current().hotspot, (Vec2{16, 16}));
  EXPECT_EQ(Cursor::current().changes, 1);
}

}  // namespace
