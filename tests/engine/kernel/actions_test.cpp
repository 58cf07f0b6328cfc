/*
 * Runs actions on nodes in a live scene and checks when they finish and where they leave the node.
 * Each test puts a node under the fixture's scene, hands it an action with runAction and then
 * advances time by stepping the director. Time moves only by the step given to each frame, so
 * frame counts and end values can be worked out by hand. Nothing happens at the moment of
 * runAction; the first effect comes with the next frame.
 */
#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "kernel_fixture.h"

using namespace engine;
using kernel_test::KernelTest;
using kernel_test::Probe;

using ActionsTest = KernelTest;

namespace {
// A power of two is exact in binary floating point, so 16 frames add up to exactly 0.25 s and the
// expected frames below need no tolerance.
constexpr float kDt = 1.0f / 64;
}

TEST_F(ActionsTest, CallbacksFireInTheFrameTheirSequenceReachesThem) {
  // Each case: the frame (at 1/64 s) in which the callback fires.
  struct Case {
    const char* name;
    // The action is built inside the loop, because its callback captures that round's firedAt and
    // frame.
    std::function<FiniteTimeAction*(std::function<void()>)> build;
    int frame;
  } cases[] = {
      {"delay 0",
       [](auto cb) {
         // A delay of 0 takes no frame of its own, so the callback already fires in frame 1.
         return Sequence::create({DelayTime::create(0), CallFunc::create(cb)});
       },
       1},
      {"move 0.25",
       [](auto cb) {
         return Sequence::create({MoveBy::create(0.25f, Vec2(1, 0)), CallFunc::create(cb)});
       },
       16},
      {"two delays",
       [](auto cb) {
         // Each delay takes 8 frames. The second must start in the frame that ends the first, or
         // the callback would slip past 16.
         return Sequence::create({DelayTime::create(0.125f), DelayTime::create(0.125f), CallFunc::create(cb)});
       },
       16},
      {"spawn longest",
       [](auto cb) {
         // A spawn lasts as long as its longest member: 0.5 s is 32 frames, though the scaling is
         // over after 16.
         return Sequence::create(
             {Spawn::create({ScaleTo::create(0.25f, 0.3f), FadeOut::create(0.5f)}), CallFunc::create(cb)});
       },
       32},
      {"repeat 3",
       [](auto cb) {
         return Sequence::create({Repeat::create(DelayTime::create(0.25f), 3), CallFunc::create(cb)});
       },
       48},
  };
  for (const auto& c : cases) {
    int firedAt = -1;
    int frame = 0;
    auto* n = Node::create();
    scene->addChild(n);
    n->runAction(c.build([&] { firedAt = frame; }));
    // frame is counted up before the step, so the callback records the frame it runs in. The limit
    // of 80 lies beyond the latest case, 48; a callback that never fires leaves -1 and fails the
    // check.
    for (frame = 1; frame <= 80 && firedAt < 0; ++frame) director().stepFrame(kDt);
    EXPECT_EQ(firedAt, c.frame) << c.name;
    n->removeFromParent();
  }
}

TEST_F(ActionsTest, InstantActionsDueTogetherFireInOneFrameInOrder) {
  std::string got;
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(Sequence::create({CallFunc::create([&] { got += "a"; }), DelayTime::create(0),
                                 CallFunc::create([&] { got += "b"; }), CallFunc::create([&] { got += "c"; })}));
  EXPECT_EQ(got, "");  // the first step comes with the next tick
  step(1, kDt);
  EXPECT_EQ(got, "abc");
}

TEST_F(ActionsTest, ZeroDurationActionsCompleteOnTheirFirstStep) {
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(0, Vec2(-15, -28)));
  // Even a step of 0 s has to finish the move, so progress cannot rest on dividing elapsed time by
  // duration.
  step(1, 0);
  EXPECT_EQ(n->getPosition(), Vec2(-15, -28));
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesExcessTimeWithoutDrift) {
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(RepeatForever::create(RotateBy::create(0.3f, 90)));
  // 1/60 s frames do not divide 0.3 s cycles evenly; after 6 s exactly
  // 20 cycles have passed.
  step(360, 1.0f / 60);
  EXPECT_NEAR(std::fmod(n->getRotation(), 90.0f), 0.0f, 0.5f);
  // 6 s / 0.3 s is 20 cycles of 90 degrees, and the angle is not wrapped at 360. Dropping the time
  // left over at the end of a cycle would lose up to one frame's turn, 5 degrees, per cycle.
  EXPECT_NEAR(n->getRotation(), 1800.0f, 0.5f);
}

