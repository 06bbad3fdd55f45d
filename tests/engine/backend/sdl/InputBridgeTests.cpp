/*
 * Feeds hand-made SDL events to InputBridge and checks what arrives in Input and in the canvas
 * controls. The fixture sends each event with the same letterbox and world, and a call to frame()
 * then lets the world take in what was sent. How many events are sent before a frame is part of
 * what is tested: some tests send one at a time, others a whole burst. The letterbox mapping and
 * the key table are also tested alone, without a world.
 */
#include <gtest/gtest.h>

#include "engine/backend/sdl/InputBridge.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using namespace engine::canvas;
using engine::sdl::InputBridge;
using engine::sdl::Letterbox;

// Window points count y from the top, screen points from the bottom, so the expected y is turned
// over.
TEST(SdlLetterbox, FitsTheFrameAndMapsWindowPointsToTheScreen) {
  struct Case {
    int windowW, windowH;
    SDL_Rect destination;
    float wx, wy;
    // Empty when the window point lies on a bar.
    std::optional<Vec2> screen;
  };
  const Case cases[] = {
      {320, 180, {0, 0, 320, 180}, 0, 0, Vec2{0, 180}},         // same size: top-left is the top of the screen
      {640, 480, {0, 60, 640, 360}, 320, 240, Vec2{160, 90}},   // bars above and below
      {640, 480, {0, 60, 640, 360}, 100, 30, std::nullopt},     // on the upper bar
      {1000, 360, {180, 0, 640, 360}, 180, 360, Vec2{0, 0}},    // bars left and right; bottom-left corner
      {1000, 360, {180, 0, 640, 360}, 900, 100, std::nullopt},  // on the right bar
  };
  for (const Case& c : cases) {
    // The smaller ratio decides the size: for 640 x 480 the ratios are 2 and 2.67, so the frame is
    // 640 x 360 and the 120 rows left over split into two bars of 60. Window point (320, 240) is
    // then (240 - 60) / 2 = 90 below the frame's top, and 180 - 90 = 90 above its bottom.
    const Letterbox box = Letterbox::fit({320, 180}, c.windowW, c.windowH);
    EXPECT_EQ(box.destination.x, c.destination.x) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(box.destination.y, c.destination.y) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(box.destination.w, c.destination.w) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(box.destination.h, c.destination.h) << c.windowW << "x" << c.windowH;
    auto got = box.toScreen(c.wx, c.wy);
    // Has to stop the test on a mismatch, because the block below reads both values.
    ASSERT_EQ(got.has_value(), c.screen.has_value()) << c.wx << "," << c.wy;
    if (got) {
      EXPECT_FLOAT_EQ(got->x, c.screen->x);
      EXPECT_FLOAT_EQ(got->y, c.screen->y);
    }
  }
}

// Two SDL keys may share one engine key, as both Enter keys do, and a letter has none.
TEST(SdlInputBridgeKeys, SdlKeysMapToEngineKeys) {
  const std::pair<SDL_Keycode, std::optional<Key>> cases[] = {
      {SDLK_ESCAPE, Key::Escape},   {SDLK_AC_BACK, Key::Back},        {SDLK_RETURN, Key::Return},
      {SDLK_KP_ENTER, Key::Return}, {SDLK_BACKSPACE, Key::Backspace}, {SDLK_UP, Key::UpArrow},
      {SDLK_SPACE, Key::Space},     {SDLK_a, std::nullopt},
  };
  for (auto& [sdlKey, key] : cases) EXPECT_EQ(InputBridge::keyOf(sdlKey), key) << SDL_GetKeyName(sdlKey);
}

// A 320x180 frame in a 640x480 window: window y 60..420 is the frame, two window pixels per
// frame pixel.
class SdlInputBridge : public testing_support::WorldTest {
 protected:
  SdlInputBridge() {
    // Must agree with the frame size given to the letterbox below, or pointer positions and canvas
    // layout would use different units.
    Camera::setScreenSize({320, 180});
    auto& es = world().create("EventSystem");
    dispatcher = &es.addComponent<EventDispatcher>();
    canvasObject = &world().create("Canvas");
    canvasObject->addComponent<Canvas>().setReferenceResolution({320, 180});
    // The button covers the frame's left half.
    auto& b = world().create("Button", canvasObject);
    // Frame x 0 to 160, which is window x 0 to 320.
    b.addComponent<RectTransform>().place({0, 0}, {0.5f, 1}, {}, {});
    b.addComponent<Image>();
    button = &b.addComponent<Button>();
    button->onClick.subscribe([this] { ++clicks; });
    // Runs one frame with the new objects before a test sends its first event.
    frame();
  }

  // The default for which stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks a click SDL made
  // from a touch.
  static SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // Finger positions are fractions of the window, 0 to 1, not pixels as for the mouse.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a small fixed array; a longer text would be cut to fit it.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
  }
  static SDL_Event key(SDL_Keycode k, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  }
  // Press and release with no frame between them, so the key is already up when the world next
  // runs.
  void tap(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    send(key(k, true, mod));
    send(key(k, false, mod));
  }
  void send(const SDL_Event& e) { bridge.handle(e, box, world()); }

  // Adds a field over the right half, clear of the button, and focuses it after a frame has run
  // with it. Each call makes another field, which stays in the world until it is destroyed.
  InputField& focusedField() {
    auto& o = world().create("Field", canvasObject);
    o.addComponent<RectTransform>().place({0.5f, 0}, {1, 1}, {}, {});
    o.addComponent<Image>();
    auto& field = o.addComponent<InputField>();
    frame();
    dispatcher->setFocus(&o);
    return field;
  }

  Letterbox box = Letterbox::fit({320, 180}, 640, 480);
  InputBridge bridge;
  EventDispatcher* dispatcher;
  SceneObject* canvasObject;
  Button* button;
  int clicks = 0;
};

