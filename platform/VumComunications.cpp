/*
 * Sends the platform's requests and limits how long they may take. POST and GET put the configured
 * base address before the given path, add the app token and a reply size cap, and hand the request
 * to a watching task before returning it. Caller and watcher then hold the same request, and the
 * watcher releases it if it is not done in time. The connection check stands apart: it asks a
 * separate site address and reports through one of two delegates.
 */
#include "platform/VumComunications.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"
#include "platform/VumEndpoints.h"

namespace Qerto::Framework::Managers {

namespace {

// Frame lengths are kept in whole nanoseconds, so frames adding up to exactly TIME_OUT may sum
// to a hair above it; that is not "more than" TIME_OUT.
constexpr double TIME_OUT_TOLERANCE = 1e-6;

engine::net::Headers tokenHeader() {
  return {{std::string(VumEndpoints::APP_TOKEN_HEADER), VumComunications::VUM_APP_TOKEN()}};
}

engine::net::ReplyLimits capOf(int64_t bytes, const char* setting) { return {static_cast<size_t>(bytes), setting}; }

engine::net::ReplyLimits apiLimits() { return capOf(PlatformConfig::current().maxReplyBytes, "maxReplyBytes"); }

void watch(const VumComunications::RequestHandle& handle) {
  VumComunications* instance = VumComunications::Instance();
  if (!instance) {
    // The request already exists at this point and goes on; it only lacks the TIME_OUT watch.
    engine::Log::warning("No VumComunications to watch the request to " + handle->url() +
                         "; only the HTTP layer's own limits apply");
    return;
  }
  instance->startTask(VumComunications::WaitForRequest(handle));
}

}  // namespace

VumComunications::VumComunications() : URLType(PlatformConfig::current().URLType) {}

void VumComunications::Init() { object().keepAcrossLoads(); }

const std::string& VumComunications::VUM_APP_TOKEN() { return PlatformConfig::current().appToken; }

std::string VumComunications::currentURL() {
  VumComunications* instance = Instance();
  // The instance's URLType starts as the configured one and takes precedence while an instance
  // exists.
  EUrlType type = instance ? instance->URLType : PlatformConfig::current().URLType;
  switch (type) {
    // The plain and HTTPS types share one address, so the scheme is whatever the configured text
    // contains.
    case EUrlType::Development:
    case EUrlType::DevelopmentHTTPS:
      return PlatformConfig::current().developmentURL;
    case EUrlType::Production:
    case EUrlType::ProductionHTTPS:
      return PlatformConfig::current().productionURL;
  }
  return "";
}

VumComunications::RequestHandle VumComunications::POST(const std::string& url, const Form& post,
                                                       const engine::net::Headers& extra) {
  engine::net::Headers headers = tokenHeader();
  headers.insert(headers.end(), extra.begin(), extra.end());
  auto handle = engine::net::HttpRequest::post(currentURL() + url, post, headers, apiLimits());
  watch(handle);
  return handle;
}

VumComunications::RequestHandle VumComunications::GET(const std::string& url) {
  auto handle = engine::net::HttpRequest::get(currentURL() + url, tokenHeader(), apiLimits());
  watch(handle);
  return handle;
}

// Adds up frame times until the request is done or the limit is passed. The handle is taken by
// value so that it stays valid across the suspensions.
engine::Task VumComunications::WaitForRequest(RequestHandle handle) {
  double elapsed = 0;
  while (!handle->isDone()) {
    // Tested after isDone, so a request that finished in the frame that passes the limit is not
    // released.
    if (elapsed > TIME_OUT + TIME_OUT_TOLERANCE) {
      handle->release();
      break;
    }
    engine::World* world = engine::World::current();
    // Without a current world nothing is added, so the limit does not come closer during those
    // frames.
    elapsed += world ? world->time().deltaTime() : 0.0;
    co_await engine::NextFrame{};
  }
}

engine::Task VumComunications::CheckInternetConnection(
    Qerto::Framework::Delegates::SimpleDelegate<> connectionOKDelegate,
    Qerto::Framework::Delegates::SimpleDelegate<> noConnectionDelegate) {
  if (VumApp::isDebugOn()) engine::Log::info("Checking Internet connection...");
  const PlatformConfig& config = PlatformConfig::current();
  // Created directly rather than through GET, so it carries no app token, gets no base address,
  // has its own size cap and is not under the TIME_OUT watch.
  auto probe = engine::net::HttpRequest::get(config.siteURL, {}, capOf(config.maxProbeBytes, "maxProbeBytes"));
  co_await probe;
  // Whatever failed() reports counts as no connection. One delegate at most is called, and an
  // empty one is skipped.
  if (probe->failed()) {
    if (VumApp::isDebugOn()) engine::Log::error("Internet connection error: " + *probe->error());
    if (noConnectionDelegate) noConnectionDelegate();
  } else {
    if (VumApp::isDebugOn()) engine::Log::info("Internet connection found!");
    if (connectionOKDelegate) connectionOKDelegate();
  }
}

}  // namespace Qerto::Framework::Managers
