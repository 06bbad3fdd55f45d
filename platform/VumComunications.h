#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/net/HttpRequest.h"
#include "framework/QertoMonoSingleton.h"
#include "framework/SimpleDelegate.h"
#include "platform/EUrlType.h"

namespace Qerto::Framework::Managers {

// The platform client's one road to the server: the base address of the chosen server, the app
// token on every request, form POSTs and plain GETs each watched by a 5 s watchdog on frame
// time, and the connectivity probe against the public web site.
//
// It survives scene loads, so a request or flush in flight is not cut off by a scene change.
class VumComunications : public Qerto::Framework::Utils::QertoMonoSingleton<VumComunications> {
 public:
  using RequestHandle = std::shared_ptr<engine::net::HttpRequest>;
  // Form fields in the order the caller added them.
  using Form = engine::net::Form;

  // Set in the scene; an instance made on demand takes the configured server.
  EUrlType URLType;

  // Seconds of frame time a request may take before it is abandoned.
  static constexpr float TIME_OUT = 5.0f;

  VumComunications();

  // The app token of the configuration (40 lowercase hexadecimal characters).
  static const std::string& VUM_APP_TOKEN();
  // Base address of every request: the development or the production server, both HTTPS; empty
  // for a URLType outside the four values.
  static std::string currentURL();

  // Starts a form POST / a GET of currentURL() + url with the token header (and a POST with the
  // extra headers after it), and its watchdog on the instance. The caller waits on the returned
  // handle.
  static RequestHandle POST(const std::string& url, const Form& post, const engine::net::Headers& extra = {});
  static RequestHandle GET(const std::string& url);
  // The watchdog: abandons the request on the first frame at which more than TIME_OUT seconds of
  // frame time have passed since it was sent.
  static engine::Task WaitForRequest(RequestHandle handle);

  // Probes the public web site root (plain GET, no token, no watchdog) and runs exactly one of
  // the callbacks when it is over. Started by the caller on its own component.
  static engine::Task CheckInternetConnection(Qerto::Framework::Delegates::SimpleDelegate<> connectionOKDelegate,
                                              Qerto::Framework::Delegates::SimpleDelegate<> noConnectionDelegate);

  void Init() override;
};

}  // namespace Qerto::Framework::Managers
