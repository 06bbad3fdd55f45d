#include <vector>

#include "engine/core/StaticState.h"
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

}  // namespace detail

void HttpClient::poll() {
  auto& st = detail::state();
  // Copy first: a finished request leaves the set.
  std::vector<HttpRequest*> running(st.running.begin(), st.running.end());
  for (auto* r : running) r->collect();
}

size_t HttpClient::runningCount() { return detail::state().running.size(); }

}  // namespace engine::net
