/*
 * Checks the layout and appearance rules of the widgets: pixel rounding, inherited alpha, fades,
 * sliders, tables and scrolling. Each test builds a small object tree in the fixture's world,
 * calls the widget directly or lets frames pass, and compares positions, sizes or alpha with
 * numbers worked out by hand. Fades alone depend on time here, with 60 frames to a second.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/widgets/AlphaFade.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/Table.h"
#include "engine/widgets/WidgetPanel.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

using WidgetTest = testing_support::WorldTest;

TEST_F(WidgetTest, PixelPerfectRoundsPositionKeepsMirroringAndTakesTheSpriteSize) {
  auto atlas = std::make_shared<Atlas>("Shapes", 512, 256);
  atlas->addSprite("star_n", 60, 120);
  auto& o = world().create("Star");
  // The position rounds to the nearest whole number, so 10.4 becomes 10 and -3.6 becomes -4. The
  // scale keeps only its sign: -0.3 becomes -1, while 2 and 0.005 both become 1.
  o.transform().setLocalPosition({10.4f, -3.6f, 0.2f});
  o.transform().setLocalScale({-0.3f, 2, 0.005f});
  auto& sprite = o.addComponent<SpriteWidget>();
  sprite.setAtlas(atlas);
  sprite.setSpriteName("star_n");
  sprite.makePixelPerfect();
  EXPECT_EQ(o.transform().localPosition(), (Vec3{10, -4, 0}));
  EXPECT_EQ(o.transform().localScale(), (Vec3{-1, 1, 1}));
  EXPECT_EQ(sprite.width(), 60);
  EXPECT_EQ(sprite.height(), 120);

  sprite.setSpriteName("missing");
  sprite.setSize(7, 9);
  // With no sprite found there is no size to take, so 7 by 9 stays.
  sprite.makePixelPerfect();
  EXPECT_EQ(sprite.width(), 7);
  EXPECT_EQ(sprite.sprite(), nullptr);
}

TEST_F(WidgetTest, PanelAlphaMultipliesDownTheHierarchy) {
  auto& root = world().create("Root");
  root.addComponent<WidgetPanel>().setAlpha(0.5f);
  auto& inner = world().create("Inner", &root);
  inner.addComponent<WidgetPanel>().setAlpha(0.5f);
  auto& w = world().create("W", &inner).addComponent<SpriteWidget>();
  w.setAlpha(0.8f);
  // The widget's own alpha times both panels: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(w.finalAlpha(), 0.2f);
  // After a move to another parent the widget finds its new panel.
  w.object().setParent(&root);
  // Tells the widget to look for its panel again. Only the root panel is left above it, so the
  // result is 0.8 * 0.5 = 0.4.
  w.parentHasChanged();
  EXPECT_FLOAT_EQ(w.finalAlpha(), 0.4f);
}

TEST_F(WidgetTest, AlphaFadeRunsHalfASecondFromStartToEnd) {
  auto& o = world().create("Instructions");
  auto& w = o.addComponent<SpriteWidget>();
  // The start alpha is applied at once, before any frame has run.
  AlphaFade::begin(o, 0.5f, 1, 0);
  EXPECT_FLOAT_EQ(w.alpha(), 1);
  frames(15);
  EXPECT_NEAR(w.alpha(), 0.5f, 1e-4);
  // After 29 of the 30 frames about 1/30 of the alpha is left, so the fade must not have ended
  // early. The next frame brings it to exactly 0.
  frames(14);
  EXPECT_GT(w.alpha(), 0);
  frame();
  EXPECT_FLOAT_EQ(w.alpha(), 0);
  EXPECT_FALSE(o.getComponent<AlphaFade>()->running());
  // A new fade from the current alpha restarts the same component.
  AlphaFade::begin(o, 0.5f, 1);
  // No start value was given, so the fade runs from the present 0 up to 1.
  frames(30);
  EXPECT_FLOAT_EQ(w.alpha(), 1);
  EXPECT_EQ(o.getComponents<AlphaFade>().size(), 1u);
}

TEST_F(WidgetTest, AlphaFadeOnAPanelWhenThereIsNoWidget) {
  auto& o = world().create("Tip");
  auto& p = o.addComponent<WidgetPanel>();
  AlphaFade::begin(o, 0.5f, 0, 1);
  frames(30);
  EXPECT_FLOAT_EQ(p.alpha(), 1);
}

TEST_F(WidgetTest, SliderClampsAndFillsItsForeground) {
  auto& o = world().create("Slider");
  auto& s = o.addComponent<Slider>();
  auto& fg = world().create("Fg", &o).addComponent<SpriteWidget>();
  s.foreground = Ref<Widget>(&fg);
  s.fullWidth = 200;
  int changes = 0;
  s.changed.subscribe([&](float) { ++changes; });
  struct Case {
    float in, value;
    int width;
  };
  // The width is the clamped value times 200, so 0.25 gives 50. The last case repeats the value
  // that 3 was clamped to, so it sends no change and the count stays at 3.
  for (Case c : {Case{0.25f, 0.25f, 50}, Case{-1, 0, 0}, Case{3, 1, 200}, Case{1, 1, 200}}) {
    s.setValue(c.in);
    EXPECT_FLOAT_EQ(s.value(), c.value);
    EXPECT_EQ(fg.width(), c.width);
  }
  EXPECT_EQ(changes, 3);
}

TEST_F(WidgetTest, TableRepositionsActiveChildrenInSiblingOrder) {
  auto& t = world().create("Table");
  auto& table = t.addComponent<Table>();
  table.columns = 2;
  table.padding = {5, 5};
  // The scale counts towards the cell size, since the table measures children as they appear.
  auto add = [&](const char* name, int w, int h, float scale = 1) -> SceneObject& {
    auto& o = world().create(name, &t);
    o.transform().setLocalScale({scale, scale, 1});
    o.addComponent<SpriteWidget>().setSize(w, h);
    return o;
  };
  auto& a = add("A", 100, 40);
  auto& b = add("B", 50, 60);
  auto& hidden = add("Hidden", 500, 500);
  hidden.setActive(false);
  auto& c = add("C", 200, 20, 0.5f);  // 100 x 10 on screen
  table.reposition();
  // Column widths 100 and 50, row heights 60 and 10, 5 units of padding around every cell.
  EXPECT_EQ(a.transform().localPosition(), (Vec3{55, -35, 0}));
  EXPECT_EQ(b.transform().localPosition(), (Vec3{140, -35, 0}));
  EXPECT_EQ(c.transform().localPosition(), (Vec3{55, -80, 0}));

  // Zero columns means one row without a limit: C comes after cells of 110 and 60, at 170 + 5 + 50
  // = 225.
  table.columns = 0;
  table.reposition();
  EXPECT_EQ(c.transform().localPosition(), (Vec3{225, -35, 0}));
}

TEST_F(WidgetTest, ScrollViewMovesByWheelStepsWithinItsContent) {
  auto& v = world().create("Scroll");
  auto& view = v.addComponent<ScrollView>();
  view.viewHeight = 200;
  view.wheelStep = 40;
  for (int i = 0; i < 5; ++i) {
    auto& item = world().create("Item", &v);
    item.transform().setLocalPosition({0, -50.0f - 100.0f * i, 0});
    item.addComponent<SpriteWidget>().setSize(100, 100);
  }
  // Five items of 100 make 500 units of content, and 200 of them are visible, which leaves 300 to
  // scroll.
  EXPECT_FLOAT_EQ(view.maxOffset(), 300);
  // A negative wheel value moves forward: 1.5 steps of 40 give 60. The content itself is shifted
  // up by that amount.
  view.scroll(-1.5f);
  EXPECT_FLOAT_EQ(view.offset(), 60);
  EXPECT_FLOAT_EQ(v.transform().localPosition().y, 60);
  view.scroll(1.5f);
  // Already back at 0, so this one is stopped at the start.
  view.scroll(1.5f);
  EXPECT_FLOAT_EQ(view.offset(), 0);
  // Ten steps would give 600, which is held at the maximum of 300.
  for (int i = 0; i < 10; ++i) view.scroll(-1.5f);
  EXPECT_FLOAT_EQ(view.offset(), 300);
  // The wheel notification scrolls as well.
  v.sendMessage("OnScroll", std::any(1.0f));
  EXPECT_FLOAT_EQ(view.offset(), 260);
}

}  // namespace
