/*
 * Owns the scene tree and drives it in frames. step() advances time and then runs a fixed order of
 * phases: input, first activations, updates, tasks, delayed calls by name, destruction, render and
 * audio. Flags on each component keep its creation, enabling, disabling and destruction in order.
 * Since callbacks may change the world at almost any point, destroyed components leave null slots,
 * ended tasks empty handles and removed hooks empty functions, which are cleared out later.
 * destroy() merely queues an object or component for the destroy phase, while destroyImmediate
 * acts at once.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {

World* currentWorld = nullptr;

// Game-time waits end on the frame whose time reaches them; this absorbs rounding of the frame
// length into whole nanoseconds.
constexpr int64_t kWaitToleranceNs = 1000;

int64_t toNs(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e9)); }

}  // namespace

World::World() {
  // A second world does not displace the first. It becomes current while it steps, resumes a task
  // or is torn down, or through setCurrent.
  if (!currentWorld) currentWorld = this;
}

// A component that throws while its world goes ends the program, as from any destructor.
World::~World() {  // NOLINT(bugprone-exception-escape)
  World* previous = currentWorld;
  // Callbacks run by the teardown must find this world as the current one.
  currentWorld = this;
  while (!roots_.empty()) destroyNow(*roots_.back());
  // Coroutines are owned by hand through their handles, so those still left have to be destroyed
  // here.
  for (auto& t : tasks_)
    if (t.handle) t.handle.destroy();
  tasks_.clear();
  currentWorld = previous == this ? nullptr : previous;
}

World* World::current() { return currentWorld; }
void World::setCurrent(World* world) { currentWorld = world; }

// objects --------------------------------------------------------------------------------------

SceneObject& World::create(std::string name, SceneObject* parent) {
  auto o = std::make_shared<SceneObject>(*this, std::move(name));
  // Serials rise with creation; doLoadScene sorts by them.
  o->serial_ = nextSerial_++;
  SceneObject& ref = *o;
  if (parent) {
    o->parent_ = parent;
    // Copied directly instead of through updateActiveInHierarchy, as a new object has no
    // components to notify yet.
    o->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  structureChanged();
  return ref;
}

SceneObject& World::instantiate(const Template& from, SceneObject* parent) {
  SceneObject& made = from(*this);
  // The world position is not kept: the local pose now counts relative to the parent, and an
  // inactive parent disables the new object's components.
  if (parent) made.setParent(parent);
  return made;
}

void World::destroy(SceneObject& object) {
  if (object.destroyMarked_) return;
  // The mark keeps a second call from queueing the object again. Until the destroy phase it stays
  // in the tree and can still be found.
  object.destroyMarked_ = true;
  destroyObjects_.push_back(object.weak_from_this());
}

void World::destroy(Component& component) {
  if (component.destroyMarked_) return;
  component.destroyMarked_ = true;
  destroyComponents_.push_back(component.weak_from_this());
}

void World::destroyImmediate(SceneObject& object) { destroyNow(object); }
void World::destroyImmediate(Component& component) { destroyComponentNow(component); }

// Walks depth first in sibling order. The stack holds plain pointers, so fn must not free the
// object it is given or ones still waiting there. An inactive object cuts off its whole subtree,
// which is inactive too.
bool World::forEachObjectUntil(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const {
  std::vector<SceneObject*> stack;
  for (size_t i = roots_.size(); i-- > 0;) stack.push_back(roots_[i].get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (fn(*o)) return true;
    for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
  }
  return false;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
  forEachObjectUntil(
      [&](SceneObject& o) {
        fn(o);
        return false;
      },
      includeInactive);
}

namespace {

SceneObject* findByPath(const std::vector<std::shared_ptr<SceneObject>>& roots, std::string_view path,
                        bool includeInactive) {
  // "/a/b" and "a/b" mean the same.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  // Several roots may share the first name, so a root that lacks the rest of the path does not end
  // the search.
  for (auto& r : roots) {
    if (r->name() != first) continue;
    if (!includeInactive && !r->activeInHierarchy()) continue;
    if (slash == std::string_view::npos) return r.get();
    SceneObject* found = r->find(path.substr(slash + 1));
    if (found && (includeInactive || found->activeInHierarchy())) return found;
  }
  return nullptr;
}

}  // namespace

SceneObject* World::find(std::string_view nameOrPath) const {
  // A path with a slash must begin at a root, while a plain name matches at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) return findByPath(roots_, nameOrPath, false);
  SceneObject* found = nullptr;
  forEachObjectUntil(
      [&](SceneObject& o) {
        if (o.name() == nameOrPath) found = &o;
        return found != nullptr;
      },
      false);
  return found;
}

// Unlike in find(), a name without a slash matches roots only.
SceneObject* World::findIncludingInactive(std::string_view path) const { return findByPath(roots_, path, true); }

size_t World::newTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

World::TypeIndexEntry& World::typeIndexEntry(size_t slot, bool includeInactive) const {
  // Two entries per slot: slot 3 uses index 6 for active objects and index 7 when inactive ones
  // are included.
  const size_t index = slot * 2 + (includeInactive ? 1 : 0);
  if (index >= typeIndex_.size()) typeIndex_.resize(index + 1);
  return typeIndex_[index];
}

// lifecycle --------------------------------------------------------------------------------------

void World::registerComponent(Component& c) {
  structureChanged();
  // Remembering the position lets destruction clear the entry without a search. This list does not
  // own the component; its object's list does.
  c.slot_ = components_.size();
  components_.push_back(&c);
  // On an inactive object, creation waits until objectActivated reaches the component.
  if (c.object_->activeInHierarchy_) componentBecameActive(c);
}

void World::runCreation(Component& c) {
  if (c.created_) return;
  // Set before the callback, so that onCreate switching its object off and on does not create the
  // component twice.
  c.created_ = true;
  // onCreate may destroy the component, and with that drop its object's owning pointer.
  auto keep = c.shared_from_this();
  c.onCreate();
  if (c.destroyed_) return;
  // Read anew, because onCreate may have disabled the component or its object, or may already have
  // caused onEnable.
  if (c.enabled_ && c.object_->activeInHierarchy_ && !c.enabledSent_) {
    c.enabledSent_ = true;
    c.onEnable();
  }
  // Queued even when not enabled. step() then drops the entry, and componentBecameActive queues it
  // again on enabling.
  if (!c.started_) pendingStart_.push_back(c.weak_from_this());
}

void World::componentBecameActive(Component& c) {
  if (!c.created_) {
    // While a scene is being built, creation waits until the builder has returned, so that
    // onCreate can find objects made later in the scene.
    if (building_) {
      deferredCreation_.push_back(c.weak_from_this());
      return;
    }
    runCreation(c);
    return;
  }
  if (c.enabled_ && !c.enabledSent_ && !c.destroyed_) {
    c.enabledSent_ = true;
    c.onEnable();
    if (!c.started_) pendingStart_.push_back(c.weak_from_this());
  }
}

void World::componentBecameInactive(Component& c) {
  // Pairs the calls: without an earlier onEnable there is no onDisable.
  if (c.enabledSent_) {
    c.enabledSent_ = false;
    c.onDisable();
  }
}

void World::objectActivated(SceneObject& o) {
  auto comps = o.components_;
  // The object's flag is checked for each component, because one callback may switch the object
  // off again and the rest must then stay disabled.
  for (auto& c : comps)
    if (!c->destroyed_ && o.activeInHierarchy_) componentBecameActive(*c);
}

void World::objectDeactivated(SceneObject& o) {
  auto comps = o.components_;
  for (auto& c : comps) {
    if (c->destroyed_) continue;
    // Deactivation ends tasks for good; a later activation does not bring them back. Delayed calls
    // by name stay queued.
    stopTasks(*c);
    componentBecameInactive(*c);
  }
}

void World::detach(SceneObject& object) {
  // parent_ is left as it is, and setParent assigns the new one after this call.
  auto& list = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
  if (it != list.end()) list.erase(it);
  structureChanged();
}

void World::destroyNow(SceneObject& object) {
  auto keep = object.shared_from_this();
  // Collect the subtree first: callbacks below may change the hierarchy.
  std::vector<std::shared_ptr<SceneObject>> subtree;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o->shared_from_this());
    for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
  }
  // Disables the whole subtree before the onDestroy pass below begins, so that onDisable can still
  // reach its neighbours.
  for (auto& o : subtree) {
    o->destroyMarked_ = true;
    for (auto& c : std::vector(o->components_)) {
      if (c->destroyed_) continue;
      stopTasks(*c);
      componentBecameInactive(*c);
    }
  }
  for (auto& o : subtree) {
    for (auto& c : std::vector(o->components_)) {
      if (c->destroyed_) continue;
      // Set before onDestroy, so that a nested destruction passes over this component and
      // getComponent no longer returns it.
      c->destroyed_ = true;
      structureChanged();
      cancelInvoke(*c);
      // A component that was never created, for example on an object that was never active, is not
      // told.
      if (c->created_) c->onDestroy();
      // Catches tasks that callbacks started since the first pass. From here on startTask refuses,
      // since destroyed_ is set.
      stopTasks(*c);
      if (c->slot_ < components_.size() && components_[c->slot_] == c.get()) {
        // Nulled rather than erased, so that a loop running over the list by index keeps its place
        // and the other slot numbers stay right.
        components_[c->slot_] = nullptr;
        ++nullComponents_;
      }
    }
  }
  detach(object);
  for (auto& o : subtree) {
    o->destroyed_ = true;
    // Others may still hold the component; a null object_ shows that it belongs to nothing.
    for (auto& c : o->components_) c->object_ = nullptr;
    o->components_.clear();
    o->children_.clear();
  }
  structureChanged();
}

void World::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  auto keep = c.shared_from_this();
  stopTasks(c);
  componentBecameInactive(c);
  c.destroyed_ = true;
  structureChanged();
  cancelInvoke(c);
  if (c.created_) c.onDestroy();
  stopTasks(c);
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
    components_[c.slot_] = nullptr;
    ++nullComponents_;
  }
  // onDestroy may have destroyed the whole object, which has then already cleared object_.
  if (c.object_) {
    auto& list = c.object_->components_;
    std::erase_if(list, [&](auto& p) { return p.get() == &c; });
    structureChanged();
  }
  c.object_ = nullptr;
}

// Closes the gaps without changing the order, and so the order of updates. [A, null, B] becomes
// [A, B], and B's slot_ goes from 2 to 1.
void World::compactComponents() {
  if (nullComponents_ == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < components_.size(); ++r) {
    if (!components_[r]) continue;
    components_[r]->slot_ = w;
    components_[w++] = components_[r];
  }
  components_.resize(w);
  nullComponents_ = 0;
}

// frame loop -------------------------------------------------------------------------------------

void World::step(double seconds) {
  World* previous = currentWorld;
  currentWorld = this;
  inFrame_ = true;
  // Moves first, so that hooks, updates and tasks of this frame share one time and frame number.
  time_.advance(seconds);

  Input::beginFrame();
  runHooks(FramePhase::Input);

  // First activation of new components; a first activation may make more components.
  for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
    // Components made during a round go into the emptied list and are taken in the next one. After
    // 64 rounds the rest wait for the next frame, so an endless chain cannot hang this one.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& w : pending) {
      auto c = w.lock();
      // A component switched off and on before this point is queued twice; started_ lets only one
      // entry count.
      if (!c || c->destroyed_ || c->started_ || !c->enabledSent_) continue;
      c->started_ = true;
      c->onFirstActivation();
    }
  }

  // Components added by an update wait for the next frame, where their first activation comes
  // before their first update.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->enabledSent_) c->update();
  }

  runHooks(FramePhase::BeforeTasks);
  runTaskPhase();
  runInvokePhase();
  // Comes after tasks and delayed calls, so that what they destroy is gone before rendering.
  runDestroyPhase();
  runHooks(FramePhase::Render);
  runHooks(FramePhase::Audio);
  inFrame_ = false;
  currentWorld = previous ? previous : this;
}

bool World::runUntil(const std::function<bool()>& condition, RunLimits limits) {
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  auto deadline =
      start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(limits.realSeconds));
  double gameStart = time_.time();
  while (!condition()) {
    auto now = clock::now();
    // Tested after the condition, so a condition that already holds succeeds without a step, even
    // with no time allowed.
    if (now >= deadline) return false;
    if (limits.paced) {
      // Sleeps off the lead of game time over real time: 30 frames of 1/60 s run in 0.2 s leave
      // about 0.3 s to wait.
      double ahead = (time_.time() - gameStart) - std::chrono::duration<double>(now - start).count();
      if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }
    step(limits.frameSeconds);
  }
  return true;
}

void World::runFor(double seconds, double frameSeconds) {
  // With frames of 1/30 s, 0.1 s takes 3 frames of 33,333,333 ns, which add up to 99,999,999 ns.
  // The tolerance keeps the missing nanosecond from costing a fourth frame.
  int64_t until = time_.timeNanoseconds() + toNs(seconds) - kWaitToleranceNs;
  while (time_.timeNanoseconds() < until) step(frameSeconds);
}

void World::runFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) step(frameSeconds);
}

int World::addFrameHook(FramePhase phase, std::function<void()> fn) {
  int id = nextHook_++;
  hooks_.push_back({id, phase, std::move(fn)});
  return id;
}

void World::removeFrameHook(int id) {
  // Emptied, not erased, because a hook may remove itself or another while runHooks goes through
  // the list by index.
  for (auto& h : hooks_)
    if (h.id == id) h.fn = nullptr;
}

void World::runHooks(FramePhase phase) {
  // A hook added for this phase while it runs waits for the phase's next run.
  size_t n = hooks_.size();
  for (size_t i = 0; i < n; ++i)
    if (hooks_[i].phase == phase && hooks_[i].fn) {
      // Called through a copy: removing itself would otherwise destroy the function while it runs,
      // and adding hooks may move the list.
      auto fn = hooks_[i].fn;
      fn();
    }
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

// tasks ------------------------------------------------------------------------------------------

TaskHandle World::startTask(Component& owner, Task task) {
  // The handle returned is already done and stopped, so a task awaiting it goes on at the next
  // check instead of waiting forever.
  if (!task.valid()) return TaskHandle(std::make_shared<TaskState>(TaskState{true, true}));
  if (owner.destroyed_ || !owner.object_ || !owner.object_->activeInHierarchy_) {
    Log::warning("Coroutine couldn't be started because the game object '" +
                 (owner.object_ ? owner.object_->name() : std::string("(destroyed)")) + "' is inactive!");
    return TaskHandle(std::make_shared<TaskState>(TaskState{true, true}));
  }
  Task::Handle h = task.release();
  // Needed before the first resume, since awaiting a child task starts it on this owner.
  h.promise().owner = &owner;
  TaskHandle handle(h.promise().state);
  tasks_.push_back({h, &owner});
  resumeTask(h, tasks_.size() - 1);
  return handle;
}

void World::resumeTask(Task::Handle h, size_t index) {
  World* previous = currentWorld;
  currentWorld = this;
  // A stack, because a running task may start another, which is then resumed inside it.
  resuming_.push_back(h);
  h.resume();
  resuming_.pop_back();
  currentWorld = previous ? previous : this;

  // Tasks started meanwhile were appended, so the entry is normally still at its index; looking
  // it up in the whole list each time would make a frame quadratic in the number of tasks.
  auto it = index < tasks_.size() && tasks_[index].handle == h
                ? tasks_.begin() + static_cast<std::ptrdiff_t>(index)
                : std::find_if(tasks_.begin(), tasks_.end(), [&](const RunningTask& t) { return t.handle == h; });
  if (it == tasks_.end()) return;
  // Comes before the check for a normal end: a task that stopped itself and then ran to its end
  // still counts as stopped.
  if (it->stopRequested) {
    it->handle = {};
    finishTask(h, true);
    return;
  }
  if (h.done()) {
    if (h.promise().error) {
      // Rethrown only to read the message. The error ends the task, not the frame.
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        Log::error(std::string("A frame task ended with an error: ") + e.what());
      } catch (...) {
        Log::error("A frame task ended with an unknown error");
      }
    }
    // Cleared before the coroutine is destroyed, because destructors of its local variables may
    // run code that goes through tasks_.
    it->handle = {};
    finishTask(h, false);
  }
}

void World::finishTask(Task::Handle h, bool stopped) {
  // Taken out first, because destroying the coroutine also destroys the promise that holds this
  // pointer.
  auto state = h.promise().state;
  h.destroy();
  state->done = true;
  state->stopped = stopped;
}

void World::stopTasks(const Component& owner) {
  for (auto& t : tasks_) {
    if (!t.handle || t.owner != &owner) continue;
    // A task may stop itself, for example by destroying its component, and destroying a coroutine
    // that is not suspended is undefined behaviour.
    if (std::find(resuming_.begin(), resuming_.end(), t.handle) != resuming_.end()) {
      t.stopRequested = true;  // destroyed once it suspends
      continue;
    }
    Task::Handle h = t.handle;
    t.handle = {};
    finishTask(h, true);
  }
}

size_t World::runningTaskCount() const {
  return std::count_if(tasks_.begin(), tasks_.end(), [](const RunningTask& t) { return t.handle && !t.stopRequested; });
}

bool World::waitIsOver(const TaskWait& wait) const {
  switch (wait.kind) {
    case TaskWait::Kind::None:
      return true;
    case TaskWait::Kind::NextFrame:
      // A wait begun during the updates of frame 5 is not over in that frame's task phase but in
      // frame 6.
      return time_.frameCount() > wait.frame;
    case TaskWait::Kind::GameTime:
      return time_.timeNanoseconds() + kWaitToleranceNs >= toNs(wait.until);
    case TaskWait::Kind::Condition:
    case TaskWait::Kind::Other:
      return !wait.condition || wait.condition();
  }
  return true;
}

void World::runTaskPhase() {
  // Tasks started during this phase have already run to their first suspension and are first
  // checked in the next frame.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    Task::Handle h = tasks_[i].handle;
    if (!h || tasks_[i].stopRequested) continue;
    if (!waitIsOver(h.promise().wait)) continue;
    // Cleared before resuming, because the task writes its next wait here.
    h.promise().wait = {};
    resumeTask(h, i);
  }
  // Ended tasks leave the list after the loop, which keeps the indices passed to resumeTask right.
  std::erase_if(tasks_, [](const RunningTask& t) { return !t.handle; });
}

// calls by name ----------------------------------------------------------------------------------

void World::invoke(Component& target, const std::string& method, double delay) {
  // The plain pointer serves as a key for comparison; the call itself goes through the weak one.
  invocations_.push_back(
      {target.weak_from_this(), &target, method, time_.timeNanoseconds() + toNs(delay), invocationOrder_++});
}

void World::cancelInvoke(const Component& target) {
  std::erase_if(invocations_, [&](const Invocation& i) { return i.key == &target; });
}

bool World::isInvoking(const Component& target, const std::string& method) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
    return i.key == &target && i.method == method && !i.target.expired();
  });
}

void World::runInvokePhase() {
  // Calls scheduled from here on get this order or a higher one. A method that schedules itself
  // with no delay thus runs once per frame instead of looping here.
  uint64_t limit = invocationOrder_;
  int64_t now = time_.timeNanoseconds() + kWaitToleranceNs;
  // Searches anew for each call, because the called method may add or cancel others. The earliest
  // due goes first, and equal times go in order of scheduling.
  while (true) {
    auto best = invocations_.end();
    for (auto it = invocations_.begin(); it != invocations_.end(); ++it) {
      if (it->order >= limit || it->due > now) continue;
      if (best == invocations_.end() || it->due < best->due || (it->due == best->due && it->order < best->order))
        best = it;
    }
    if (best == invocations_.end()) break;
    Invocation call = std::move(*best);
    // Removed before the call, so that the method can schedule itself again or cancel its target's
    // calls.
    invocations_.erase(best);
    auto target = call.target.lock();
    if (!target || target->destroyed_) continue;
    if (!target->callByName(call.method))
      Log::warning("Trying to Invoke method: " + typeFullName(*target) + "." + call.method + " couldn't be called.");
  }
}

void World::runDestroyPhase() {
  for (int round = 0; round < 64 && (!destroyComponents_.empty() || !destroyObjects_.empty()); ++round) {
    // Callbacks may queue more to destroy; each round takes what the one before it queued.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& w : comps)
      if (auto c = w.lock()) destroyComponentNow(*c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& w : objs)
      if (auto o = w.lock()) destroyNow(*o);
  }
  compactComponents();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before loading, so that a load requested by the new scene's callbacks stays pending
    // until the next destroy phase.
    pendingScene_ = -1;
    doLoadScene(index);
  }
}

// app events -------------------------------------------------------------------------------------

void World::pause(bool paused) {
  paused_ = paused;
  // Gathered with owning pointers first, because a callback may change components_ or destroy a
  // later target. Disabled components on active objects are told as well.
  std::vector<std::shared_ptr<Component>> targets;
  for (auto* c : components_)
    if (c && c->created_ && !c->destroyed_ && c->object_ && c->object_->activeInHierarchy_)
      targets.push_back(c->shared_from_this());
  for (auto& c : targets)
    if (!c->destroyed_) c->onAppPause(paused);
}

void World::quit() {
  if (quit_) return;
  // Set before the callbacks, so that quit() called from onAppQuit does nothing.
  quit_ = true;
  std::vector<std::shared_ptr<Component>> targets;
  for (auto* c : components_)
    if (c && c->created_ && !c->destroyed_ && c->object_ && c->object_->activeInHierarchy_)
      targets.push_back(c->shared_from_this());
  for (auto& c : targets)
    if (!c->destroyed_) c->onAppQuit();
  while (!roots_.empty()) destroyNow(*roots_.back());
  compactComponents();
}

// scenes -----------------------------------------------------------------------------------------

void World::registerScene(int index, SceneBuilder builder) { scenes_[index] = std::move(builder); }

void World::loadScene(int index) {
  if (inFrame_) {
    // Held until the destroy phase, when updates and tasks are over. A later request in the same
    // frame replaces this one.
    pendingScene_ = index;
    return;
  }
  doLoadScene(index);
}

void World::doLoadScene(int index) {
  auto it = scenes_.find(index);
  // Checked before anything is destroyed, so an unknown index leaves the present scene standing.
  if (it == scenes_.end()) {
    Log::error("Scene with build index " + std::to_string(index) + " could not be loaded: no such scene");
    return;
  }
  // Loops over a copy, since destroyNow takes roots out of the list.
  for (auto& r : std::vector(roots_))
    if (!r->keptAcrossLoads_) destroyNow(*r);
  compactComponents();
  currentScene_ = index;

  building_ = true;
  it->second(*this);
  building_ = false;

  auto deferred = std::move(deferredCreation_);
  deferredCreation_.clear();
  std::vector<std::shared_ptr<Component>> order;
  for (auto& w : deferred)
    if (auto c = w.lock()) order.push_back(std::move(c));
  // Creation follows the order in which objects were made, whatever the order in which their
  // components were added. The stable sort keeps that latter order within one object.
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) {
    if (!a->object_ || !b->object_) return false;
    return a->object_->serial_ < b->object_->serial_;
  });
  // An earlier onCreate may have destroyed or deactivated what comes later. A component on a
  // deactivated object is created once that object becomes active.
  for (auto& c : order)
    if (!c->destroyed_ && c->object_ && c->object_->activeInHierarchy_) runCreation(*c);

  // Listeners hear of the scene after onCreate and onEnable, but before the first activations,
  // which wait for a following step.
  sceneLoaded_(index);
}

}  // namespace engine
