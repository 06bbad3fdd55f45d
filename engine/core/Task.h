#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Component;

// What a suspended frame task waits for. The world's task phase checks it once per frame.
struct TaskWait {
  enum class Kind { None, NextFrame, GameTime, Condition, Other };
  Kind kind = Kind::None;
  int64_t frame = 0;                // NextFrame: the frame in which the wait began
  double until = 0;                 // GameTime: the game time at which the wait is over
  std::function<bool()> condition;  // Condition / Other: true once the wait is over
};

// Shared between a running task and everyone holding a TaskHandle to it.
struct TaskState {
  bool done = false;
  bool stopped = false;  // ended by deactivation, destruction or stopTask rather than by finishing
};

// awaitables ---------------------------------------------------------------------------------

struct NextFrame {};

// Seconds of game time.
struct WaitSeconds {
  double seconds;
};

// A condition checked once per frame, in the task phase.
struct WaitUntil {
  std::function<bool()> condition;
};

// Anything that tells when it is done, such as an HTTP request handle.
template <class T>
concept DoneFlag = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};

class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
  bool valid() const { return state_ != nullptr; }
  bool isDone() const { return !state_ || state_->done; }
  bool wasStopped() const { return state_ && state_->stopped; }
  const std::shared_ptr<TaskState>& state() const { return state_; }

 private:
  std::shared_ptr<TaskState> state_;
};

// A frame task: a C++20 coroutine that the world resumes once its wait is over. It does nothing
// until it is started on a component (Component::startTask), which runs it at once up to its first
// suspension. Awaiting a not yet started Task starts it on the same component and waits for it.
class Task {
 public:
  struct promise_type {
    TaskWait wait;
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(const TaskHandle& h);
    std::suspend_always await_transform(Task&& child);
    template <class T>
    requires DoneFlag<T> std::suspend_always await_transform(std::shared_ptr<T> flag) {
      wait = TaskWait{TaskWait::Kind::Other, 0, 0, [flag] { return flag->isDone(); }};
      return {};
    }

    // Set by the world when the task is started; the component the task belongs to.
    Component* owner = nullptr;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { destroy(); }

  bool valid() const { return static_cast<bool>(h_); }
  // Hands the coroutine over to the world's scheduler.
  Handle release() { return std::exchange(h_, {}); }

 private:
  void destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

}  // namespace engine