TEST_F(SdlInputBridge, MouseClickReachesInputAndTheCanvas) {
  send(mouseButton(true, 100, 240));
  frame();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  // 100 / 2 = 50 across; (240 - 60) / 2 = 90 down, which is also 90 up from the bottom of 180.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 50);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 90);
  send(mouseButton(false, 100, 240));
  frame();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_EQ(clicks, 1);

  // A press on the bar above the frame is not a press on the frame.
  send(mouseButton(true, 100, 20));
  send(mouseButton(false, 100, 20));
  EXPECT_EQ(clicks, 1);
  // Mouse events SDL makes from touches are dropped: the touches come on their own.
  send(mouseButton(true, 100, 240, SDL_TOUCH_MOUSEID));
  send(mouseButton(false, 100, 240, SDL_TOUCH_MOUSEID));
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputBridge, TouchesGetSmallFingerIdsAndTapTheCanvas) {
  send(finger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f));  // window (160, 240): frame (80, 90)
  // Lands at frame x 240, right of the button, so only the first finger can click it.
  send(finger(SDL_FINGERDOWN, 9002, 0.75f, 0.5f));
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touches()[0].fingerId, 0);
  EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(Input::touches()[0].position.x, 80);
  EXPECT_FLOAT_EQ(Input::touches()[0].position.y, 90);
  EXPECT_EQ(Input::touches()[1].fingerId, 1);
  send(finger(SDL_FINGERUP, 7001, 0.25f, 0.5f));
  frame();
  EXPECT_EQ(clicks, 1);
  // The freed id goes to the next finger.
  send(finger(SDL_FINGERDOWN, 7003, 0.25f, 0.5f));
  frame();
  bool sawNewFinger = false;
  // Looks through all touches, as the place of the new finger in the list is not part of the rule.
  for (const Touch& t : Input::touches()) sawNewFinger |= t.fingerId == 0 && t.phase == TouchPhase::Began;
  EXPECT_TRUE(sawNewFinger);
}

TEST_F(SdlInputBridge, TypedTextAndKeysReachTheFocusedFieldOnce) {
  for (bool withModule : {false, true}) {
    SCOPED_TRACE(withModule ? "with a pointer input module" : "without one");
    // The module is added in the second round only and stays, so the round without it has to come
    // first.
    if (withModule) dispatcher->object().addComponent<PointerInputModule>();
    InputField& field = focusedField();
    // One event a frame: each is seen once, also the key still held in the next frame.
    send(text("ab"));
    frame();
    send(key(SDLK_BACKSPACE, true));
    frame();
    send(key(SDLK_BACKSPACE, false));
    send(text("é"));
    frame();
    // A second frame with nothing new: text or a key handled twice would show in the field. The
    // expected course is ab, a, aé.
    frame();
    EXPECT_EQ(field.text(), "aé");
    EXPECT_FALSE(Input::getKeyDown(Key::Backspace));
    send(key(SDLK_ESCAPE, true));
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    // Releases the key so that the next round starts with none held.
    send(key(SDLK_ESCAPE, false));
    frame();
  }
}

TEST_F(SdlInputBridge, TextAndEditingKeysOfOneFrameReachTheFieldInTheOrderTyped) {
  for (bool withModule : {false, true}) {
    SCOPED_TRACE(withModule ? "with a pointer input module" : "without one");
    if (withModule) dispatcher->object().addComponent<PointerInputModule>();
    InputField& field = focusedField();
    field.contentType = InputContentType::Password;
    // All before one frame, as a fast typist or a paste with corrections arrives.
    send(text("ab"));
    tap(SDLK_BACKSPACE);  // a
    send(text("c"));      // ac
    tap(SDLK_LEFT);
    send(text("x"));  // axc
    tap(SDLK_HOME);
    tap(SDLK_DELETE);  // xc
    tap(SDLK_END);
    send(text("é"));  // xcé
    frame();
    EXPECT_EQ(field.text(), "xcé");
    // One star for each character, not each byte: é takes two bytes in UTF-8.
    EXPECT_EQ(field.displayText(), "***");
    ASSERT_TRUE(field.textComponent.get() == nullptr || field.textComponent->text == "***");
    field.setText("");
    frame();
  }
}

TEST_F(SdlInputBridge, TabAndShiftTabMoveTheFocusInReadingOrder) {
  for (bool withModule : {false, true}) {
    SCOPED_TRACE(withModule ? "with a pointer input module" : "without one");
    if (withModule) dispatcher->object().addComponent<PointerInputModule>();
    InputField& field = focusedField();  // right of the button, on the same row
    tap(SDLK_TAB);
    frame();
    EXPECT_EQ(dispatcher->focused(), &button->object()) << "from the last control back to the first";
    EXPECT_FALSE(field.isFocused());
    send(key(SDLK_LSHIFT, true));
    // Shift is sent both as a key of its own and as the modifier on Tab, as a keyboard does.
    tap(SDLK_TAB, KMOD_LSHIFT);
    send(key(SDLK_LSHIFT, false));
    frame();
    EXPECT_EQ(dispatcher->focused(), &field.object());
    EXPECT_TRUE(field.isFocused());
    // Clicks add up over both rounds, so the check is against the count so far.
    const int before = clicks;
    tap(SDLK_TAB);
    // Sent in the same frame as Tab, so the focus has to move before Return is handled, or the
    // press would go to the field.
    tap(SDLK_RETURN);  // presses the focused button
    frame();
    EXPECT_EQ(clicks, before + 1);
    dispatcher->setFocus(nullptr);
    // Leaves the button as the only control; a leftover field would change where Tab goes in the
    // next round.
    world().destroy(field.object());
    frame();
  }
}

}  // namespace
