#pragma once

#include <cstddef>
#include <string>

namespace engine::net {

struct HttpSettings {
  // A PEM file of further authorities to trust (a local server's), used with the system's
  // certificate folder; empty for the system's store alone. Certificates and host names are
  // always verified, with or without this file.
  std::string caFile;
  // Limits of every request: a black-holed network ends in a failure instead of a request that
  // never finishes.
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
};

// The shared transfer engine of every HttpRequest: one libcurl multi handle, advanced once per
// frame by a hook in the current world's network phase (FramePhase::BeforeTasks), installed when
// the first request of a world starts. No thread of ours, no blocking call; name resolution runs
// in libcurl's own helper threads. Requests started while no world exists advance only through
// poll().
class HttpClient {
 public:
  static const HttpSettings& settings();
  // Applies to requests started afterwards.
  static void configure(HttpSettings settings);
  static void setCaFile(std::string caFile);

  // Advances every running request and finishes those that ended. The frame hook calls it; code
  // without a world may call it directly.
  static void poll();
  static size_t runningCount();
};

}  // namespace engine::net
