#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners. A listener given an owner is dropped once the owner is gone, so a
// destroyed component is never called.
template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  int subscribe(Fn fn) { return add(std::weak_ptr<void>(), false, std::move(fn)); }
  int subscribe(const std::weak_ptr<void>& owner, Fn fn) { return add(owner, true, std::move(fn)); }
  void unsubscribe(int id) {
    for (auto& l : listeners_)
      if (l.id == id) l.fn = nullptr;
  }

  void operator()(Args... args) {
    // Listeners added while the event runs wait for the next time.
    size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
      auto& l = listeners_[i];
      if (!l.fn || (l.owned && l.owner.expired())) continue;
      Fn fn = l.fn;
      fn(args...);
    }
    std::erase_if(listeners_, [](const Listener& l) { return !l.fn || (l.owned && l.owner.expired()); });
  }

  size_t size() const { return listeners_.size(); }

 private:
  struct Listener {
    int id;
    std::weak_ptr<void> owner;
    bool owned;
    Fn fn;
  };
  int add(std::weak_ptr<void> owner, bool owned, Fn fn) {
    int id = next_++;
    listeners_.push_back({id, std::move(owner), owned, std::move(fn)});
    return id;
  }
  std::vector<Listener> listeners_;
  int next_ = 1;
};

}  // namespace engine
