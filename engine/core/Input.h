#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Key {
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Escape,
  Return,
  Backspace,
  Delete,
  Tab,
  Space,
  Home,
  End,
  Back
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

// The input of the current frame. Backends (the window, the headless runner, tests) queue events
// at any time; the world applies them at the start of each frame (its input phase), so every
// component sees the same state for the whole frame: a key released in this frame reads as
// released during all of this frame and no longer in the next one.
class Input {
 public:
  // what components read
  static bool getKey(Key key);
  static bool getKeyDown(Key key);
  static bool getKeyUp(Key key);
  static Vec2 mousePosition();
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static float mouseScrollDelta();
  static const std::vector<Touch>& touches();
  static int touchCount();
  // Text typed in this frame (UTF-8).
  static const std::string& inputString();

  // what backends queue
  static void queueKey(Key key, bool down);
  static void queueMouseMove(Vec2 position);
  static void queueMouseButton(int button, bool down);
  static void queueScroll(float delta);
  static void queueTouch(int fingerId, Vec2 position, TouchPhase phase);
  static void queueText(const std::string& utf8);

  // Applies the queued events; called by the world at the start of a frame.
  static void beginFrame();
  static void reset();
};

}  // namespace engine
