#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace Qerto::Framework::Utils {

// Base of the managers that live as a component and exist once: T derives from
// QertoMonoSingleton<T>, and each T has its own registration.
//
// Instance() finds the one active component of T in the running world or, when there is none,
// makes an object "Instance of <full type name>" for it, then calls Init() (so an instance made
// on demand gets Init twice: once from its own creation step, once from the look-up). A
// component of T registers itself on creation when none is registered; destroying any component
// of T clears the registration; after the app's quit step Instance() gives none for good.
//
// A derived class that overrides onCreate, onDestroy or onAppQuit calls the base's from its own.
template <class T>
class QertoMonoSingleton : public engine::Component {
 public:
  static T* Instance() {
    registerResetOnce();
    if (applicationIsQuitting) {
      engine::Log::warning("[Singleton] Instance '" + engine::typeFullName<T>() +
                           "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    if (!instance) {
      engine::World* world = engine::World::current();
      if (!world) {
        engine::Log::error("[Singleton " + engine::typeFullName<T>() + "] No world is running; no instance can exist");
        return nullptr;
      }
      instance = engine::Ref<T>(world->findObjectOfType<T>());
      if (world->findObjectsOfType<T>().size() > 1) {
        engine::Log::error("[Singleton " + engine::typeFullName<T>() +
                           "] Something went wrong, more than 1 instance found!");
        return instance.get();
      }
      if (!instance) {
        engine::SceneObject& holder = world->create("Instance of " + engine::typeFullName<T>());
        instance = engine::Ref<T>(&holder.addComponent<T>());
      }
      if (T* registered = instance.get()) static_cast<QertoMonoSingleton&>(*registered).Init();
    }
    return instance.get();
  }

  // The start-up work of a manager; may run more than once on the same instance.
  virtual void Init() {}

  // Whether this component is the registered instance (a duplicate stays alive unregistered).
  bool isRegisteredInstance() const { return instance.get() == static_cast<const T*>(this); }

 protected:
  void onCreate() override {
    registerResetOnce();
    if (instance) return;
    instance = engine::Ref<T>(static_cast<T*>(this));
    Init();
  }
  // Any component of T going away clears the registration, registered or not; the next
  // Instance() searches again.
  void onDestroy() override { instance.reset(); }
  void onAppQuit() override {
    registerResetOnce();
    applicationIsQuitting = true;
  }

  static inline bool applicationIsQuitting = false;
  static inline engine::Ref<T> instance;

 private:
  static void registerResetOnce() {
    static const bool registered = [] {
      engine::StaticState::registerReset([] {
        applicationIsQuitting = false;
        instance.reset();
      });
      return true;
    }();
    (void)registered;
  }
};

}  // namespace Qerto::Framework::Utils
