#pragma once

#include <memory>
#include <thread>

#include "server/PlatformService.h"
#include "server/ServerConfig.h"

namespace httplib {
class Server;
class SSLServer;
}  // namespace httplib

namespace vum::server {

// The service on the network: the API over HTTPS below "/wsmobile/v1", and the public site root
// over plain HTTP for the clients' connectivity probe. Both listen on the configured address
// (loopback unless told otherwise) and run their own request threads.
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

 private:
  void handleApi(const void* request, void* response);

  PlatformService& service_;
  ServerConfig config_;
  std::unique_ptr<httplib::SSLServer> api_;
  std::unique_ptr<httplib::Server> probe_;
  std::thread apiThread_;
  std::thread probeThread_;
  int httpsPort_ = 0;
  int probePort_ = 0;
};

}  // namespace vum::server
