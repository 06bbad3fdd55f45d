/*
 * Finds which colliders overlap the volume and reports the changes. Enabling registers a frame
 * hook that runs check(), which builds the current list, compares it with inside_ from the last
 * run and raises left before entered.
 */
#include "engine/physics/TriggerVolume.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

struct TriggerBounds {
  Vec3 min, max;
  explicit TriggerBounds(const BoxCollider& c) { c.worldBounds(min, max); }
  bool overlaps(const TriggerBounds& b) const {
    return min.x <= b.max.x && b.min.x <= max.x && min.y <= b.max.y && b.min.y <= max.y && min.z <= b.max.z &&
           b.min.z <= max.z;
  }
};

}  // namespace

void TriggerVolume::onEnable() {
  // A hook_ of 0 means none is registered, so enabling twice does not add a second one.
  if (hook_ == 0) hook_ = world().addFrameHook(FramePhase::BeforeTasks, [this] { check(); });
}

void TriggerVolume::onDisable() {
  if (hook_ != 0) world().removeFrameHook(hook_);
  hook_ = 0;
  inside_.clear();
}

void TriggerVolume::check() {
  if (!isActiveAndEnabled()) return;
  // Held until the end, because handlers of the events below may destroy this component.
  auto keep = selfPointer();
  std::vector<Ref<BoxCollider>> now;
  std::vector<BoxCollider*> own = object().getComponents<BoxCollider>();
  std::vector<TriggerBounds> volume;
  for (auto* b : own)
    if (b->enabled()) volume.emplace_back(*b);
  if (!volume.empty()) {
    for (auto* c : Physics::activeColliders(world())) {
      if (&c->object() == &object()) continue;
      const TriggerBounds bounds(*c);
      bool hit = std::any_of(volume.begin(), volume.end(), [&](const TriggerBounds& v) { return v.overlaps(bounds); });
      if (hit) now.emplace_back(c);
    }
  }
  auto contains = [](const std::vector<Ref<BoxCollider>>& list, BoxCollider* c) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<BoxCollider>& r) { return r.get() == c; });
  };
  // inside_ is replaced before any event, so a handler calling inside() sees the new state. The
  // loops walk the local lists, which a handler cannot change by disabling the volume and clearing
  // inside_.
  std::vector<Ref<BoxCollider>> previous = std::move(inside_);
  inside_ = now;
  for (auto& r : previous) {
    BoxCollider* c = r.get();
    // With A and B before and B and C now, left reports A and entered reports C.
    if (c && c->isActiveAndEnabled() && !contains(now, c)) left(*c);
  }
  for (auto& r : now) {
    BoxCollider* c = r.get();
    if (c && !contains(previous, c)) entered(*c);
  }
}

std::vector<BoxCollider*> TriggerVolume::inside() const {
  std::vector<BoxCollider*> out;
  for (auto& r : inside_)
    if (auto* c = r.get()) out.push_back(c);
  return out;
}

}  // namespace engine
