/*
 * Turns a built request into a GET or a form POST and, once a reply is in, logs a 401 a single
 * time, using a flag that a static-state reset clears.
 */
#include "platform/VumRequestFlow.h"

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "platform/PlayerCredentials.h"

namespace Qerto::Framework::Managers::VumRequestFlow {

namespace {

constexpr long UNAUTHORIZED = 401;

bool tokenRefusalLogged = false;

// The constant exists for its initialiser, which registers the reset during static initialisation;
// after a reset the next 401 is logged again.
const bool tokenRefusalResetRegistered = [] {
  engine::StaticState::registerReset([] { tokenRefusalLogged = false; });
  return true;
}();

}  // namespace

VumComunications::RequestHandle Send(const VumEndpoints::Request& request, const std::string& playerId) {
  if (request.method == VumEndpoints::Method::GET) return VumComunications::GET(request.path);
  engine::net::Headers extra;
  // Only a POST gets this far, so playerId has no effect on a GET. Without a stored credential the
  // request still goes out, just without the header.
  if (auto credential = PlayerCredentials::Of(playerId))
    extra.emplace_back(std::string(VumEndpoints::PLAYER_CREDENTIAL_HEADER), std::move(*credential));
  return VumComunications::POST(request.path, request.form, extra);
}

void NoteOutcome(const engine::net::HttpRequest& request) {
  if (request.status() != UNAUTHORIZED || tokenRefusalLogged) return;
  tokenRefusalLogged = true;
  engine::Log::error("The platform server refused the app's token (401 for " + request.url() +
                     "): every request of the platform fails until the server knows this app's token "
                     "(the app token of the configuration, --app-token)");
}

}  // namespace Qerto::Framework::Managers::VumRequestFlow
