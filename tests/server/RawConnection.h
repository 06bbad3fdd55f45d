#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <string_view>

namespace server_tests {

// A client that speaks to a port byte by byte, as a slow or hostile one would: a TCP connection
// from a chosen loopback address, optionally TLS (the certificate is not checked).
class RawConnection {
 public:
  RawConnection(int port, const char* from = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return socket_ >= 0; }
  bool startTls();
  bool send(std::string_view bytes);
  // What arrives until the server closes the connection or `within` has passed; `closed` tells
  // which.
  std::string read(std::chrono::milliseconds within, bool& closed);

 private:
  int socket_ = -1;
  SSL_CTX* context_ = nullptr;
  SSL* tls_ = nullptr;
};

}  // namespace server_tests
