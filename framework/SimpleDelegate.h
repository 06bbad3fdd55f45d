#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"

namespace Qerto::Framework::Delegates {

// A callback without result holding one target: a free function, a lambda or other callable, or
// an object with one of its methods. It may be empty; callers test it before invoking, and
// invoking an empty one throws std::bad_function_call.
//
// A reply that may carry no record takes a nullable argument type
// (SimpleDelegate<std::optional<UserLoginData>> or SimpleDelegate<std::shared_ptr<...>>).
//
// A component bound with its method is held as a handle: once the component is destroyed the
// call does nothing but write a warning. A plain object bound through a shared pointer is kept
// alive by the callback.
template <class... Args>
class SimpleDelegate {
  static_assert(sizeof...(Args) <= 2, "SimpleDelegate takes at most two arguments");

 public:
  SimpleDelegate() = default;
  SimpleDelegate(std::nullptr_t) {}

  // The constraint keeps copies and moves of a delegate away from this constructor.
  template <class F>
  requires(!std::same_as<std::remove_cvref_t<F>, SimpleDelegate> &&
           !std::same_as<std::remove_cvref_t<F>, std::nullptr_t> && std::invocable<F&, Args...>)
      SimpleDelegate(F&& target) {  // NOLINT(bugprone-forwarding-reference-overload)
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>> || std::is_member_pointer_v<std::remove_cvref_t<F>>) {
      if (!target) return;
    }
    fn_ = std::forward<F>(target);
  }

  template <class C, class M>
  requires std::derived_from<C, engine::Component> && std::is_member_function_pointer_v<M> SimpleDelegate(C* component,
                                                                                                          M method) {
    if (!component || !method) return;
    engine::Ref<C> target(component);
    fn_ = [target, method](Args... args) {
      if (C* c = target.get())
        std::invoke(method, c, std::forward<Args>(args)...);
      else
        engine::Log::warning("A callback to a destroyed " + engine::typeFullName<C>() + " was not called");
    };
  }

  template <class C, class M>
  requires std::is_member_function_pointer_v<M> SimpleDelegate(std::shared_ptr<C> object, M method) {
    if (!object || !method) return;
    fn_ = [object = std::move(object), method](Args... args) {
      std::invoke(method, *object, std::forward<Args>(args)...);
    };
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(std::nullptr_t) const { return !fn_; }

  void operator()(Args... args) const { fn_(std::forward<Args>(args)...); }
  void Invoke(Args... args) const { fn_(std::forward<Args>(args)...); }

 private:
  std::function<void(Args...)> fn_;
};

}  // namespace Qerto::Framework::Delegates
