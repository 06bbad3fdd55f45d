#pragma once

#include <memory>
#include <unordered_set>

#include "engine/net/HttpClient.h"

namespace engine::net {
class HttpRequest;
}

// Internal to engine/net: the state shared by HttpClient and HttpRequest.
namespace engine::net::detail {

struct ClientState {
  void* multi = nullptr;  // CURLM*
  HttpSettings settings;
  std::unordered_set<HttpRequest*> running;
  // Alive while the frame hook of some world exists; the hook owns the other reference.
  std::weak_ptr<void> hookAlive;
};

ClientState& state();
// Makes sure the current world polls the client once per frame.
void ensureFrameHook();

}  // namespace engine::net::detail
