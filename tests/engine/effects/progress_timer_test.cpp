/*
 * Checks that a progress timer shows the left part of its sprite in proportion to a percentage,
 * and that actions can animate that percentage. The fixture builds a timer from a cell inside a
 * larger texture; one test reads the draw commands directly, the other puts the timer in the scene
 * and steps frames.
 */
#include "engine/effects/progress_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/testing/headless_fixture.h"

namespace {

using engine::DrawCommand;
using engine::DrawList;
using engine::ProgressTimer;

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    fx->runScene();
    // A 100 × 20 cell at x 10 of a 200 × 40 texture.
    auto* tex = engine::Texture::createFromPixels(200, 40, std::vector<uint8_t>(200 * 40 * 4, 255));
    // The cell starts at x 10 and not at 0, so a timer that ignored the offset would give wrong
    // texture coordinates.
    timer = ProgressTimer::create(engine::Sprite::createWithTexture(tex, engine::Rect(10, 0, 100, 20)));
    // The position is the centre of the 100 x 20 cell, so it covers x 350 to 450 and y 60 to 80.
    timer->setPosition(400, 70);
  }
  void TearDown() override { fx.reset(); }
  // Visits the timer by hand into a new list, so it need not be in a scene and no other node adds
  // commands.
  std::vector<DrawCommand> drawn() {
    DrawList list;
    timer->visit(list, engine::AffineTransform::identity());
    return list.commands();
  }
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  ProgressTimer* timer = nullptr;
};

TEST_F(ProgressTest, DrawsTheLeftPercentageOfTheTextureRect) {
  EXPECT_EQ(timer->getContentSize(), engine::Size(100, 20));
  struct Case {
    float percent;
    float right;  // world x of the right edge (left edge at 350)
    float uRight;
  };
  // The cell is 100 wide, so each percent is one unit: 25 gives a right edge of 350 + 25 = 375 and
  // a texture x of 10 + 25 = 35.
  for (const Case& c : {Case{50, 400, 60}, Case{100, 450, 110}, Case{25, 375, 35}}) {
    timer->setPercentage(c.percent);
    auto cmds = drawn();
    ASSERT_EQ(cmds.size(), 1u) << c.percent;
    const DrawCommand& q = cmds[0];
    // Corners 0 and 2 are on the left, 1 and 3 on the right, and 0 is at the bottom. Texture
    // coordinates are in pixels, not in the range 0 to 1.
    EXPECT_FLOAT_EQ(q.pos[0].x, 350) << c.percent;
    EXPECT_FLOAT_EQ(q.pos[2].x, 350);
    EXPECT_FLOAT_EQ(q.pos[1].x, c.right) << c.percent;
    EXPECT_FLOAT_EQ(q.pos[3].x, c.right);
    EXPECT_FLOAT_EQ(q.pos[0].y, 60);
    EXPECT_FLOAT_EQ(q.pos[3].y, 80);
    EXPECT_FLOAT_EQ(q.uv[0].x, 10);
    EXPECT_FLOAT_EQ(q.uv[1].x, c.uRight) << c.percent;
    EXPECT_FLOAT_EQ(q.uv[3].x, c.uRight);
  }
  timer->setPercentage(0);
  // At zero no command is drawn, rather than a quad without width.
  EXPECT_TRUE(drawn().empty());
  timer->setPercentage(-5);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
  timer->setPercentage(130);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
}

TEST_F(ProgressTest, ActionsDriveThePercentage) {
  fx->scene()->addChild(timer);
  timer->runAction(engine::ProgressFromTo::create(1, 0, 100));
  // 32 frames of 1/64 s are half of the one second action.
  fx->step(32);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 50);
  fx->step(32);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
  EXPECT_EQ(timer->numberOfRunningActions(), 0u);

  timer->setPercentage(40);
  // ProgressTo starts from the current value: halfway from 40 to 80 is 60.
  timer->runAction(engine::ProgressTo::create(0.5f, 80));
  fx->step(16);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 60);
  fx->step(16);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 80);
}

}  // namespace
