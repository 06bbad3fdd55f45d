#include "engine/widgets/UserAuthorization.h"

#include "engine/core/StaticState.h"

namespace engine {
namespace {

struct State {
  int granted = 0;
  int requests = 0;
  UserAuthorization::Answerer answerer;
};

State& state() {
  static State s;
  return s;
}

const bool registered = [] {
  StaticState::registerReset([] { state() = State{}; });
  return true;
}();

}  // namespace

void AuthorizationRequest::answer(bool granted) {
  if (done_) return;
  done_ = true;
  granted_ = granted;
  UserAuthorization::record(flags_, granted);
}

void UserAuthorization::record(int flags, bool granted) {
  if (granted)
    state().granted |= flags;
  else
    state().granted &= ~flags;
}

std::shared_ptr<AuthorizationRequest> UserAuthorization::request(int flags) {
  auto r = std::make_shared<AuthorizationRequest>(flags);
  ++state().requests;
  if (state().answerer) {
    auto answerer = state().answerer;
    answerer(r);
  } else {
    r->answer(true);
  }
  return r;
}

bool UserAuthorization::has(int flags) { return (state().granted & flags) == flags; }

void UserAuthorization::setAnswerer(Answerer answerer) { state().answerer = std::move(answerer); }

int UserAuthorization::requestCount() { return state().requests; }

}  // namespace engine
