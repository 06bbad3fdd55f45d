#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace engine {

// Builds the objects of one scene.
using SceneBuilder = std::function<void(World&)>;
// Makes a new object (and its children) from a template.
using Template = std::function<SceneObject&(World&)>;

// The scene graph, the frame loop and everything scheduled on it. One frame runs, in order:
//
//   1. input            (queued Input events applied, then FramePhase::Input hooks)
//   2. first activation of new components
//   3. per-frame steps
//   4. network polling  (FramePhase::BeforeTasks hooks)
//   5. frame tasks whose wait is over
//   6. due calls by name
//   7. destruction of what was marked, then a requested scene load
//   8. render           (FramePhase::Render hooks)
//   9. audio mix        (FramePhase::Audio hooks)
enum class FramePhase { Input, BeforeTasks, Render, Audio };

class World {
 public:
  World();
  ~World();  // NOLINT(bugprone-exception-escape): see World.cpp
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the app (or a test) runs; the first world made becomes current.
  static World* current();
  static void setCurrent(World* world);

  // objects ------------------------------------------------------------------------------------
  SceneObject& create(std::string name, SceneObject* parent = nullptr);
  SceneObject& instantiate(const Template& from, SceneObject* parent = nullptr);
  // Marks for destruction at the end of the frame.
  void destroy(SceneObject& object);
  void destroy(Component& component);
  // Destroys at once.
  void destroyImmediate(SceneObject& object);
  void destroyImmediate(Component& component);

  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
  // Depth first over the roots in order; only objects active in the hierarchy unless asked.
  void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = false) const;
  // An active object by name, or by a path of names from a root ("Canvas/LoginPanel").
  SceneObject* find(std::string_view nameOrPath) const;
  // An object by path, active or not.
  SceneObject* findIncludingInactive(std::string_view path) const;

  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    forEachObjectUntil(
        [&](SceneObject& o) {
          found = o.getComponent<T>();
          return found != nullptr;
        },
        includeInactive);
    return found;
  }
  // In hierarchy order. The answer is kept per type until objects or components come, go, move
  // or change activity, so asking every frame costs a copy rather than a walk of the world.
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    TypeIndexEntry& entry = typeIndexEntry(typeSlot<T>(), includeInactive);
    if (entry.version != structureVersion_) {
      entry.found.clear();
      forEachObject(
          [&](SceneObject& o) {
            for (auto* t : o.getComponents<T>()) entry.found.push_back(t);
          },
          includeInactive);
      entry.version = structureVersion_;
    }
    std::vector<T*> out;
    out.reserve(entry.found.size());
    for (void* p : entry.found) out.push_back(static_cast<T*>(p));
    return out;
  }

  // frame loop ---------------------------------------------------------------------------------
  void step(double seconds);
  void step(const SimulatedClock& clock) { step(clock.frameSeconds()); }
  struct RunLimits {
    double realSeconds = 10;  // give up after this much wall-clock time
    bool paced = false;       // never let game time run ahead of the wall clock
    double frameSeconds = 1.0 / 60.0;
  };
  // Runs frames until the condition holds (checked before each frame) or the limit is reached;
  // true when the condition held. Paced runs let replies of a real server arrive at the game
  // time a person would see them.
  bool runUntil(const std::function<bool()>& condition, RunLimits limits);
  bool runUntil(const std::function<bool()>& condition) { return runUntil(condition, RunLimits{}); }
  // Runs as many frames as cover the given game time.
  void runFor(double seconds, double frameSeconds = 1.0 / 60.0);
  void runFrames(int frames, double frameSeconds = 1.0 / 60.0);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  int addFrameHook(FramePhase phase, std::function<void()> fn);
  void removeFrameHook(int id);

  // app events ---------------------------------------------------------------------------------
  void pause(bool paused);
  bool isPaused() const { return paused_; }
  // Sends the quit step to every component, then destroys every object.
  void quit();
  bool hasQuit() const { return quit_; }

  // scenes -------------------------------------------------------------------------------------
  void registerScene(int index, SceneBuilder builder);
  // Loads at once when no frame is running, otherwise at the end of the current frame: every
  // object not kept across loads is destroyed, the new scene's objects are made, then their
  // creation steps run in object order, then sceneLoaded fires.
  void loadScene(int index);
  int currentScene() const { return currentScene_; }
  Event<int>& sceneLoaded() { return sceneLoaded_; }

  // tasks and calls by name (used by Component) -------------------------------------------------
  TaskHandle startTask(Component& owner, Task task);
  void stopTasks(const Component& owner);
  size_t runningTaskCount() const;
  void invoke(Component& target, const std::string& method, double delay);
  void cancelInvoke(const Component& target);
  bool isInvoking(const Component& target, const std::string& method) const;

 private:
  friend class SceneObject;
  friend class Component;

  struct RunningTask {
    Task::Handle handle;
    const Component* owner;
    bool stopRequested = false;
  };
  struct Invocation {
    std::weak_ptr<Component> target;
    const Component* key;
    std::string method;
    int64_t due;
    uint64_t order;
  };
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };

  struct TypeIndexEntry {
    uint64_t version = 0;
    std::vector<void*> found;
  };

  bool forEachObjectUntil(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const;
  // Called whenever the hierarchy, its activity or a component list changes, before anything is
  // told of it, so that a lookup from a callback already sees the change.
  void structureChanged() { ++structureVersion_; }
  // A small number of its own for every type asked for, fixed for the life of the program.
  template <class T>
  static size_t typeSlot() {
    static const size_t slot = newTypeSlot();
    return slot;
  }
  static size_t newTypeSlot();
  TypeIndexEntry& typeIndexEntry(size_t slot, bool includeInactive) const;
  void registerComponent(Component& c);
  void componentBecameActive(Component& c);
  void componentBecameInactive(Component& c);
  void runCreation(Component& c);
  void objectActivated(SceneObject& o);
  void objectDeactivated(SceneObject& o);
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& c);
  void detach(SceneObject& object);
  // index: where the task is expected in tasks_.
  void resumeTask(Task::Handle h, size_t index);
  void finishTask(Task::Handle h, bool stopped);
  bool waitIsOver(const TaskWait& wait) const;
  void runHooks(FramePhase phase);
  void runTaskPhase();
  void runInvokePhase();
  void runDestroyPhase();
  void doLoadScene(int index);
  void compactComponents();

  Time time_;
  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;  // creation order; null where destroyed
  size_t nullComponents_ = 0;
  std::vector<std::weak_ptr<Component>> pendingStart_;
  std::vector<Task::Handle> resuming_;  // tasks running right now, innermost last
  std::vector<RunningTask> tasks_;
  std::vector<Invocation> invocations_;
  uint64_t invocationOrder_ = 0;
  std::vector<std::weak_ptr<SceneObject>> destroyObjects_;
  std::vector<std::weak_ptr<Component>> destroyComponents_;
  std::vector<Hook> hooks_;
  int nextHook_ = 1;
  std::map<int, SceneBuilder> scenes_;
  int currentScene_ = -1;
  int pendingScene_ = -1;
  Event<int> sceneLoaded_;
  bool inFrame_ = false;
  bool building_ = false;
  std::vector<std::weak_ptr<Component>> deferredCreation_;
  bool paused_ = false;
  bool quit_ = false;
  uint64_t nextSerial_ = 1;
  uint64_t structureVersion_ = 1;
  // Two entries per type slot: active objects only, then inactive ones too.
  mutable std::vector<TypeIndexEntry> typeIndex_;
};

}  // namespace engine
