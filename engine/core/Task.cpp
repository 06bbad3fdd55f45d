/*
 * Turns what a frame task awaits into a TaskWait in its promise and suspends; the world's task
 * phase decides when to resume. A game-time wait is stored as its end time, not its length.
 */
#include "engine/core/Task.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

std::suspend_always Task::promise_type::await_transform(NextFrame) {
  World* w = World::current();
  wait = TaskWait{TaskWait::Kind::NextFrame, w ? w->time().frameCount() : 0, 0, {}};
  return {};
}

std::suspend_always Task::promise_type::await_transform(WaitSeconds s) {
  World* w = World::current();
  wait = TaskWait{TaskWait::Kind::GameTime, 0, (w ? w->time().time() : 0) + s.seconds, {}};
  return {};
}

std::suspend_always Task::promise_type::await_transform(WaitUntil u) {
  wait = TaskWait{TaskWait::Kind::Condition, 0, 0, std::move(u.condition)};
  return {};
}

std::suspend_always Task::promise_type::await_transform(const TaskHandle& h) {
  const auto& state = h.state();
  // An empty handle counts as done, so the wait ends at the next check.
  wait = TaskWait{TaskWait::Kind::Other, 0, 0, [state] { return !state || state->done; }};
  return {};
}

std::suspend_always Task::promise_type::await_transform(Task&& child) {
  TaskHandle h = owner ? owner->startTask(std::move(child)) : TaskHandle();
  return await_transform(h);
}

}  // namespace engine
