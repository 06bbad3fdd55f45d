#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace engine {

class SceneObject;
class Transform;
class World;

// A behaviour attached to a scene object. The world calls the steps below; a derived class
// overrides the ones it needs.
//
//   onCreate           once, when the component exists on an object active in the hierarchy, or
//                      when its object first becomes active (in a scene load: after all objects
//                      of the scene were made)
//   onFirstActivation  once, before the first per-frame step, while active and enabled
//   onEnable/onDisable when the component becomes active and enabled, or stops being so
//   update             once per frame while active and enabled
//   onDestroy          when it is destroyed, if onCreate ran
//   onAppQuit          when the app quits
//   onAppPause         when the app is paused or resumed
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isCreated() const { return created_; }

  // Frame tasks. Starting a task on an object that is not active in the hierarchy does nothing
  // but write a warning; the returned handle is then already done.
  TaskHandle startTask(Task task);
  void stopAllTasks();

  // Calls by name. A delayed call fires at its game time whether or not the object is active.
  void invoke(const std::string& method, double delaySeconds);
  void cancelInvoke();
  bool isInvoking(const std::string& method) const;

  // Calls a method registered with expose; false when this component has no method of that name.
  bool callByName(std::string_view method, const std::any& argument = {});
  bool hasMethod(std::string_view method) const;

  std::shared_ptr<Component> selfPointer() { return shared_from_this(); }
  bool isAliveForRefs() const { return !destroyed_; }

 protected:
  virtual void onCreate() {}
  virtual void onFirstActivation() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void update() {}
  virtual void onDestroy() {}
  virtual void onAppQuit() {}
  virtual void onAppPause(bool paused) { (void)paused; }

  // Registers a method that can be called by name (delayed calls, messages, broadcasts). A later
  // registration of the same name replaces the earlier one, so a derived class can override.
  void expose(std::string method, std::function<void()> fn);
  void exposeWithArgument(std::string method, std::function<void(const std::any&)> fn);

 private:
  friend class World;
  friend class SceneObject;

  struct Method {
    std::string name;
    std::function<void(const std::any&)> fn;
  };

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledSent_ = false;  // onEnable ran and onDisable has not since
  bool destroyMarked_ = false;
  bool destroyed_ = false;
  size_t slot_ = 0;  // index in the world's component list
  std::vector<Method> methods_;
};

}  // namespace engine
