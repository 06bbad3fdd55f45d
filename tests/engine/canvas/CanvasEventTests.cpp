#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using namespace engine::canvas;

// Counts the raw pointer events that reach its object, as feedback components do.
class PressCounter : public Component, public PointerDownReceiver, public PointerUpReceiver {
 public:
  int downs = 0, ups = 0;
  void onPointerDown(const PointerEvent&) override { ++downs; }
  void onPointerUp(const PointerEvent&) override { ++ups; }
};

class CanvasEvents : public testing_support::WorldTest {
 protected:
  CanvasEvents() {
    Camera::setScreenSize({1280, 720});
    auto& es = world().create("EventSystem");
    dispatcher = &es.addComponent<EventDispatcher>();
    es.addComponent<PointerInputModule>();
    canvas = &world().create("Canvas");
    canvas->addComponent<Canvas>();
  }

  // A full-width strip 100 px high whose bottom edge is at y.
  SceneObject& element(SceneObject& parent, const char* name, float y) {
    auto& o = world().create(name, &parent);
    o.addComponent<RectTransform>().place({0, 0}, {1, 0}, {0, y}, {0, y + 100});
    o.addComponent<Image>();
    return o;
  }
  template <class T>
  T& control(SceneObject& parent, const char* name, float y) {
    return element(parent, name, y).addComponent<T>();
  }

  EventDispatcher* dispatcher;
  SceneObject* canvas;
};

