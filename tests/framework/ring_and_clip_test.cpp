/*
 * Checks a layer that clips its children and a ring of nodes that turns under the finger. The clip
 * test reads rendered pixels on both sides of the border. The ring tests work on positions and
 * angles: the fixture fills a ring with four nodes, doLayout() gives it an angle, a drag turns it,
 * and further frames let it settle on a node. Items inside the nodes report their index, which
 * shows whether a tap got through.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/menu/menu_item.h"
#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvCircleScroll3DLayer.h"
#include "framework/qvClipLayer.h"
#include "render_check.h"

using engine::Rect;
using engine::Rgba;
using engine::Size;
using engine::Vec2;
using quvora::qvCircleScroll3DLayer;
using quvora::qvCircleScroll3DLayerChildNode;

namespace {

TEST(ClipLayer, ChildrenAreClippedToTheRectangle) {
  engine::testing::HeadlessFixture fx;
  fx.runScene();
  qvtest::PixelFrame frame(fx);
  ASSERT_TRUE(frame.ok());
  auto* clip = quvora::qvClipLayer::create(Rect(100, 100, 200, 100));
  // The red layer covers the whole window, so whatever is black afterwards was cut by the clip.
  clip->addChild(engine::ColorLayer::create(Rgba(255, 0, 0, 255), 800, 480));
  fx.scene()->addChild(clip);
  frame.render();
  EXPECT_EQ(frame.at(150, 150), Rgba(255, 0, 0, 255));
  EXPECT_EQ(frame.at(100, 100), Rgba(255, 0, 0, 255));
  // The upper edges are exclusive: x runs from 100 to 299 and y from 100 to 199, so 300 and 200
  // below are the first points outside.
  EXPECT_EQ(frame.at(299, 199), Rgba(255, 0, 0, 255));
  for (Vec2 out : {Vec2(50, 50), Vec2(300, 150), Vec2(150, 200), Vec2(99, 150), Vec2(700, 400)})
    EXPECT_EQ(frame.at(static_cast<int>(out.x), static_cast<int>(out.y)), Rgba(0, 0, 0, 255)) << out.x << "," << out.y;
}

// Counts the touches that get past the ring.
class CountingLayer : public quvora::qvLayer {
 public:
  bool onTouchBegan(engine::Touch* t) override {
    ++began;
    return qvLayer::onTouchBegan(t);
  }
  int began = 0;
};

class RingTest : public ::testing::Test {
 protected:
  // Adds the nodes but does no layout, so that a test can also look at the ring before its first
  // doLayout(). The index is captured by value, as each item has to report its own.
  RingTest() {
    fx.runScene();
    ring = qvCircleScroll3DLayer::create();
    fx.scene()->addChild(ring);
    for (int i = 0; i < 4; ++i) {
      auto* n = qvCircleScroll3DLayerChildNode::create(Size(100, 100));
      auto* item = engine::MenuItem::create([this, i](engine::Ref*) { fired.push_back(i); });
      item->setContentSize(Size(80, 80));
      item->setPosition(50, 50);
      n->getMenu()->addChild(item);
      ring->addChildNode(n);
    }
    fx.step();
  }
  // A drag from (400, 240) by dx, then the settle.
  void turn(float dx) {
    // Forty frames are enough for the settle to end, so callers can compare the final angle.
    fx.touchDown(0, Vec2(400, 240));
    fx.touchMove(0, Vec2(400 + dx, 240));
    fx.touchUp(0, Vec2(400 + dx, 240));
    fx.step(40);
  }
  engine::testing::HeadlessFixture fx;
  qvCircleScroll3DLayer* ring = nullptr;
  std::vector<int> fired;
};

TEST_F(RingTest, FourNodesOnTheEllipse) {
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(ring), -127);
  ring->doLayout(0);
  EXPECT_EQ(ring->getStep(), 90);
  struct Expect {
    Vec2 pos;
    float scale;
    int z;
  };
  // The ellipse has its centre at (400, 270) and radii 340 and 60. Node i stands at -90 + 90 · i
  // degrees, so node 0 is at the bottom, which is the front. The scale falls from 1 in front to
  // 0.25 behind, with the sides halfway: (1 + 0.25) / 2 = 0.625.
  const Expect want[] = {
      {Vec2(400, 210), 1, 2}, {Vec2(740, 270), 0.625f, 1}, {Vec2(400, 330), 0.25f, 0}, {Vec2(60, 270), 0.625f, 1}};
  for (int i = 0; i < 4; ++i) {
    auto* n = ring->getChildNodes()[static_cast<std::size_t>(i)];
    EXPECT_NEAR(n->getPositionX(), want[i].pos.x, 1e-3) << i;
    EXPECT_NEAR(n->getPositionY(), want[i].pos.y, 1e-3) << i;
    EXPECT_FLOAT_EQ(n->getScale(), want[i].scale) << i;
    EXPECT_EQ(n->getZOrder(), want[i].z) << i;
  }
  // A full turn changes nothing: -405 + 360 = -45, and node 0 then stands at -90 - 45 = -135
  // degrees.
  ring->setAngle(-405);  // -45 for node 0, 45 for node 1
  auto* n0 = ring->getChildNodes()[0];
  EXPECT_NEAR(n0->getPositionX(), 400 + 340 * std::cos(-135 * M_PI / 180), 1e-3);
  EXPECT_NEAR(n0->getPositionY(), 270 + 60 * std::sin(-135 * M_PI / 180), 1e-3);
}

TEST_F(RingTest, SettlesByTheDragSense) {
  ring->doLayout(0);
  struct Case {
    int start;
    float dx;
    int settled;
  };
  // 800 points turn the ring by 180 degrees: dx = angle * 800 / 180.
  for (Case c : {Case{0, 160, 90}, Case{90, -240, 0}, Case{0, 88.9f, 0}, Case{0, -160, -90}, Case{0, -88.9f, 0}}) {
    ring->setAngle(c.start);
    turn(c.dx);
    EXPECT_EQ(ring->getAngle(), c.settled) << c.start << " " << c.dx;
    EXPECT_FALSE(ring->isSettling());
  }
}

TEST_F(RingTest, TapsReachOnlyTheSettledFrontNode) {
  ring->doLayout(0);
  fx.tap(Vec2(400, 210));
  EXPECT_EQ(fired, std::vector<int>{0});
  // Node 3 is at -90 + 270 + 90 = 270 degrees, the same place as -90.
  ring->doLayout(90);  // node 3 at the front
  fx.tap(Vec2(400, 210));
  EXPECT_EQ(fired, (std::vector<int>{0, 3}));
  fired.clear();
  ring->setAngle(36);
  fx.tap(Vec2(400, 210));
  EXPECT_TRUE(fired.empty()) << "between settled positions";
  fx.step(40);
  ring->doLayout(0);
  // The 25 points turn the ring by less than 6 degrees, so it falls back to node 0. The item there
  // still must not fire.
  turn(25);  // drags of 20 points or more cancel the item
  EXPECT_TRUE(fired.empty());
}

TEST_F(RingTest, SecondFingerIsSwallowedAndEarlyTouchesAreSafe) {
  auto* below = new CountingLayer();
  below->init();
  fx.scene()->addChild(below);
  // The scene holds its own reference after addChild, so the one from new is given up here.
  below->release();
  // Priority 0 comes after the ring's -127, so this layer would see a touch that the ring let
  // pass.
  below->enableTargetedTouch(0, true);

  // No layout yet: the touch is claimed and nothing turns or settles.
  fx.touchDown(0, Vec2(400, 240));
  fx.touchMove(0, Vec2(600, 240));
  fx.touchUp(0, Vec2(600, 240));
  fx.step(30);
  EXPECT_EQ(ring->getAngle(), 0);
  EXPECT_EQ(below->began, 0);

  ring->doLayout(0);
  fx.touchDown(0, Vec2(400, 240));
  fx.touchDown(1, Vec2(500, 240));
  // With the first finger this move of 200 points would turn the ring by 45 degrees.
  fx.touchMove(1, Vec2(700, 240));
  EXPECT_EQ(ring->getAngle(), 0);
  EXPECT_EQ(below->began, 0);
  fx.touchUp(1, Vec2(700, 240));
  fx.touchCancel(0, Vec2(400, 240));
  fx.step(30);
  EXPECT_EQ(ring->getAngle(), 0);
}

TEST_F(RingTest, ClearEmptiesTheRing) {
  ring->doLayout(90);
  ring->clear();
  EXPECT_EQ(ring->getAngle(), 0);
  EXPECT_TRUE(ring->getChildNodes().empty());
  EXPECT_EQ(ring->getChildrenCount(), 0u);
}

}  // namespace
