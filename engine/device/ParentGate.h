#pragma once

#include <functional>

namespace engine::device {

// Every way out of the app (an address opened with the system, another app launched) waits here
// for a grown-up. The UI fills in the question; without one a required gate opens nothing, so a
// way out can never slip past it. Off, every way out goes on at once (kiosks, tests).
class ParentGate {
 public:
  // Puts the question and calls `answered` once: true when it was answered right, false when it
  // was closed or failed.
  using Question = std::function<void(std::function<void(bool passed)> answered)>;

  static bool required();
  static void setRequired(bool required);
  static void setQuestion(Question question);

  // Runs `leave` now when the gate is off, later when the question is passed, never otherwise.
  // False when a required gate has no question to ask.
  static bool pass(std::function<void()> leave);

  static void reset();
};

}  // namespace engine::device
