#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/action.h"
#include "kernel_fixture.h"

using namespace engine;
using kernel_test::KernelTest;

namespace {

struct TimerNode : Node {
  std::vector<float> calls;
  int selfStopAfter = -1;
  bool rescheduleInside = false;
  void tick(float elapsed) {
    calls.push_back(elapsed);
    // The call is recorded before the check, so with selfStopAfter = 2 the timer is removed from
    // within its second call and calls stays at 2. A negative value leaves the timer running.
    if (selfStopAfter >= 0 && static_cast<int>(calls.size()) >= selfStopAfter) removeTimer(&TimerNode::tick);
    if (rescheduleInside) {
      // Stop and start again from inside the callback: counts from zero.
      removeTimer(&TimerNode::tick);
      addTimer(&TimerNode::tick, 0.8f);
    }
  }
};

}  // namespace

using SchedulerTest = KernelTest;

TEST_F(SchedulerTest, IntervalTimersCallAtMostOncePerFrame) {
  // Expected counts follow from whole frames: 0.3 s at 1/64 is 19.2 frames, so the timer fires on
  // the 20th. In the last row four frames cover 2 s, room for six intervals of 0.3 s, yet the
  // result is 4 because a long frame gives one call.
  struct Case {
    float interval;
    float dt;
    int frames;
    int expectedCalls;
  } cases[] = {
      {0, 1.0f / 64, 10, 10},      // every frame
      {1e-5f, 1.0f / 60, 10, 10},  // shorter than a frame: still once per frame
      {0.3f, 1.0f / 64, 64, 3},    // 0.3 s needs 20 frames at 1/64: calls at 20, 40, 60
      {0.8f, 1.0f / 64, 64, 1},    // 52 frames
      {0.3f, 1.0f / 60, 60, 3},    // 18 frames each
      {0.3f, 0.5f, 4, 4},          // long frames: no catch-up
  };
  for (const auto& c : cases) {
    auto* n = makeAutoreleased<TimerNode>();
    scene->addChild(n);
    n->addTimer(&TimerNode::tick, c.interval);
    step(c.frames, c.dt);
    EXPECT_EQ(static_cast<int>(n->calls.size()), c.expectedCalls) << "interval " << c.interval << " dt " << c.dt;
    if (!n->calls.empty()) {
      // The callback receives the time gathered since the count began, which can overshoot the
      // interval: 20 frames of 1/64 pass 0.3125 for a 0.3 s timer.
      EXPECT_GE(n->calls[0], c.interval);
    }
    n->removeFromParent();
  }
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfStops) {
  auto* n = makeAutoreleased<TimerNode>();
  n->selfStopAfter = 2;
  scene->addChild(n);
  n->addTimer(&TimerNode::tick, 0.3f);
  // 100 frames would let a 0.3 s timer fire five times, at 20, 40, 60, 80 and 100, so a count of 2
  // shows that the removal held.
  step(100, 1.0f / 64);
  EXPECT_EQ(n->calls.size(), 2u);
  EXPECT_FALSE(director().scheduler().hasTimer(n, timerFn(&TimerNode::tick)));
}

TEST_F(SchedulerTest, RescheduleInsideCallbackRestartsTheCount) {
  auto* n = makeAutoreleased<TimerNode>();
  n->rescheduleInside = true;
  scene->addChild(n);
  n->addTimer(&TimerNode::tick, 0.8f);
  step(52, 1.0f / 64);  // 0.8125 s
  ASSERT_EQ(n->calls.size(), 1u);
  // The first call came 0.0125 s late. Were that remainder carried over, 51 frames would reach
  // 0.809 s and fire here; starting from zero they stop at 0.797 s and the 52nd frame fires.
  step(51, 1.0f / 64);  // 0.797 s since: not yet
  EXPECT_EQ(n->calls.size(), 1u);
  step(1, 1.0f / 64);
  EXPECT_EQ(n->calls.size(), 2u);
}

TEST_F(SchedulerTest, OneShotAndDelay) {
  auto* n = makeAutoreleased<TimerNode>();
  scene->addChild(n);
  n->addTimerOnce(&TimerNode::tick, 0.25f);
  // 16 frames of 1/64 make exactly 0.25 s, so a repeating timer would fire again at frame 32, well
  // within these 40.
  step(40, 1.0f / 64);
  ASSERT_EQ(n->calls.size(), 1u);
  EXPECT_FLOAT_EQ(n->calls[0], 0.25f);
}

