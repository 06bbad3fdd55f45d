/*
 * Checks how tasks, which are coroutines started by a component, are resumed, waited on, stopped
 * and counted. The components' coroutines leave counts or step names behind, and each test runs a
 * known number of frames and compares them. A TaskHandle tells a task that ended by itself from
 * one that was stopped. The rules tested are that a task runs at once to its first wait, resumes
 * at most once per frame, and ends with its active object or its component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class Counter : public Component {
 public:
  int ticks = 0;
  bool finished = false;
  // Ticks once when started and once for each frame resumed, so ticks is 1 plus the frames it has
  // lived through.
  Task countForever() {
    while (true) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Task waitThenFinish(double s) {
    co_await WaitSeconds{s};
    finished = true;
  }
};

using TaskTest = testing_support::WorldTest;

// The count goes 1 at the start, 3 after two frames and 5 after two more while disabled. It then
// stays at 5, because deactivating the object ends the task for good.
TEST_F(TaskTest, DeactivationStopsTasksButDisablingDoesNot) {
  auto& o = world().create("o");
  auto& c = o.addComponent<Counter>();
  TaskHandle h = c.startTask(c.countForever());
  EXPECT_EQ(c.ticks, 1) << "a task runs at once up to its first wait";
  frames(2);
  EXPECT_EQ(c.ticks, 3);
  c.setEnabled(false);
  frames(2);
  EXPECT_EQ(c.ticks, 5);
  EXPECT_FALSE(h.isDone());
  o.setActive(false);
  frames(2);
  EXPECT_EQ(c.ticks, 5);
  EXPECT_TRUE(h.isDone());
  EXPECT_TRUE(h.wasStopped());
  o.setActive(true);
  frames(2);
  EXPECT_EQ(c.ticks, 5) << "a stopped task is not resumed by reactivation";
}

TEST_F(TaskTest, StartingOnInactiveObjectWarnsAndDoesNothing) {
  auto& o = world().create("sleeper");
  auto& c = o.addComponent<Counter>();
  o.setActive(false);
  // The coroutine is called here, yet ticks stays 0: making a Task does not run its body, only
  // starting it does. The handle returned is already done.
  TaskHandle h = c.startTask(c.countForever());
  EXPECT_TRUE(h.isDone());
  EXPECT_EQ(c.ticks, 0);
  EXPECT_TRUE(log().contains(LogLevel::Warning, "'sleeper' is inactive"));
}

TEST_F(TaskTest, WaitsEndOnTheExpectedFrame) {
  auto& c = world().create("o").addComponent<Counter>();
  c.startTask(c.waitThenFinish(0.25));
  // 14 frames come to about 0.233 s, just short of the wait, and the 15th reaches 0.25 s.
  frames(14);
  EXPECT_FALSE(c.finished);
  frame();
  EXPECT_TRUE(c.finished) << "15 frames of 1/60 s reach 0.25 s";
}

class Chain : public Component {
 public:
  std::vector<std::string> steps;
  bool flag = false;
  // Something to await that is neither a task nor a wait type: a shared pointer to an object with
  // isDone(). It holds a pointer to the flag, so it reads the current value.
  struct Flag {
    bool* f;
    bool isDone() const { return *f; }
  };
  Task child() {
    steps.push_back("child-start");
    co_await WaitSeconds{0.1};
    steps.push_back("child-end");
  }
  Task parent() {
    co_await child();
    steps.push_back("after-child");
    co_await WaitUntil{[this] { return flag; }};
    steps.push_back("after-condition");
    co_await std::make_shared<Flag>(Flag{&flag});
    steps.push_back("after-flag");
    throw std::runtime_error("boom");
  }
};

TEST_F(TaskTest, AwaitingTasksConditionsAndDoneFlags) {
  auto& c = world().create("o").addComponent<Chain>();
  TaskHandle h = c.startTask(c.parent());
  EXPECT_EQ(c.steps, (std::vector<std::string>{"child-start"}));
  // 0.2 s is enough for the child's 0.1 s wait. The parent then goes on by itself and stops at the
  // condition, since flag is still false.
  world().runFor(0.2);
  EXPECT_EQ(c.steps, (std::vector<std::string>{"child-start", "child-end", "after-child"}));
  c.flag = true;
  frames(3);
  EXPECT_EQ(c.steps.back(), "after-flag");
  EXPECT_TRUE(h.isDone());
  // An exception ends the task but does not count as stopping it.
  EXPECT_FALSE(h.wasStopped());
  EXPECT_TRUE(log().contains(LogLevel::Error, "boom")) << "an error ends the task with an error line";
}

class SelfStopper : public Component {
 public:
  int after = 0;
  Task run() {
    co_await NextFrame{};
    object().setActive(false);
    ++after;  // the task runs on to its next wait, then is gone
    co_await NextFrame{};
    ++after;
  }
};

// Deactivation cannot cut off a body that is in the middle of running, so the first ++after still
// happens and the second never does.
TEST_F(TaskTest, TaskThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
  auto& o = world().create("o");
  auto& s = o.addComponent<SelfStopper>();
  TaskHandle h = s.startTask(s.run());
  frames(3);
  EXPECT_EQ(s.after, 1);
  EXPECT_TRUE(h.isDone());
  EXPECT_EQ(world().runningTaskCount(), 0u);
}

TEST_F(TaskTest, DestroyingTheComponentStopsItsTasks) {
  auto& o = world().create("o");
  auto& c = o.addComponent<Counter>();
  TaskHandle h = c.startTask(c.countForever());
  // The component is destroyed with the frame, not here. The handle stays usable afterwards and
  // reports the task as done.
  world().destroy(c);
  frame();
  EXPECT_TRUE(h.isDone());
  EXPECT_EQ(world().runningTaskCount(), 0u);
}

// Tasks that finish, stop others and start new ones while the task phase runs: every other task
// still resumes once per frame and the finished ones are gone.
TEST_F(TaskTest, TasksFinishingStoppingAndStartingDuringTheTaskPhase) {
  std::vector<Counter*> c;
  for (int i = 0; i < 8; ++i) c.push_back(&world().create("o" + std::to_string(i)).addComponent<Counter>());
  std::vector<TaskHandle> h;
  for (int i = 0; i < 8; ++i) h.push_back(c[i]->startTask(c[i]->countForever()));
  // Shares object 0 with an endless task, so its end must leave its neighbour running. Two frames
  // of 1/60 s finish it.
  TaskHandle finisher = c[0]->startTask(c[0]->waitThenFinish(2.0 / 60.0));
  TaskHandle disruptor;
  struct Disruptor : Component {
    Counter* stop = nullptr;
    Counter* spawnOn = nullptr;
    TaskHandle spawned;
    Task run() {
      co_await NextFrame{};
      // The disruptor was started last, so in the first frame c[5] has already ticked by the time
      // it is stopped.
      stop->stopAllTasks();
      spawned = spawnOn->startTask(spawnOn->countForever());
    }
  };
  auto& d = world().create("d").addComponent<Disruptor>();
  d.stop = c[5];
  d.spawnOn = c[6];
  disruptor = d.startTask(d.run());
  frames(4);
  EXPECT_TRUE(finisher.isDone());
  EXPECT_FALSE(finisher.wasStopped());
  EXPECT_TRUE(c[0]->finished);
  EXPECT_TRUE(h[5].isDone());
  EXPECT_TRUE(h[5].wasStopped());
  EXPECT_EQ(c[5]->ticks, 2) << "its task ran once at its start and once in the first frame";
  // One tick at the start and one in each of the four frames.
  for (int i : {0, 1, 2, 3, 4, 7}) EXPECT_EQ(c[i]->ticks, 5) << i;
  EXPECT_EQ(c[6]->ticks, 5 + 4) << "the task started in the first frame ran at once and in each later frame";
  // Eight endless tasks, less the one stopped, plus the one spawned; the finisher and the
  // disruptor have ended.
  EXPECT_EQ(world().runningTaskCount(), 8u);
}

}  // namespace
