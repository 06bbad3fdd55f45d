/*
 * Keeps the granted permissions as bits in one shared state. request creates a request and passes
 * it to the answerer, or grants it at once when none is set; the request's answer then goes
 * through record into the shared bits, which has() reads.
 */
#include "engine/widgets/UserAuthorization.h"

#include "engine/core/StaticState.h"

namespace engine {
namespace {

struct AuthorizationState {
  int granted = 0;
  int requests = 0;
  UserAuthorization::Answerer answerer;
};

AuthorizationState& authorizationState() {
  static AuthorizationState s;
  return s;
}

const bool authorizationRegistered = [] {
  StaticState::registerReset([] { authorizationState() = AuthorizationState{}; });
  return true;
}();

}  // namespace

void AuthorizationRequest::answer(bool granted) {
  // Only the first answer counts; later ones change neither the request nor the bits.
  if (done_) return;
  done_ = true;
  granted_ = granted;
  UserAuthorization::record(flags_, granted);
}

// A refusal also takes back earlier grants: with bits 3 granted, refusing 1 leaves 2.
void UserAuthorization::record(int flags, bool granted) {
  if (granted)
    authorizationState().granted |= flags;
  else
    authorizationState().granted &= ~flags;
}

std::shared_ptr<AuthorizationRequest> UserAuthorization::request(int flags) {
  auto r = std::make_shared<AuthorizationRequest>(flags);
  ++authorizationState().requests;
  if (authorizationState().answerer) {
    // Called through a copy, so an answerer may replace itself through setAnswerer while it runs.
    auto answerer = authorizationState().answerer;
    answerer(r);
  } else {
    r->answer(true);
  }
  // With an answerer set, the request may still be unanswered here.
  return r;
}

// Every asked bit must be granted: with only 1 granted, asking for 3 gives false.
bool UserAuthorization::has(int flags) { return (authorizationState().granted & flags) == flags; }

void UserAuthorization::setAnswerer(Answerer answerer) { authorizationState().answerer = std::move(answerer); }

int UserAuthorization::requestCount() { return authorizationState().requests; }

}  // namespace engine
