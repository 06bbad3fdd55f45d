/*
 * Keeps one node of the scene tree in step with its world: the active flags, the place among the
 * parent's children or the world's roots, and calls passed to components by name. The cached
 * hierarchy flag is the object's own flag combined with its parent's, so setActive and setParent
 * both end in updateActiveInHierarchy, which recomputes the subtree and then has the world enable
 * or disable components. Changes to the tree or its active flags are reported through
 * structureChanged.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::attach(std::shared_ptr<Component> c) {
  // Must be set before registerComponent, which reads it to decide whether the component goes
  // active at once; onCreate and onEnable can thus run before addComponent returns.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_.registerComponent(ref);
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as lying under an active parent.
  updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
  // Settle every flag of the subtree first, so that a component's enable or disable step sees
  // the hierarchy as it now is; then notify in hierarchy order.
  std::vector<std::shared_ptr<SceneObject>> changed;
  std::vector<std::pair<SceneObject*, bool>> stack{{this, parentActive}};
  while (!stack.empty()) {
    auto [o, pa] = stack.back();
    stack.pop_back();
    bool now = pa && o->activeSelf_;
    // An unchanged object ends the walk, since its children were computed from the same value.
    // Switching on an object below an inactive parent stops right here.
    if (now == o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = now;
    changed.push_back(o->shared_from_this());
    // Pushed in reverse so that the first child is popped first: parents come before children and
    // siblings keep their order.
    for (size_t i = o->children_.size(); i-- > 0;) stack.push_back({o->children_[i].get(), now});
  }
  if (!changed.empty()) world_.structureChanged();
  for (auto& o : changed) {
    // A callback earlier in this loop may have destroyed the object, which empties its component
    // list.
    if (o->destroyMarked_ && o->components_.empty()) continue;
    if (o->activeInHierarchy_)
      world_.objectActivated(*o);
    else
      world_.objectDeactivated(*o);
  }
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPosition) {
  if (parent == parent_) return;
  // Either case would close a loop, and the upward walks in path() and isDescendantOf would never
  // end.
  if (parent && (parent == this || parent->isDescendantOf(*this))) {
    Log::error("Cannot make '" + name_ + "' a child of its own descendant '" + parent->name() + "'");
    return;
  }
  // Read while the old parent still applies.
  Vec3 worldPos = transform_.position();
  // Detaching drops the tree's owning pointer; this one bridges the gap until the object is in its
  // new list.
  auto self = shared_from_this();
  world_.detach(*this);
  parent_ = parent;
  transform_.markPoseChanged();
  if (parent)
    parent->children_.push_back(self);
  else
    world_.roots_.push_back(self);
  world_.structureChanged();
  // Only the position is kept: local rotation and scale stay as they are and now combine with the
  // new parent's.
  if (keepWorldPosition) transform_.setPosition(worldPos);
  updateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

size_t SceneObject::siblingIndex() const {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void SceneObject::setSiblingIndex(size_t index) {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  size_t from = siblingIndex();
  auto self = list[from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // Clamped after the removal, so an index past the end means last: with 3 siblings, index 3
  // becomes 2.
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), self);
  world_.structureChanged();
}

void SceneObject::setAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  setSiblingIndex(list.size());
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    // The first child with a matching name is taken for good. If the first "a" has no "b", "a/b"
    // gives null even when a later "a" has one.
    for (auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

bool SceneObject::deliver(std::string_view method, const std::any& argument) {
  bool received = false;
  // Copied because a called method may add or destroy components; one destroyed on the way is
  // skipped.
  auto comps = components_;
  for (auto& c : comps)
    if (!c->destroyed_ && c->callByName(method, argument)) received = true;
  return received;
}

void SceneObject::sendMessage(std::string_view method, const std::any& argument, bool receiverRequired) {
  bool received = deliver(method, argument);
  if (!received && receiverRequired)
    Log::error("SendMessage " + std::string(method) + " has no receiver! (object '" + name_ + "')");
}

void SceneObject::broadcastInto(std::string_view method, const std::any& argument, bool& received) {
  if (!activeInHierarchy_) return;
  if (deliver(method, argument)) received = true;
  auto kids = children_;
  for (auto& c : kids) c->broadcastInto(method, argument, received);
}

void SceneObject::broadcastMessage(std::string_view method, const std::any& argument, bool receiverRequired) {
  bool received = false;
  broadcastInto(method, argument, received);
  if (!received && receiverRequired)
    Log::error("BroadcastMessage " + std::string(method) + " has no receiver! (object '" + name_ + "')");
}

void SceneObject::keepAcrossLoads() {
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  // The flag sits on the root because scene loading decides root by root, so it covers the whole
  // tree.
  root->keptAcrossLoads_ = true;
}

bool SceneObject::isKeptAcrossLoads() const {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->keptAcrossLoads_;
}

}  // namespace engine
