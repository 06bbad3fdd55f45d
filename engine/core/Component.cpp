/*
 * Forwards a component's requests to its scene object and world, and keeps the table of methods
 * callable by name. Tasks, delayed calls and changes of the enabled flag are passed on to the
 * world together with this component. Starting a task or a delayed call needs an attached object,
 * while stopping, cancelling and querying accept having none.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored here, so on an inactive object the change is kept but the world is
  // not told.
  if (!object_ || destroyed_ || !object_->activeInHierarchy()) return;
  if (enabled)
    world().componentBecameActive(*this);
  else
    world().componentBecameInactive(*this);
}

bool Component::isActiveAndEnabled() const {
  return object_ && !destroyed_ && enabled_ && object_->activeInHierarchy();
}

TaskHandle Component::startTask(Task task) { return world().startTask(*this, std::move(task)); }
void Component::stopAllTasks() {
  if (object_) world().stopTasks(*this);
}

void Component::invoke(const std::string& method, double delaySeconds) { world().invoke(*this, method, delaySeconds); }
void Component::cancelInvoke() {
  if (object_) world().cancelInvoke(*this);
}
bool Component::isInvoking(const std::string& method) const { return object_ && world().isInvoking(*this, method); }

void Component::expose(std::string method, std::function<void()> fn) {
  exposeWithArgument(std::move(method), [fn = std::move(fn)](const std::any&) { fn(); });
}

void Component::exposeWithArgument(std::string method, std::function<void(const std::any&)> fn) {
  for (auto& m : methods_)
    if (m.name == method) {
      m.fn = std::move(fn);
      return;
    }
  methods_.push_back({std::move(method), std::move(fn)});
}

bool Component::hasMethod(std::string_view method) const {
  for (auto& m : methods_)
    if (m.name == method) return true;
  return false;
}

bool Component::callByName(std::string_view method, const std::any& argument) {
  for (auto& m : methods_)
    if (m.name == method) {
      // The method may drop this component or replace its own entry in methods_, so a shared
      // pointer and a copy of the function keep both alive until the call returns.
      auto keep = shared_from_this();
      auto fn = m.fn;
      fn(argument);
      return true;
    }
  return false;
}

}  // namespace engine
