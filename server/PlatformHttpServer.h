#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/ApiRequests.h"
#include "server/HeaderDeadlines.h"
#include "server/PlatformService.h"
#include "server/RequestThreads.h"
#include "server/ServerConfig.h"

struct MHD_Daemon;

namespace vum::server {

// The service on the network: the API over HTTPS below "/wsmobile/v1", and the public site root
// and pictures over plain HTTP for the clients' connectivity probe. Both listen on the configured
// address (loopback unless told otherwise).
//
// Each port is an event-driven front: a few threads watch every connection, so a connection that
// is slow to shake hands or to send costs memory, not a thread. A request is refused from its
// head (method, path, token, declared length) before any of its body is read; only a request whose
// body is in goes to the request threads, and its connection is set aside meanwhile. Connections
// are capped per client address and in all, and each request's headers have a deadline.
class PlatformHttpServer {
 public:
  PlatformHttpServer(PlatformService& service, const ServerConfig& config);
  ~PlatformHttpServer();
  PlatformHttpServer(const PlatformHttpServer&) = delete;
  PlatformHttpServer& operator=(const PlatformHttpServer&) = delete;

  // Binds both ports and starts serving in background threads; throws when a port cannot be bound.
  void start();
  void stop();

  int httpsPort() const { return httpsPort_; }
  int probePort() const { return probePort_; }

  // The open files a server with this cap of connections per port may need; start() raises the
  // process's soft limit towards it, as far as the hard limit allows, and warns when that is short.
  static std::uint64_t openFilesWanted(int maxConnections);

 private:
  void raiseOpenFileLimit() const;
  struct Callbacks;  // the HTTP library's calls into this server
  MHD_Daemon* listen(bool tls, int port, HeaderDeadlines& deadlines);

  ServerConfig config_;
  ApiRequests requests_;
  std::string certificate_;
  std::string key_;
  std::unique_ptr<RequestThreads> threads_;
  std::unique_ptr<HeaderDeadlines> apiDeadlines_;
  std::unique_ptr<HeaderDeadlines> siteDeadlines_;
  MHD_Daemon* api_ = nullptr;
  MHD_Daemon* site_ = nullptr;
  int httpsPort_ = 0;
  int probePort_ = 0;
};

}  // namespace vum::server
