#include "engine/physics/TriggerVolume.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

bool overlaps(const BoxCollider& a, const BoxCollider& b) {
  Vec3 amin, amax, bmin, bmax;
  a.worldBounds(amin, amax);
  b.worldBounds(bmin, bmax);
  return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
         bmin.z <= amax.z;
}

}  // namespace

void TriggerVolume::onEnable() {
  if (hook_ == 0) hook_ = world().addFrameHook(FramePhase::BeforeTasks, [this] { check(); });
}

void TriggerVolume::onDisable() {
  if (hook_ != 0) world().removeFrameHook(hook_);
  hook_ = 0;
  inside_.clear();
}

void TriggerVolume::check() {
  if (!isActiveAndEnabled()) return;
  auto keep = selfPointer();
  std::vector<Ref<BoxCollider>> now;
  std::vector<BoxCollider*> own = object().getComponents<BoxCollider>();
  std::vector<BoxCollider*> volume;
  for (auto* b : own)
    if (b->enabled()) volume.push_back(b);
  if (!volume.empty()) {
    for (auto* c : Physics::activeColliders(world())) {
      if (&c->object() == &object()) continue;
      bool hit = std::any_of(volume.begin(), volume.end(), [&](BoxCollider* v) { return overlaps(*v, *c); });
      if (hit) now.emplace_back(c);
    }
  }
  auto contains = [](const std::vector<Ref<BoxCollider>>& list, BoxCollider* c) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<BoxCollider>& r) { return r.get() == c; });
  };
  std::vector<Ref<BoxCollider>> previous = std::move(inside_);
  inside_ = now;
  for (auto& r : previous) {
    BoxCollider* c = r.get();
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
