/*
 * Tests how a click or touch is turned into a sound index for the object under it. A pick casts
 * from the screen point, logs what it hit and, for objects tagged SoundObject, sends the index
 * that belongs to the current mode; a recorder on each target collects these. Input counts only
 * once access is granted, which is immediate on a phone and follows an answered request in the web
 * player. Changing the mode also switches the cursor in the web player and shows or hides the
 * record panels through the manager.
 */
#include <gtest/gtest.h>

#include "engine/widgets/Cursor.h"
#include "engine/widgets/UserAuthorization.h"
#include "tests/scenes/soundobjects/SoundSceneFixture.h"

using namespace engine;
using namespace soundscene;

namespace {

class PickingTest : public SoundSceneTest {
 protected:
  // Makes a pickable object that notes each index it receives. The collider reaches 50 units
  // either side of its centre, so targets 200 apart or more do not overlap.
  ActivateRecorder& target(const char* name, Vec3 at, const char* tag = "SoundObject") {
    auto& o = world().create(name);
    o.setTag(tag);
    o.transform().setLocalPosition(at);
    o.addComponent<BoxCollider>().size = {100, 100, 10};
    return o.addComponent<ActivateRecorder>();
  }
};

TEST_F(PickingTest, ModeDecidesTheSoundIndexWithTheDeclaredNamesSwapped) {
  auto& rec = target("Figure", {0, 0, 0});
  auto& p = picking();
  frame();
  struct Case {
    void (PickingManager::*op)();
    PickingManager::EPickingMode stored;
    int index;
  };
  using M = PickingManager::EPickingMode;
  // The setters for normal and orchestra mode store each other's enum value, and the index follows
  // the stored value: SetNormalMode gives Orquestra and 1, SetOrquestraMode gives Normal and 0.
  // Record and playback share index 2.
  for (Case c :
       {Case{&PickingManager::SetNormalMode, M::Orquestra, 1}, Case{&PickingManager::SetOrquestraMode, M::Normal, 0},
        Case{&PickingManager::SetRecordMode, M::Record, 2}, Case{&PickingManager::SetPlayBackMode, M::Playback, 2}}) {
    (p.*c.op)();
    EXPECT_EQ(p.pickingMode, c.stored);
    rec.indices.clear();
    p.Pick(screenOf({0, 0, 0}));
    EXPECT_EQ(rec.indices, std::vector<int>{c.index});
  }
  EXPECT_TRUE(log().contains("PickingManger.Pick choque con nombre y tag: Figure, SoundObject"));
  EXPECT_TRUE(log().contains("PickingManger.Pick choque con SOUNDOBJECT"));
  // Each setter logs once. The delayed switch to normal mode would add a second line, but only one
  // frame has run, well short of its half second.
  for (const char* line : {"Set normal", "Set orch", "Set rec", "Set play"}) EXPECT_EQ(log().count(line), 1u) << line;
}

TEST_F(PickingTest, MissesWriteNothingOtherTagsOnlyTheFirstLineAndAMissingReceiverAnError) {
  auto& wall = target("Wall", {200, 0, 0}, "Untagged");
  auto& mute = world().create("Mute");
  mute.setTag("SoundObject");
  mute.transform().setLocalPosition({-200, 0, 0});
  mute.addComponent<BoxCollider>().size = {100, 100, 10};
  auto& p = picking();
  frame();
  // Start-up may have written lines of its own, and the check that a miss logs nothing needs an
  // empty log.
  log().clear();
  p.Pick(screenOf({0, 200, 0}));
  EXPECT_TRUE(log().lines().empty());

  p.Pick(screenOf({200, 0, 0}));
  EXPECT_TRUE(wall.indices.empty());
  ASSERT_EQ(log().lines().size(), 1u);
  EXPECT_EQ(log().lines()[0].text, "PickingManger.Pick choque con nombre y tag: Wall, Untagged");

  log().clear();
  p.Pick(screenOf({-200, 0, 0}));
  EXPECT_TRUE(log().contains("PickingManger.Pick choque con SOUNDOBJECT"));
  // The tag alone decides that the message is sent, so a tagged object without a receiver gives an
  // error, not silence.
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
}

TEST_F(PickingTest, NewTouchesPickOnceEachAndHeldFingersDoNotRepeat) {
  auto& a = target("A", {-200, 0, 0});
  auto& b = target("B", {200, 0, 0});
  picking(true);
  frame();
  Input::queueTouch(1, screenOf({-200, 0, 0}), TouchPhase::Began);
  Input::queueTouch(2, screenOf({200, 0, 0}), TouchPhase::Began);
  frame();
  for (int i = 0; i < 5; ++i) {
    Input::queueTouch(1, screenOf({-200, 0, 0}), TouchPhase::Stationary);
    // The second finger moves 5 units yet stays on its target, so a repeated pick would show up in
    // the counts. Only the Began phase picks.
    Input::queueTouch(2, screenOf({205, 0, 0}), TouchPhase::Moved);
    frame();
  }
  EXPECT_EQ(a.indices.size(), 1u);
  EXPECT_EQ(b.indices.size(), 1u);
}

TEST_F(PickingTest, HeldMouseButtonPicksOnceAndTouchesAreIgnoredInMouseMode) {
  auto& a = target("A", {0, 0, 0});
  picking(false);
  frame();
  Input::queueMouseMove(screenOf({0, 0, 0}));
  Input::queueMouseButton(0, true);
  // The button goes down once and is never released, so ten frames of holding must still count as
  // one pick.
  frames(10);
  Input::queueTouch(1, screenOf({0, 0, 0}), TouchPhase::Began);
  frame();
  EXPECT_EQ(a.indices.size(), 1u);
}

TEST_F(PickingTest, OnAPhoneInputIsLiveAtOnceAndNormalModeComesAfterHalfASecond) {
  target("A", {0, 0, 0});
  auto& p = picking();
  frame();
  EXPECT_TRUE(p.userAccessGranted);
  EXPECT_EQ(world().time().targetFrameRate(), 60);
  // The delayed call lands between 0.4 s and 0.6 s and replaces whatever mode was set in the
  // meantime.
  p.SetRecordMode();  // overridden by the delayed call
  world().runFor(0.4);
  EXPECT_FALSE(log().contains("Set normal"));
  world().runFor(0.2);
  EXPECT_TRUE(log().contains("Set normal"));
  EXPECT_EQ(p.pickingMode, PickingManager::EPickingMode::Orquestra);
  // Cursors are a desktop-browser matter.
  EXPECT_EQ(Cursor::current().changes, 0);
}

TEST_F(PickingTest, WebBuildPicksNothingUntilAccessIsGrantedAndAsksAgainAfterARefusal) {
  // The platform is set before the manager is created, since its start-up chooses between
  // immediate access and a request.
  device::Device::setPlatform(device::PlatformKind::WebPlayer);
  std::vector<std::shared_ptr<AuthorizationRequest>> asked;
  // Requests are kept and not answered, which lets the test hold access pending, refuse it and
  // grant it at chosen moments.
  UserAuthorization::setAnswerer([&](const std::shared_ptr<AuthorizationRequest>& r) { asked.push_back(r); });
  auto& a = target("A", {0, 0, 0});
  auto& p = picking();
  frames(3);
  // Three frames have passed with a single request, so a pending one is not repeated. Only the
  // refusal below brings a second.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]->flags(), 3);
  click(screenOf({0, 0, 0}));
  EXPECT_TRUE(a.indices.empty());

  asked[0]->answer(false);
  frames(2);
  ASSERT_EQ(asked.size(), 2u);
  click(screenOf({0, 0, 0}));
  EXPECT_TRUE(a.indices.empty());
  EXPECT_FALSE(p.userAccessGranted);

  asked[1]->answer(true);
  frames(2);
  EXPECT_TRUE(p.userAccessGranted);
  // Here normal mode comes with the grant, within two frames, and not after the half second seen
  // on a phone.
  EXPECT_TRUE(log().contains("Set normal"));
  EXPECT_EQ(Cursor::current().image, p.cursors[0]);
  EXPECT_EQ(Cursor::current().hotspot, (Vec2{16, 16}));
  click(screenOf({0, 0, 0}));
  // Index 1 belongs to normal mode. The earlier clicks were dropped, not stored, or there would be
  // more entries.
  EXPECT_EQ(a.indices, std::vector<int>{1});
  EXPECT_EQ(asked.size(), 2u);
  p.SetRecordMode();
  EXPECT_EQ(Cursor::current().image, p.cursors[2]);
}

TEST_F(PickingTest, RecordModeShowsEveryRecordPanelAndOtherModesHideThem) {
  auto& one = soundObject("One", {-200, 0, 0});
  auto& two = soundObject("Two", {200, 0, 0});
  auto& p = picking();
  frame();
  ASSERT_EQ(manager->soundObjects.size(), 2u);
  EXPECT_FALSE(one.recPanel->object().activeSelf());
  p.SetRecordMode();
  for (SoundObject* s : {&one, &two}) {
    EXPECT_TRUE(s->recPanel->object().activeInHierarchy());
    EXPECT_FALSE(s->recPanel->timeSlider->object().activeSelf());
  }
  for (auto op :
       {&PickingManager::SetNormalMode, &PickingManager::SetOrquestraMode, &PickingManager::SetPlayBackMode}) {
    // Record mode is entered again on each pass so that the panels are open before the next setter
    // has to hide them.
    p.SetRecordMode();
    (p.*op)();
    EXPECT_FALSE(one.recPanel->object().activeSelf());
    EXPECT_FALSE(two.recPanel->object().activeSelf());
  }
}

TEST_F(PickingTest, ModeOperationWithoutManagerLogsAnErrorInsteadOfCrashing) {
  auto& p = picking();
  p.soundObjectsManager = nullptr;
  p.SetRecordMode();
  // The new mode is stored even though the step that needs the manager fails, so the two can be
  // out of step after such an error.
  EXPECT_EQ(p.pickingMode, PickingManager::EPickingMode::Record);
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
}

}  // namespace
