/*
 * Runs two custom actions on a node at (100, 50) under a headless stage and checks them as the
 * test steps time by hand. One action reports its progress to a recorder, the other displaces the
 * node. Once finished or stopped, an action must leave nothing behind, neither a held callee nor
 * an offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/testing/headless_fixture.h"
#include "framework/qvActions.h"

using engine::Node;
using engine::Vec2;
using quvora::qvActionFunCall;
using quvora::qvActionShake;

namespace {

class Recorder : public engine::Ref {
 public:
  void onStep(float t) { steps.push_back(t); }
  std::vector<float> steps;
};

class CustomActions : public ::testing::Test {
 protected:
  CustomActions() {
    // A fixed seed makes values drawn from the drand48 family repeat from run to run.
    srand48(7);
    fx.runScene();
    node = Node::create();
    node->setPosition(100, 50);
    fx.scene()->addChild(node);
  }
  engine::testing::HeadlessFixture fx;
  Node* node = nullptr;
};

TEST_F(CustomActions, FunCallGetsTheProgressAndKeepsTheCalleeAlive) {
  engine::RefPtr<Recorder> rec = engine::RefPtr<Recorder>::adopt(new Recorder());
  node->runAction(qvActionFunCall::CreateWithDuration(0.5f, rec.get(), &Recorder::onStep));
  // The first step of 1/64 s gives a progress of (1/64) / 0.5 = 1/32. The end comes after 32 such
  // steps, so the 41 taken in all run past it.
  fx.step(1, 1.0f / 64);
  EXPECT_EQ(rec->retainCount(), 2u) << "the running action holds the callee";
  fx.step(40, 1.0f / 64);
  EXPECT_EQ(rec->retainCount(), 1u) << "released with the finished action";
  ASSERT_FALSE(rec->steps.empty());
  EXPECT_FLOAT_EQ(rec->steps.front(), 1.0f / 32);
  EXPECT_FLOAT_EQ(rec->steps.back(), 1.0f);
  for (std::size_t i = 1; i < rec->steps.size(); ++i) EXPECT_GT(rec->steps[i], rec->steps[i - 1]);
}

TEST_F(CustomActions, FunCallWithoutCalleeStepsWithoutEffect) {
  node->runAction(qvActionFunCall::CreateWithDuration(0.1f, nullptr, nullptr));
  fx.step(10);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
  EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(CustomActions, ShakeStaysWithinTheGrowingBound) {
  auto* shake = qvActionShake::createWithStrength(1.0f, 8, 3);
  node->runAction(shake);
  bool moved = false;
  // Stops at 63/64 s, before the 1 s action finishes, because shake is a raw pointer still read in
  // the loop. At t = 0.5 the bounds are 4 in x and 1.5 in y.
  for (int i = 1; i < 64; ++i) {
    fx.step(1, 1.0f / 64);
    const float t = shake->getElapsed();
    const Vec2 p = node->getPosition();
    EXPECT_LE(std::fabs(p.x - 100), 8 * t + 1e-4f) << i;
    EXPECT_LE(std::fabs(p.y - 50), 3 * t + 1e-4f) << i;
    moved = moved || p != Vec2(100, 50);
  }
  EXPECT_TRUE(moved);
}

TEST_F(CustomActions, ShakeEndsAtTheStartWhetherFinishedOrStopped) {
  node->runAction(qvActionShake::create(0.25f, 10));
  fx.step(20);
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
  EXPECT_EQ(node->getPosition(), Vec2(100, 50));

  auto* early = qvActionShake::create(1.0f, 10);
  node->runAction(early);
  fx.step(30);
  EXPECT_NE(node->getPosition(), Vec2(100, 50));
  // No frame runs before the next check, so stopAction itself has to put the node back.
  node->stopAction(early);
  EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(CustomActions, ShakeOfStrengthZeroStaysPut) {
  node->runAction(qvActionShake::create(0.5f, 0));
  for (int i = 0; i < 10; ++i) {
    fx.step();
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
  }
}

}  // namespace
