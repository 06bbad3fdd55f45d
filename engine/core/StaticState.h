#pragma once

#include <functional>

namespace engine {

// Class state (singleton registrations, caches in memory) lives for the whole process. Holders
// register a reset here so that a test can start from a clean process state.
class StaticState {
 public:
  static void registerReset(std::function<void()> reset);
  static void resetAll();
};

}  // namespace engine
