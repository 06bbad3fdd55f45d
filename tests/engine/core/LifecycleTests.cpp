/*
 * Checks when a World runs the steps of its components and how scene loads, references, searches
 * and queued input behave around them. Test components write a line to a shared journal from their
 * steps, and the lifecycle tests compare it with the expected order, so a missing or misplaced
 * step shows. The fixture points the journal at its own vector for the length of one test. Much
 * depends on which effects happen inside the call itself and which wait for frame().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Null outside a LifecycleTest. The vector belongs to the fixture, and this is only a borrowed
// pointer to it.
std::vector<std::string>* journal = nullptr;

void note(const std::string& s) {
  if (journal) journal->push_back(s);
}

// The id goes in front of each line, so that "a" and "b" recorders stay apart in one journal. The
// updates count goes on even when the test clears the journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::string id = "r") : id_(std::move(id)) {}
  int updates = 0;

 protected:
  void onCreate() override { note(id_ + ".create"); }
  void onFirstActivation() override { note(id_ + ".first"); }
  void onEnable() override { note(id_ + ".enable"); }
  void onDisable() override { note(id_ + ".disable"); }
  void update() override {
    ++updates;
    note(id_ + ".update");
  }
  void onDestroy() override { note(id_ + ".destroy"); }
  void onAppQuit() override { note(id_ + ".quit"); }
  void onAppPause(bool p) override { note(id_ + (p ? ".pause" : ".resume")); }

 private:
  std::string id_;
};

class LifecycleTest : public testing_support::WorldTest {
 protected:
  LifecycleTest() { journal = &events; }
  // This body runs before events and the base fixture are destroyed, so a step that runs during
  // their teardown finds a null journal and is dropped instead of writing to a dead vector.
  ~LifecycleTest() override { journal = nullptr; }
  std::vector<std::string> events;
};

TEST_F(LifecycleTest, StepsRunInContractOrder) {
  auto& o = world().create("o");
  o.addComponent<Recorder>("a");
  // Creation and enabling happen inside addComponent, while first activation waits for a frame.
  EXPECT_EQ(events, (std::vector<std::string>{"a.create", "a.enable"}));
  frame();
  frame();
  EXPECT_EQ(events, (std::vector<std::string>{"a.create", "a.enable", "a.first", "a.update", "a.update"}));

  events.clear();
  world().pause(true);
  world().pause(false);
  o.setActive(false);
  frame();
  o.setActive(true);
  frame();
  // Turning the object off and on again repeats enable but not "a.first", which belongs to the
  // first activation alone. The frame run while inactive adds nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"a.pause", "a.resume", "a.disable", "a.enable", "a.update"}));

  events.clear();
  world().quit();
  EXPECT_EQ(events, (std::vector<std::string>{"a.quit", "a.disable", "a.destroy"}));
}

// Adding to an inactive object puts off even the creation step. The later setActive(true) then
// runs create and enable itself, with no frame in between.
TEST_F(LifecycleTest, ComponentOnInactiveObjectIsCreatedWhenFirstActivated) {
  auto& o = world().create("o");
  o.setActive(false);
  auto& r = o.addComponent<Recorder>("a");
  frame();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(r.isCreated());
  o.setActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a.create", "a.enable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
  auto& o = world().create("o");
  auto& r = o.addComponent<Recorder>("a");
  r.setEnabled(false);
  frames(3);
  EXPECT_EQ(r.updates, 0);
  // The component was enabled on being added, so enable and disable are both noted, yet "a.first"
  // is not: it waits for the first frame in which the component is enabled.
  EXPECT_EQ(events, (std::vector<std::string>{"a.create", "a.enable", "a.disable"}));
  r.setEnabled(true);
  frame();
  EXPECT_EQ(r.updates, 1);
  EXPECT_EQ(events.back(), "a.update");
  EXPECT_EQ(events[events.size() - 2], "a.first");
}

// One frame's phases, observed from hooks, a per-frame step, a task and a delayed call.
class PhaseProbe : public Component {
 public:
  PhaseProbe() {
    expose("Due", [] { note("invoke"); });
  }

 protected:
  // Runs in the first frame. The task runs at once up to its NextFrame, and the 0.01 s call is
  // shorter than a 1/60 s frame, so both come due in the second frame.
  void onFirstActivation() override {
    note("first");
    startTask(loop());
    invoke("Due", 0.01);
  }
  void update() override { note("update"); }
  Task loop() {
    co_await NextFrame{};
    note("task");
    // Only marks the object. The delayed call still fires after this, and "destroy" follows it,
    // before the render hook.
    world().destroy(object());
  }
  void onDestroy() override { note("destroy"); }
};

// The first frame shows that neither the new task nor the delayed call runs in the frame that
// started it. The second shows the full order: input, update, tasks, delayed calls, destruction,
// render, audio.
TEST_F(LifecycleTest, FramePhasesRunInOrder) {
  world().addFrameHook(FramePhase::Input, [] { note("input"); });
  world().addFrameHook(FramePhase::BeforeTasks, [] { note("net"); });
  world().addFrameHook(FramePhase::Render, [] { note("render"); });
  world().addFrameHook(FramePhase::Audio, [] { note("audio"); });
  world().create("p").addComponent<PhaseProbe>();
  frame();
  frame();
  EXPECT_EQ(events,
            (std::vector<std::string>{"input", "first", "update", "net", "render", "audio",  //
                                      "input", "update", "net", "task", "invoke", "destroy", "render", "audio"}));
}

class Finder : public Component {
 public:
  Recorder* seen = nullptr;

 protected:
  void onCreate() override {
    note("finder.create");
    // The result depends on which objects exist during the creation step; it stays null if no
    // Recorder has been made yet.
    seen = world().findObjectOfType<Recorder>();
  }
};

// The Finder is added before the Recorder's object exists, yet its creation step finds that
// Recorder. So the steps are held back until the scene function has returned, and the loaded
// signal comes after them.
TEST_F(LifecycleTest, SceneLoadMakesAllObjectsBeforeAnyCreationStep) {
  world().registerScene(1, [](World& w) {
    w.create("first").addComponent<Finder>();
    w.create("second").addComponent<Recorder>("late");
  });
  int loaded = -1;
  world().sceneLoaded().subscribe([&](int index) {
    loaded = index;
    note("loaded");
  });
  world().loadScene(1);
  // Searching straight after loadScene works because a load requested outside a frame is done
  // within the call.
  auto* finder = world().findObjectOfType<Finder>();
  ASSERT_NE(finder, nullptr);
  ASSERT_NE(finder->seen, nullptr);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"finder.create", "late.create", "late.enable", "loaded"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsMarkedObjectsAndDestroysTheRest) {
  world().registerScene(0, [](World& w) {
    auto& keep = w.create("keep");
    keep.addComponent<Recorder>("k");
    keep.keepAcrossLoads();
    w.create("drop").addComponent<Recorder>("d");
  });
  world().registerScene(1, [](World& w) { w.create("next"); });
  world().loadScene(0);
  // Refs are used here because the load destroys one of the objects: a Ref then reads as missing,
  // where a plain pointer would dangle.
  Ref<SceneObject> keep = world().find("keep");
  Ref<SceneObject> drop = world().find("drop");
  frame();
  // Requested inside a frame, the load happens at the end of that frame.
  world().addFrameHook(FramePhase::Input, [&] {
    // The hook runs in every frame, so the scene check keeps it from asking for the load again
    // once scene 1 is current.
    if (world().currentScene() == 0) world().loadScene(1);
  });
  frame();
  EXPECT_EQ(world().currentScene(), 1);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(drop);
  EXPECT_NE(world().find("next"), nullptr);
  EXPECT_NE(std::find(events.begin(), events.end(), "d.destroy"), events.end());
  EXPECT_EQ(std::find(events.begin(), events.end(), "k.destroy"), events.end());
}

// Destroying the parent also ends the child and the child's component, so one destroy(o) has to
// clear all three references.
TEST_F(LifecycleTest, ReferencesToDestroyedObjectsAndComponentsAreMissing) {
  auto& o = world().create("o");
  auto& child = world().create("child", &o);
  Ref<Recorder> comp = &child.addComponent<Recorder>("c");
  Ref<SceneObject> childRef = &child;
  Ref<SceneObject> objRef = &o;
  Ref<Recorder> none;
  EXPECT_TRUE(comp);
  EXPECT_TRUE(none == nullptr);

  world().destroy(o);
  EXPECT_TRUE(objRef) << "destruction waits for the end of the frame";
  frame();
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(comp == nullptr);
  EXPECT_EQ(comp.get(), nullptr);

  auto& other = world().create("other");
  Ref<Recorder> r = &other.addComponent<Recorder>("x");
  // Unlike destroy(), this takes effect inside the call, so the checks below need no frame.
  world().destroyImmediate(*r);
  EXPECT_FALSE(r);
  EXPECT_EQ(other.getComponent<Recorder>(), nullptr);
}

// Only a's own flag is cleared. b keeps activeSelf() but is inactive through its parent, which is
// enough to hide it from the default searches, by name, by path and by type.
TEST_F(LifecycleTest, SearchesHonourActiveFlags) {
  auto& a = world().create("a");
  auto& b = world().create("b", &a);
  b.addComponent<Recorder>("b");
  a.setActive(false);
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_TRUE(b.activeSelf());
  EXPECT_EQ(world().findObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(world().findObjectOfType<Recorder>(true), nullptr);
  EXPECT_EQ(world().find("b"), nullptr);
  EXPECT_EQ(world().find("a/b"), nullptr);
  EXPECT_EQ(world().findIncludingInactive("a/b"), &b);
  EXPECT_EQ(a.getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(a.getComponentInChildren<Recorder>(true), nullptr);
  a.setActive(true);
  EXPECT_EQ(world().find("a/b"), &b);
  EXPECT_EQ(b.path(), "a/b");
}

}  // namespace

namespace {

using InputTest = testing_support::WorldTest;

// Queued input is invisible until a frame takes it in. The down and up answers hold for that one
// frame, and the ended touch is still listed for one frame before the count drops to 0.
TEST_F(InputTest, EventsApplyAtTheStartOfTheNextFrameAndLastOneFrame) {
  engine::Input::queueKey(engine::Key::UpArrow, true);
  engine::Input::queueTouch(3, {10, 20}, engine::TouchPhase::Began);
  EXPECT_FALSE(engine::Input::getKey(engine::Key::UpArrow));
  frame();
  EXPECT_TRUE(engine::Input::getKeyDown(engine::Key::UpArrow));
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::touches()[0].phase, engine::TouchPhase::Began);
  engine::Input::queueKey(engine::Key::UpArrow, false);
  engine::Input::queueTouch(3, {10, 20}, engine::TouchPhase::Ended);
  frame();
  EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::UpArrow));
  EXPECT_TRUE(engine::Input::getKeyUp(engine::Key::UpArrow));
  EXPECT_EQ(engine::Input::touches()[0].phase, engine::TouchPhase::Ended);
  frame();
  EXPECT_FALSE(engine::Input::getKeyUp(engine::Key::UpArrow));
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

}  // namespace

namespace {

using RefTest = testing_support::WorldTest;

TEST_F(RefTest, HeldTargetsStillCountAsMissingOnceDestroyed) {
  auto& o = world().create("o");
  auto& c = o.addComponent<engine::Component>();
  // These shared pointers keep the memory alive past destruction, so the Refs must go by the
  // destroyed state and not by whether the memory is gone.
  std::shared_ptr<engine::Component> heldComponent = c.selfPointer();
  std::shared_ptr<engine::SceneObject> heldObject = o.selfPointer();
  engine::Ref<engine::Component> rc = &c;
  engine::Ref<engine::SceneObject> ro = &o;
  world().destroyImmediate(o);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(ro);
}

}  // namespace
