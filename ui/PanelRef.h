#pragma once

#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The UI root's handle to a panel of a feature that sits above the root and the platform. It keeps
// its target as a component, so holding one needs no definition of T: the feature's code (which
// includes the panel) uses it as a T, the platform reaches it as a PanelBase or by a part it
// implements. Like engine::Ref, it counts as missing once its target is destroyed.
template <class T>
class PanelRef {
 public:
  PanelRef() = default;
  template <class U>
  requires std::is_convertible_v<U*, T*> PanelRef(U* target)
      : target_(static_cast<engine::Component*>(static_cast<T*>(target))) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> PanelRef(const engine::Ref<U>& target) : PanelRef(target.get()) {}

  T* get() const { return static_cast<T*>(target_.get()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return target_.get() != nullptr; }

  engine::Component* component() const { return target_.get(); }
  PanelBase* panel() const { return dynamic_cast<PanelBase*>(target_.get()); }
  // The target by a part it implements, or null.
  template <class Part>
  Part* as() const {
    return dynamic_cast<Part*>(target_.get());
  }

 private:
  engine::Ref<engine::Component> target_;
};

}  // namespace Qerto::Framework::UI