TEST_F(SchedulerTest, PauseNodeStopsItsOwnTimersOnly) {
  auto* parent = makeAutoreleased<TimerNode>();
  auto* child = makeAutoreleased<TimerNode>();
  parent->addChild(child);
  scene->addChild(parent);
  parent->addTimer(&TimerNode::tick);
  child->addTimer(&TimerNode::tick);
  parent->pauseNode();
  step(3, 0.1f);
  EXPECT_EQ(parent->calls.size(), 0u);
  EXPECT_EQ(child->calls.size(), 3u);
  // A timer added while paused waits too.
  parent->startFrameUpdate();
  parent->resumeNode();
  step(1, 0.1f);
  // One call for the one frame after resuming: the three paused frames are not made up.
  EXPECT_EQ(parent->calls.size(), 1u);
}

TEST_F(SchedulerTest, PlainObjectTargetIsPausedAndResumedThroughPost) {
  struct Dispatcher : Ref {
    int runs = 0;
    void dispatch(float) {
      ++runs;
      Director::instance().scheduler().pauseTarget(this);  // queue empty: sleep again
    }
  };
  RefPtr<Dispatcher> d = RefPtr<Dispatcher>::adopt(new Dispatcher());
  Scheduler& s = director().scheduler();
  // The last argument registers the timer paused, so the three frames below leave runs at 0 until
  // something resumes the target.
  s.addTimer(d, timerFn(&Dispatcher::dispatch), 0, Scheduler::kRepeatForever, 0, true);
  step(3, 0.016f);
  EXPECT_EQ(d->runs, 0);
  Dispatcher* raw = d.get();
  // The task holds a bare pointer, which stays valid because d keeps the object alive past the
  // frames that run it.
  s.post([raw] { Director::instance().scheduler().resumeTarget(raw); });
  step(3, 0.016f);
  // The timer runs every frame once resumed, but dispatch pauses its own target on the first run,
  // so three frames give one run.
  EXPECT_EQ(d->runs, 1);
  s.removeAll(d);
}

TEST(SchedulerHandle, PostsWhileTheSchedulerLivesAndDropsThemAfter) {
  std::shared_ptr<SchedulerHandle> handle;
  int runs = 0;
  {
    Scheduler s;
    handle = s.handle();
    EXPECT_EQ(handle->scheduler(), &s);
    EXPECT_TRUE(handle->post([&] { ++runs; }));
    s.tick(0.016f);
    EXPECT_EQ(runs, 1);
    // Posted and never run: it goes with the scheduler.
    EXPECT_TRUE(handle->post([&] { ++runs; }));
  }
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(handle->alive());
  EXPECT_EQ(handle->scheduler(), nullptr);
  // A worker that outlived it: the task is dropped on the worker's own side.
  auto held = std::make_shared<int>(0);
  std::thread worker([&] { EXPECT_FALSE(handle->post([held] { ++*held; })); });
  worker.join();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(*held, 0);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistration) {
  std::vector<int> order;
  struct U : Node {
    std::vector<int>* order;
    int id;
    void update(float) override { order->push_back(id); }
  };
  auto add = [&](int id, int priority) {
    auto* u = makeAutoreleased<U>();
    u->order = &order;
    u->id = id;
    scene->addChild(u);
    // order and id must be set before this, since update() uses both without a check.
    u->startFrameUpdate(priority);
    return u;
  };
  add(1, 0);
  add(2, -1);
  U* three = add(3, 0);
  add(4, -1);
  step(1, 0.1f);
  // Lower priority runs first: 2 and 4 at -1 in the order they were added, then 1 and 3 at 0.
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
  three->stopFrameUpdate();
  order.clear();
  step(1, 0.1f);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1}));
}

