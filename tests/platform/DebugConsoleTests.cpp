/*
 * Tests the on-screen console that VumDebug::Log fills with lines. Each test builds its objects by
 * hand: a scroll view, a content box and a function that makes one line object with a label below
 * it. The static Log call finds the console, adds a line to the box and drops the oldest ones
 * beyond the bound. Showing and hiding is driven by key events queued between frames.
 */
#include <gtest/gtest.h>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Input.h"
#include "platform/VumDebug.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using engine::canvas::RectTransform;
using engine::canvas::Text;
using Qerto::Framework::Managers::VumDebug;

class DebugConsole : public testing_support::WorldTest {
 protected:
  VumDebug& makeConsole(bool visibleInLayout = false) {
    auto& o = world().create("VumDebug");
    auto& console = o.addComponent<VumDebug>();
    auto& view = world().create("ScrollView", &o);
    auto& box = world().create("Content", &view);
    console.scrollView = Ref<SceneObject>(&view);
    console.content = Ref<RectTransform>(&box.addComponent<RectTransform>());
    console.deugTextPrefab = [](World& w) -> SceneObject& {
      auto& line = w.create("Line");
      // A scale other than one on purpose, so that a test can see the console reset it to one when
      // it adds the line.
      line.transform().setLocalScale({3, 3, 3});
      w.create("Label", &line).addComponent<Text>();
      return line;
    };
    // Set before the first frame, as a value saved in a layout would be, so the test can see what
    // the console makes of it on starting.
    console.visible = visibleInLayout;
    frame();
    return console;
  }
  std::vector<std::string> lines(const VumDebug& console) const {
    std::vector<std::string> out;
    for (auto& line : console.content->object().children())
      out.push_back(line->getComponentInChildren<Text>(true)->text);
    return out;
  }
  // Press and release go into separate frames, so the console sees the key held before it sees it
  // let go.
  void releaseUpArrow() {
    Input::queueKey(Key::UpArrow, true);
    frame();
    Input::queueKey(Key::UpArrow, false);
    frame();
  }
};

TEST_F(DebugConsole, KeepsTheLatestLinesUpToItsBound) {
  auto& console = makeConsole();
  for (int i = 1; i <= 26; ++i) VumDebug::Log("<color=cyan>line " + std::to_string(i) + "</color>");
  auto held = lines(console);
  ASSERT_EQ(held.size(), 25u);
  EXPECT_EQ(held.front(), "<color=cyan>line 2</color>");
  EXPECT_EQ(held.back(), "<color=cyan>line 26</color>");
  EXPECT_EQ(console.content->object().children().back()->transform().localScale(), Vec3::one());
  EXPECT_EQ(console.content->object().children().back()->getComponentInChildren<Text>(true)->plainText(), "line 26");

  // Well past the bound within one frame, the bound still holds.
  for (int i = 0; i < 40; ++i) VumDebug::Log("more");
  EXPECT_EQ(lines(console).size(), 25u);
}

TEST_F(DebugConsole, HiddenAtStartAndToggledByReleasingUpArrow) {
  // The layout asks for a visible console, yet after the first frame its scroll view is hidden.
  auto& console = makeConsole(true);
  EXPECT_FALSE(console.scrollView->activeSelf());

  auto& shown = makeConsole(false);
  // Leaves one console in the world, so the static Log call and the key can concern no other.
  world().destroyImmediate(console.object());
  // Lines are collected while the view is hidden and are there once it opens.
  VumDebug::Log("written while hidden");
  releaseUpArrow();
  EXPECT_TRUE(shown.visible);
  EXPECT_TRUE(shown.scrollView->activeSelf());
  EXPECT_EQ(lines(shown), (std::vector<std::string>{"written while hidden"}));
  releaseUpArrow();
  EXPECT_FALSE(shown.scrollView->activeSelf());

  // Holding the key does nothing until it is released.
  Input::queueKey(Key::UpArrow, true);
  frames(3);
  EXPECT_FALSE(shown.scrollView->activeSelf());
}

TEST_F(DebugConsole, WithoutTemplateNothingHappensAndATextlessTemplateIsReported) {
  auto& console = makeConsole();
  // Without a line template, Log does nothing and does not throw.
  console.deugTextPrefab = nullptr;
  VumDebug::Log("lost");
  EXPECT_TRUE(lines(console).empty());

  console.deugTextPrefab = [](World& w) -> SceneObject& { return w.create("Empty"); };
  VumDebug::Log("no label");
  EXPECT_TRUE(console.content->object().children().empty());
  EXPECT_TRUE(log().contains(LogLevel::Error, "the line template holds no text"));
  // The object made from the unusable template is removed again, so failed lines do not pile up in
  // the scene.
  EXPECT_EQ(world().find("Empty"), nullptr);
}

}  // namespace
