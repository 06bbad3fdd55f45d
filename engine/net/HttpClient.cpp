#include "engine/net/HttpClient.h"

#include <memory>
#include <utility>

#include "engine/core/World.h"
#include "engine/net/HttpClientState.h"

// The parts of the client that do not depend on the transfer backend (HttpClientCurl.cpp, or
// HttpClientBrowser.cpp in the browser build).
namespace engine::net {

namespace detail {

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

// Only libcurl reads the file; the browser trusts what the system trusts, and a local server's
// certificate is trusted there.
void HttpClient::setCaFile(std::string caFile) { detail::state().settings.caFile = std::move(caFile); }

}  // namespace engine::net
