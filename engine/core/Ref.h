#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// A non-owning handle to a scene object or component. Once its target is destroyed the handle
// counts as missing: it compares equal to nullptr and get() returns nullptr. Keep a Ref wherever a
// raw pointer could outlive its target.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : p_(other.weak()) {}
  // From a live target; a null pointer gives a missing handle.
  Ref(T* p) {
    if (p) p_ = std::dynamic_pointer_cast<T>(p->selfPointer());
  }

  T* get() const {
    if (p_.expired()) return nullptr;
    auto s = p_.lock();
    // Something else may still hold the target after the world destroyed it.
    if constexpr (requires { s->isAliveForRefs(); }) {
      if (s && !s->isAliveForRefs()) return nullptr;
    }
    return s.get();
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { p_.reset(); }

  const std::weak_ptr<T>& weak() const { return p_; }

 private:
  std::weak_ptr<T> p_;
};

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