TEST_F(SchedulerTest, EntriesAddedDuringATickStartInTheNextWhateverTheSource) {
  // Each source adds a frame update and an every-frame timer in frame 1;
  // both run first in frame 2, with frame 2's time.
  struct Late : Node {
    std::vector<float> updates, timers;
    void update(float dt) override { updates.push_back(dt); }
    void tick(float dt) { timers.push_back(dt); }
    void scheduleBoth() {
      startFrameUpdate();
      addTimer(&Late::tick, 0);
    }
  };
  struct Case {
    const char* source;
    std::function<void(Late*)> arrange;  // sets up the source before frame 1
  } cases[] = {
      {"action callback", [](Late* n) { n->runAction(CallFunc::create([n] { n->scheduleBoth(); })); }},
      {"posted task", [](Late* n) { Director::instance().scheduler().post([n] { n->scheduleBoth(); }); }},
      {"another node's update",
       [](Late* n) {
         struct Starter : Node {
           Late* late = nullptr;
           void update(float) override {
             if (late) late->scheduleBoth();
             // Cleared after the first update, so later frames do not schedule again.
             late = nullptr;
           }
         };
         auto* s = makeAutoreleased<Starter>();
         s->late = n;
         n->getParent()->addChild(s);
         // Priority -1 runs before the late node's update at 0. A new entry joining the pass in
         // progress would therefore still be reached in frame 1, which is what the test rules out.
         s->startFrameUpdate(-1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto* n = makeAutoreleased<Late>();
    scene->addChild(n);
    director().stepFrame(0);
    c.arrange(n);
    director().stepFrame(0.25f);
    EXPECT_TRUE(n->updates.empty());
    EXPECT_TRUE(n->timers.empty());
    director().stepFrame(0.5f);
    EXPECT_EQ(n->updates, (std::vector<float>{0.5f}));
    // 0.5 and not 0.75: the 0.25 s of the frame in which the timer was added does not count.
    EXPECT_EQ(n->timers, (std::vector<float>{0.5f}));
    n->removeFromParent();
  }
}

TEST_F(SchedulerTest, TimerRescheduledFromAnActionCallbackDoesNotFireAFrameEarly) {
  auto* n = makeAutoreleased<TimerNode>();
  scene->addChild(n);
  director().stepFrame(0);
  // Frame 1: the callback schedules a 0.5 s timer; it counts from frame 2 on.
  n->runAction(CallFunc::create([n] { n->addTimer(&TimerNode::tick, 0.5f); }));
  director().stepFrame(0.25f);
  director().stepFrame(0.25f);
  // Two frames add up to 0.5 s, but the timer has counted the second one alone and stands at 0.25
  // s. The next frame brings it to 0.5 s.
  EXPECT_TRUE(n->calls.empty());
  director().stepFrame(0.25f);
  EXPECT_EQ(n->calls, (std::vector<float>{0.5f}));
}

TEST_F(SchedulerTest, FunctionsReplacedFromInsideThemselvesFinishTheirCall) {
  // The running function schedules a new one for its own target and then
  // still reads what it captured (checked under the address sanitizer).
  struct Target : Ref {};
  RefPtr<Target> target = RefPtr<Target>::adopt(new Target());
  Scheduler& s = director().scheduler();
  std::vector<std::string> log;
  // 64 characters do not fit the small-string buffers of the common standard libraries, so the
  // text sits on the heap and a read through a destroyed closure is a read of freed memory.
  const std::string first(64, 'a'), second(64, 'b');
  s.addFrameUpdate(
      target,
      [&, first](float) {
        s.addFrameUpdate(
            target, [&, second](float) { log.push_back(second.substr(0, 1)); }, 0, false);
        log.push_back(first.substr(0, 1));
      },
      0, false);
  s.addTimer(
      target, "t",
      [&, first](float) {
        s.addTimer(
            target, "t", [&, second](float) { log.push_back("timer " + second.substr(0, 1)); }, 0,
            Scheduler::kRepeatForever, 0, false);
        log.push_back("timer " + first.substr(0, 1));
      },
      0, Scheduler::kRepeatForever, 0, false);
  step(2, 0.1f);
  // Frame updates run before timers. Each replacement takes over the same slot (the target's
  // update, or its timer with key "t") and first runs in frame 2, so no frame shows both old and
  // new.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "timer a", "b", "timer b"}));
  // The stored functions refer to log and s by reference, so they must leave the scheduler before
  // these locals go out of scope.
  s.removeAll(target);
}