TEST_F(ActionsTest, MoveByEndsExactlyAndReverseReturns) {
  auto* n = Node::create();
  n->setPosition(3, 4);
  scene->addChild(n);
  auto* move = MoveBy::create(0.15f, Vec2(0, -480));
  n->runAction(Sequence::create({move, static_cast<FiniteTimeAction*>(move->reverse())}));
  // 7 frames stop at about 0.117 s, inside the first move; 20 more reach 0.45 s, past the 0.3 s
  // that both moves take.
  step(7, 1.0f / 60);
  step(20, 1.0f / 60);
  // The node goes from (3, 4) to (3, -476) and back. The comparison is exact, so rounding from the
  // steps in between must not remain.
  EXPECT_EQ(n->getPosition(), Vec2(3, 4));
}

TEST_F(ActionsTest, StoppedActionRunsAgainFromItsStart) {
  auto* n = Node::create();
  scene->addChild(n);
  // The RefPtr keeps the action alive after stopAction, so the same object can be run a second
  // time.
  RefPtr<Action> spin = RepeatForever::create(RotateBy::create(1, 60));
  n->runAction(spin);
  step(1, 0.5f);
  n->stopAction(spin);
  EXPECT_FLOAT_EQ(n->getRotation(), 30);
  n->runAction(spin);
  step(1, 0.5f);
  // The second run adds its own 30 degrees to the 30 already there.
  EXPECT_FLOAT_EQ(n->getRotation(), 60);
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
  auto* n = Node::create();
  scene->addChild(n);
  auto* a = RepeatForever::create(RotateBy::create(1, 60));
  // Zero is an ordinary tag: it must find this action and not the untagged move beside it.
  a->setTag(0);
  n->runAction(a);
  n->runAction(MoveBy::create(1, Vec2(10, 0)));
  EXPECT_EQ(n->actionWithTag(0), a);
  n->stopActionWithTag(0);
  EXPECT_EQ(n->actionWithTag(0), nullptr);
  EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, FadesAndBezier) {
  auto* n = Node::create();
  scene->addChild(n);
  n->setOpacity(128);
  n->runAction(FadeIn::create(1));  // absolute: starts from 0
  step(1, 0.25f);
  // A quarter of 255 is 63.75, rounded to 64. Starting from the current 128 would give about 160.
  EXPECT_EQ(n->getOpacity(), 64);
  n->stopAllActions();
  n->runAction(FadeTo::create(1.5f, 192));
  step(1, 1.5f);
  EXPECT_EQ(n->getOpacity(), 192);
  n->setPosition(10, 10);
  // The last point is the end of the curve; the two before it only shape the path.
  n->runAction(BezierTo::create(1, {Vec2(10, 100), Vec2(100, 100), Vec2(100, 10)}));
  step(1, 1);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
}

namespace {
struct Owner : Ref {
  int calls = 0;
  static inline int alive = 0;
  Owner() { ++alive; }
  ~Owner() override { --alive; }
  void done() { ++calls; }
};
}  // namespace

TEST_F(ActionsTest, CallbackActionKeepsItsTargetAlive) {
  Owner::alive = 0;
  auto* owner = new Owner();
  auto* n = Node::create();
  scene->addChild(n);
  // The action takes its own reference to the owner, which is what lets the test give up its own
  // below.
  n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create(owner, &Owner::done)}));
  owner->release();  // only the action holds it now
  EXPECT_EQ(Owner::alive, 1);
  // 10 frames are about 0.156 s, so the callback at 0.1 s has run and the sequence is over.
  step(10, kDt);
  EXPECT_EQ(Owner::alive, 0);  // released with the finished action
}
