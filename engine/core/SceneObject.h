#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

// An object of the scene graph: a name, a tag, an active flag, a transform, children and
// components. Objects are made and owned by the World (World::create).
class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // hierarchy
  SceneObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  // Moves this object under a new parent (nullptr: to the scene's roots), keeping its world
  // position when asked.
  void setParent(SceneObject* parent, bool keepWorldPosition = false);
  size_t siblingIndex() const;
  void setSiblingIndex(size_t index);
  void setAsLastSibling();
  // A descendant by a path of names separated by "/", active or not.
  SceneObject* find(std::string_view path) const;
  // The path of names from the root down to this object.
  std::string path() const;
  bool isDescendantOf(const SceneObject& ancestor) const;

  // components
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // On this object or its descendants, depth first; only active objects unless asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  // Calls a method by name on every component of this object that has it. With
  // receiverRequired, an object without such a method is reported as an error.
  void sendMessage(std::string_view method, const std::any& argument = {}, bool receiverRequired = false);
  // Calls a method by name on every component of this object and of its descendants that are
  // active in the hierarchy.
  void broadcastMessage(std::string_view method, const std::any& argument = {}, bool receiverRequired = false);

  // Keeps this object's root across scene loads.
  void keepAcrossLoads();
  bool isKeptAcrossLoads() const;

  bool isDestroyMarked() const { return destroyMarked_; }
  uint64_t serial() const { return serial_; }
  std::shared_ptr<SceneObject> selfPointer() { return shared_from_this(); }
  bool isAliveForRefs() const { return !destroyed_; }

 private:
  friend class World;
  friend class Transform;

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }
  void attach(std::shared_ptr<Component> c);
  void updateActiveInHierarchy(bool parentActive);
  bool deliver(std::string_view method, const std::any& argument);
  void broadcastInto(std::string_view method, const std::any& argument, bool& received);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keptAcrossLoads_ = false;
  bool destroyMarked_ = false;
  bool destroyed_ = false;
  uint64_t serial_ = 0;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine
