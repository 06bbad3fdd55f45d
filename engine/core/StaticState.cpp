#include "engine/core/StaticState.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

void StaticState::registerReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void StaticState::resetAll() {
  for (auto& r : resets()) r();
}

}  // namespace engine
