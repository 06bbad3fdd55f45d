/*
 * Checks the rectangle arithmetic of canvas elements, the walk over canvases, rich text parsing,
 * scrolling and vertical stacking. Most tests build a canvas whose reference resolution equals the
 * 1280 x 720 screen, so one canvas unit is one pixel and the expected numbers can be worked out by
 * hand. Coordinates start at the bottom left with y pointing up. An element's rectangle comes from
 * its parent's rectangle, its anchors as fractions of that, its offsets in units, and then the
 * scales along the chain.
 */
#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/ScrollArea.h"
#include "engine/canvas/Text.h"
#include "engine/core/Camera.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using namespace engine::canvas;

class CanvasLayout : public testing_support::WorldTest {
 protected:
  CanvasLayout() { Camera::setScreenSize({1280, 720}); }
  // The screen size is static and outlives the fixture, so a test that changes it must not pass
  // its size on to the next one.
  ~CanvasLayout() override { Camera::setScreenSize({1280, 720}); }

  SceneObject& makeCanvas() {
    auto& o = world().create("Canvas");
    o.addComponent<Canvas>().setReferenceResolution({1280, 720});
    return o;
  }
  RectTransform& element(SceneObject& parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax,
                         Vec2 pivot = {0.5f, 0.5f}) {
    auto& rt = world().create(name, &parent).addComponent<RectTransform>();
    rt.place(aMin, aMax, oMin, oMax, pivot);
    return rt;
  }
};

TEST_F(CanvasLayout, RectanglesFollowAnchorsOffsetsAndTheParentChain) {
  auto& canvas = makeCanvas();
  // A panel inset 100 px from every edge of the screen, and a button 200 x 50 at its top right.
  auto& panel = element(canvas, "Panel", {0, 0}, {1, 1}, {100, 100}, {-100, -100});
  // Both anchors sit on the panel's top right corner (1180, 620), so the offsets count from there:
  // 1180 - 200 = 980 and 620 - 50 = 570.
  auto& button = element(panel.object(), "Button", {1, 1}, {1, 1}, {-200, -50}, {0, 0});
  EXPECT_EQ(panel.screenRect(), (Rect{{100, 100}, {1180, 620}}));
  EXPECT_EQ(button.screenRect(), (Rect{{980, 570}, {1180, 620}}));
  EXPECT_EQ(button.sizeDelta(), (Vec2{200, 50}));

  // On a screen twice the reference, everything doubles.
  Camera::setScreenSize({2560, 1440});
  // The factor is 2560 / 1280 = 2, and 1440 / 720 gives the same.
  EXPECT_FLOAT_EQ(canvas.getComponent<Canvas>()->scaleFactor(), 2.0f);
  EXPECT_EQ(button.screenRect(), (Rect{{1960, 1140}, {2360, 1240}}));
}

TEST_F(CanvasLayout, LocalScaleActsAboutThePivotDownTheChain) {
  auto& canvas = makeCanvas();
  auto& panel = element(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -100}, {200, 100});
  auto& child = element(panel.object(), "Child", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
  panel.object().transform().setLocalScale({0.5f, 0.5f, 0.5f});
  // The panel's pivot is its centre at (640, 360). Half of 400 x 200 is 200 x 100, which leaves
  // 540 to 740 and 310 to 410. The child starts at the panel's scaled lower left corner and
  // shrinks from 100 to 50 units.
  EXPECT_EQ(panel.screenRect(), (Rect{{540, 310}, {740, 410}}));
  EXPECT_EQ(child.screenRect(), (Rect{{540, 310}, {590, 360}}));

  panel.object().transform().setLocalScale(Vec3::zero());
  EXPECT_TRUE(child.screenRect()->isEmpty());
}

