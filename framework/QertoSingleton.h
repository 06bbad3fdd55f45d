#pragma once

#include <memory>

#include "engine/core/StaticState.h"

namespace Qerto::Framework::Utils {

// A plain object that exists once: T derives from QertoSingleton<T> and can be made without
// arguments. Holders share the object, so Destroy() only forgets the registration; whoever still
// holds the old object keeps it.
template <class T>
class QertoSingleton {
 public:
  static std::shared_ptr<T> Instance() {
    registerResetOnce();
    if (!instance) instance = std::make_shared<T>();
    return instance;
  }

  // Clears the shared registration, whichever object it is called on.
  void Destroy() { instance.reset(); }

 protected:
  static inline std::shared_ptr<T> instance;

 private:
  static void registerResetOnce() {
    static const bool registered = [] {
      engine::StaticState::registerReset([] { instance.reset(); });
      return true;
    }();
    (void)registered;
  }
};

}  // namespace Qerto::Framework::Utils
