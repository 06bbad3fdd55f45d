/*
 * Holds back actions that leave the app until a question is passed; the switch and the question
 * live in one shared state, which a registered reset puts back to off and without a question.
 */
#include "engine/device/ParentGate.h"

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"

namespace engine::device {
namespace {

struct GateState {
  bool required = false;
  ParentGate::Question question;
};

GateState& gateState() {
  static GateState s;
  return s;
}

// Initialised with the program's namespace-scope objects, only for the side effect of registering
// the reset.
[[maybe_unused]] const bool gateRegistered = [] {
  StaticState::registerReset([] { ParentGate::reset(); });
  return true;
}();

}  // namespace

bool ParentGate::required() { return gateState().required; }
void ParentGate::setRequired(bool required) { gateState().required = required; }
void ParentGate::setQuestion(Question question) { gateState().question = std::move(question); }

bool ParentGate::pass(std::function<void()> leave) {
  auto& s = gateState();
  if (!s.required) {
    leave();
    return true;
  }
  if (!s.question) {
    Log::warning("Parent gate: no question to ask, nothing opened");
    return false;
  }
  // The question may be replaced while it is up; the answer goes to the way out that asked.
  Question question = s.question;
  question([leave = std::move(leave)](bool passed) {
    if (!passed) {
      Log::info("Parent gate closed, nothing opened");
      return;
    }
    Log::info("Parent gate passed");
    leave();
  });
  // True here means the question was put, not that it was passed; `leave` may still be dropped.
  return true;
}

void ParentGate::reset() { gateState() = GateState{}; }

}  // namespace engine::device