TEST_F(CanvasLayout, SizeAndPositionKeepThePivotAndOffsetsInStep) {
  auto& canvas = makeCanvas();
  auto& rt = element(canvas, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50}, {0, 1});
  // With the pivot at the top left, the width grows to the right (-50 + 300 = 250) and the height
  // is taken from the top down (50 - 20 = 30).
  rt.setSizeDelta({300, 20});
  EXPECT_EQ(rt.offsetMin(), (Vec2{-50, 30}));  // the top-left corner (the pivot) stays at (-50, 50)
  EXPECT_EQ(rt.offsetMax(), (Vec2{250, 50}));
  rt.setAnchoredPosition({0, 0});
  EXPECT_EQ(rt.offsetMin(), (Vec2{0, -20}));
  EXPECT_EQ(rt.anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(CanvasLayout, BadLayoutDataIsReportedAndTheOldValueKept) {
  auto& canvas = makeCanvas();
  auto& rt = element(canvas, "Box", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  rt.setAnchors({0.8f, 0}, {0.2f, 1});
  rt.setAnchorMax({1.5f, 1});
  rt.setOffsetMin({NAN, 0});
  canvas.getComponent<Canvas>()->setReferenceResolution({0, 720});
  // One error for each refused call: a minimum anchor beyond the maximum, an anchor above 1, an
  // offset that is not a number, and a reference width of zero.
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 4u);
  EXPECT_TRUE(log().contains(LogLevel::Error, "RectTransform 'Canvas/Box': anchors"));
  EXPECT_EQ(rt.anchorMin(), (Vec2{0, 0}));
  EXPECT_EQ(rt.anchorMax(), (Vec2{1, 1}));
  EXPECT_EQ(rt.screenRect(), (Rect{{0, 0}, {1280, 720}}));

  // An element outside any canvas has no screen rectangle rather than a made-up one.
  auto& loose = world().create("Loose").addComponent<RectTransform>();
  EXPECT_FALSE(loose.screenRect().has_value());
}

TEST_F(CanvasLayout, LaterCanvasesAndInactiveObjectsInTheWalk) {
  auto& back = makeCanvas();
  auto& front = world().create("Front");
  front.addComponent<Canvas>().sortingOrder = 5;
  auto& hidden = element(back, "Hidden", {0, 0}, {1, 1}, {}, {});
  element(back, "Shown", {0, 0}, {1, 1}, {}, {});
  element(front, "Over", {0, 0}, {1, 1}, {}, {});
  hidden.object().setActive(false);
  std::vector<std::string> order;
  walkCanvases(world(), [&](const CanvasElement& e) { order.push_back(e.object->name()); });
  // A canvas object comes before its own elements, and the canvas with sorting order 5 comes after
  // the one left at the default.
  EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Shown", "Front", "Over"}));
}

TEST(RichText, MarkupBecomesRunsAndUnknownTagsStay) {
  Color white{1, 1, 1, 1};
  auto runs = parseRichText("<color=cyan>Session</color> saved <b>ok</b> <foo> a<b", white, 14);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "Session");
  EXPECT_EQ(runs[0].color, (Color{0, 1, 1, 1}));
  EXPECT_EQ(runs[1].text, " saved ");
  EXPECT_EQ(runs[1].color, white);
  EXPECT_TRUE(runs[2].bold);
  // An unknown tag and an unfinished one do not split the text, so everything after the bold part
  // stays in one run.
  EXPECT_EQ(runs[3].text, " <foo> a<b");

  auto hex = parseRichText("<color=#FF000080>x</color></color>", white, 14);
  ASSERT_EQ(hex.size(), 2u);
  // The last two hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(hex[0].color.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(hex[1].text, "</color>");  // an end tag without its start is text
}

TEST_F(CanvasLayout, TextShowsPlainTextUnlessMarkupIsOff) {
  auto& t = world().create("Line").addComponent<Text>();
  t.text = "<color=cyan>Hola</color>";
  EXPECT_EQ(t.plainText(), "Hola");
  t.richText = false;
  EXPECT_EQ(t.plainText(), "<color=cyan>Hola</color>");
}

TEST_F(CanvasLayout, ScrollAreaKeepsTheChosenPartOfItsContentInView) {
  auto& canvas = makeCanvas();
  auto& view = element(canvas, "View", {0, 0}, {0, 0}, {0, 0}, {200, 100});
  // The content is 400 high in a view of 100, which leaves 300 of travel. Position 0.5 therefore
  // lifts its top by 150, from 100 to 250.
  auto& content = element(view.object(), "Content", {0, 1}, {1, 1}, {0, -400}, {0, 0}, {0.5f, 1});
  auto& area = view.object().addComponent<ScrollArea>();
  area.content = Ref<RectTransform>(&content);
  area.setVerticalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(content.screenRect()->max.y, 100);  // top of the content at the top of the view
  area.setVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content.screenRect()->min.y, 0);  // bottom in view
  area.setVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(content.screenRect()->max.y, 250);
}

TEST_F(CanvasLayout, VerticalLayoutStacksChildrenAndFitsItsHeight) {
  auto& canvas = makeCanvas();
  auto& list = element(canvas, "List", {0, 1}, {0, 1}, {0, -10}, {300, 0}, {0, 1});
  auto& layout = list.object().addComponent<VerticalLayout>();
  layout.spacing = 5;
  auto& a = element(list.object(), "A", {0, 0}, {0, 0}, {0, 0}, {10, 20});
  auto& b = element(list.object(), "B", {0, 0}, {0, 0}, {0, 0}, {10, 30});
  layout.layoutNow();
  // The list hangs from its top left pivot at (0, 720). A takes 20 down to 700, the gap of 5 leads
  // to 695, and B takes 30 down to 665, so the list grows from 10 to 55 high. Both children are
  // also widened from 10 to the list's 300.
  EXPECT_EQ(a.screenRect(), (Rect{{0, 700}, {300, 720}}));
  EXPECT_EQ(b.screenRect(), (Rect{{0, 665}, {300, 695}}));
  EXPECT_EQ(list.screenRect(), (Rect{{0, 665}, {300, 720}}));
}

}  // namespace
