/*
 * Asks the registered claimers in the order they were added and stops at the first that claims the
 * point; without claimers, nothing is claimed.
 */
#include "engine/core/PointerClaims.h"

#include <vector>

namespace engine {
namespace {

std::vector<PointerClaims::Claimer>& claimers() {
  static std::vector<PointerClaims::Claimer> list;
  return list;
}

}  // namespace

void PointerClaims::add(Claimer claimer) { claimers().push_back(std::move(claimer)); }

bool PointerClaims::claimed(const World& world, Vec2 screen) {
  for (const auto& c : claimers())
    if (c(world, screen)) return true;
  return false;
}

}  // namespace engine
