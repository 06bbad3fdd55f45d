#include <vector>

#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpClientState.h"
#include "engine/net/HttpRequest.h"

namespace engine::net {

namespace detail {

namespace {
void resetBrowserState(ClientState& st) {
  // Copy first: aborting takes the request out of the set.
  std::vector<HttpRequest*> running(st.running.begin(), st.running.end());
  for (auto* r : running) r->release();
  st.settings = HttpSettings{};
}
}  // namespace

ClientState& state() {
  // Never destroyed: requests kept in class state may outlive every other static object.
  static ClientState* s = [] {
    auto* created = new ClientState;
    StaticState::registerReset([created] { resetBrowserState(*created); });
    return created;
  }();
  return *s;
}

void ensureFrameHook() {
  auto& st = state();
  if (!st.hookAlive.expired()) return;
  World* world = World::current();
  if (!world) return;
  auto alive = std::make_shared<int>(0);
  st.hookAlive = alive;
  world->addFrameHook(FramePhase::BeforeTasks, [alive] { HttpClient::poll(); });
}

}  // namespace detail

const HttpSettings& HttpClient::settings() { return detail::state().settings; }

void HttpClient::configure(HttpSettings settings) { detail::state().settings = std::move(settings); }

// The browser trusts what the system trusts; a local server's certificate is trusted there.
void HttpClient::setCaFile(std::string caFile) { detail::state().settings.caFile = std::move(caFile); }

void HttpClient::poll() {
  auto& st = detail::state();
  // Copy first: a finished request leaves the set.
  std::vector<HttpRequest*> running(st.running.begin(), st.running.end());
  for (auto* r : running) r->collect();
}

size_t HttpClient::runningCount() { return detail::state().running.size(); }

}  // namespace engine::net