TEST_F(CanvasEvents, TapsReachTheTopmostElementUnderThePoint) {
  auto& below = control<Button>(*canvas, "Below", 0);
  auto& above = control<Button>(*canvas, "Above", 0);  // a later sibling is drawn on top
  int belowClicks = 0, aboveClicks = 0;
  below.onClick.subscribe([&] { ++belowClicks; });
  above.onClick.subscribe([&] { ++aboveClicks; });
  // A label on the button catches the tap for the button.
  auto& label = world().create("Label", &above.object());
  label.addComponent<RectTransform>().place({0, 0}, {1, 1}, {}, {});
  label.addComponent<Image>();

  dispatcher->click({640, 50});
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  EXPECT_EQ(dispatcher->raycast({640, 50}), &label);

  // Nothing under the point, or released away from the control: no click.
  dispatcher->click({640, 500});
  dispatcher->pointerDown({640, 50});
  dispatcher->pointerUp({640, 500});
  EXPECT_EQ(aboveClicks, 1);

  // A hidden element no longer covers the one below.
  above.object().setActive(false);
  dispatcher->click({640, 50});
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(CanvasEvents, APanelAtScaleZeroCatchesNoTaps) {
  // A panel waiting for its pop-in sits at scale 0; its controls must not take taps meanwhile,
  // also when the panel object is only a grouping without a rectangle of its own.
  auto& panel = world().create("Panel", canvas);
  auto& b = control<Button>(panel, "B", 0);
  int clicks = 0;
  b.onClick.subscribe([&] { ++clicks; });
  panel.transform().setLocalScale(Vec3::zero());
  dispatcher->click({10, 10});
  EXPECT_EQ(clicks, 0);
  panel.transform().setLocalScale(Vec3::one());
  dispatcher->click({10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasEvents, AReplacedTapActionDropsTheOldOne) {
  auto& b = control<Button>(*canvas, "B", 0);
  int oldCalls = 0, newCalls = 0;
  b.onClick.subscribe([&] { ++oldCalls; });
  b.onClick = {};
  b.onClick.subscribe([&] { ++newCalls; });
  dispatcher->click({10, 10});
  EXPECT_EQ(oldCalls, 0);
  EXPECT_EQ(newCalls, 1);
}

TEST_F(CanvasEvents, InteractionGroupsStopControlsButNotOtherReceivers) {
  auto& panel = world().create("Panel", canvas);
  auto& group = panel.addComponent<InteractionGroup>();
  auto& button = control<Button>(panel, "B", 0);
  auto& counter = button.object().addComponent<PressCounter>();
  auto& toggle = control<Toggle>(panel, "T", 200);
  int clicks = 0;
  button.onClick.subscribe([&] { ++clicks; });

  struct Case {
    bool groupOn, ownOn;
    int clicks;
  };
  for (Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
    group.interactable = c.groupOn;
    button.interactable = c.ownOn;
    toggle.interactable = c.ownOn;
    clicks = 0;
    counter.downs = counter.ups = 0;
    bool wasOn = toggle.isOn();
    dispatcher->click({10, 10});
    dispatcher->click({10, 210});
    EXPECT_EQ(clicks, c.clicks) << c.groupOn << c.ownOn;
    EXPECT_EQ(toggle.isOn() != wasOn, c.clicks == 1);
    EXPECT_FALSE(button.isPressed());
    // The raw press reaches the object whatever the flags say.
    EXPECT_EQ(counter.downs, 1);
    EXPECT_EQ(counter.ups, 1);
  }

  // A group that ignores its parents lets its controls act under a blocked parent.
  group.interactable = false;
  button.interactable = true;
  button.object().addComponent<InteractionGroup>().ignoreParentGroups = true;
  clicks = 0;
  dispatcher->click({10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasEvents, InputFieldEditsByTypingAndByCode) {
  auto& field = control<InputField>(*canvas, "Field", 0);
  auto& label = world().create("Text", &field.object()).addComponent<Text>();
  field.textComponent = Ref<Text>(&label);
  std::vector<std::string> changes, ends;
  field.onValueChanged.subscribe([&](const std::string& s) { changes.push_back(s); });
  field.onEndEdit.subscribe([&](const std::string& s) { ends.push_back(s); });

  field.setText("ab");
  field.setText("ab");  // no change, no event
  EXPECT_EQ(changes, (std::vector<std::string>{"ab"}));

  // Typing needs the focus; the frame's input goes through the input module.
  Input::queueText("x");
  frame();
  EXPECT_EQ(field.text(), "ab");
  dispatcher->click({10, 10});
  EXPECT_TRUE(field.isFocused());
  Input::queueText("cñ");
  frame();
  Input::queueKey(Key::Backspace, true);
  frame();
  Input::queueKey(Key::Backspace, false);
  Input::queueKey(Key::Return, true);
  frame();
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abcñ", "abc"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(label.text, "abc");

  // Focus moving elsewhere ends the edit as well.
  dispatcher->click({10, 10});
  dispatcher->click({10, 500});
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(CanvasEvents, PasswordInputShowsMaskedTextAndBlockedInputTakesNoKeys) {
  auto& field = control<InputField>(*canvas, "Password", 0);
  auto& label = world().create("Text", &field.object()).addComponent<Text>();
  field.textComponent = Ref<Text>(&label);
  field.contentType = InputContentType::Password;
  field.setText("sécret");
  EXPECT_EQ(field.text(), "sécret");
  EXPECT_EQ(label.text, "******");

  dispatcher->click({10, 10});
  field.interactable = false;
  dispatcher->enterText("x");
  EXPECT_EQ(field.text(), "sécret");
}

TEST_F(CanvasEvents, DropdownSelectionAndPicking) {
  auto& dd = control<Dropdown>(*canvas, "Choice", 400);
  auto& caption = world().create("Caption", &dd.object()).addComponent<Text>();
  dd.captionText = Ref<Text>(&caption);
  std::vector<int> changes;
  dd.onValueChanged.subscribe([&](int v) { changes.push_back(v); });

  EXPECT_EQ(dd.value(), -1);
  dd.setValue(2);
  EXPECT_EQ(dd.value(), -1);  // no choices, no selection
  dd.addOptions({"uno", "dos", "tres"});
  EXPECT_EQ(dd.value(), 0);
  EXPECT_EQ(caption.text, "uno");
  dd.setValue(7);
  EXPECT_EQ(dd.value(), 2);

  // A click opens the list below the control; a click on the second row picks it.
  dispatcher->click({10, 450});
  ASSERT_TRUE(dd.isExpanded());
  dispatcher->click({10, 250});
  EXPECT_EQ(dd.value(), 1);
  EXPECT_FALSE(dd.isExpanded());
  EXPECT_EQ(caption.text, "dos");
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));

  dd.clearOptions();
  EXPECT_FALSE(dd.hasSelection());
  EXPECT_FALSE(dd.selectedText().has_value());
}

TEST_F(CanvasEvents, ScrollbarValueStaysWithinZeroAndOne) {
  auto& bar = control<Scrollbar>(*canvas, "Bar", 0);
  std::vector<float> values;
  bar.onValueChanged.subscribe([&](float v) { values.push_back(v); });
  bar.setValue(1.5f);
  bar.setValue(-1);
  bar.setValue(0.25f);
  EXPECT_EQ(values, (std::vector<float>{1, 0, 0.25f}));
}

TEST_F(CanvasEvents, OnlyTheCurrentDispatcherActs) {
  auto& second = world().create("Second");
  second.addComponent<EventDispatcher>();
  second.addComponent<PointerInputModule>();
  auto& b = control<Button>(*canvas, "B", 0);
  int clicks = 0;
  b.onClick.subscribe([&] { ++clicks; });
  EXPECT_EQ(EventDispatcher::current(), dispatcher);

  Input::queueMouseMove({10, 10});
  Input::queueMouseButton(0, true);
  frame();
  Input::queueMouseButton(0, false);
  frame();
  EXPECT_EQ(clicks, 1);
  // A finger's tap is a click as well.
  Input::queueTouch(3, {20, 20}, TouchPhase::Began);
  frame();
  Input::queueTouch(3, {20, 20}, TouchPhase::Ended);
  frame();
  EXPECT_EQ(clicks, 2);

  dispatcher->object().setActive(false);
  EXPECT_EQ(EventDispatcher::current(), second.getComponent<EventDispatcher>());
}

}  // namespace
