/*
 * Checks a layer that is dragged along one axis, settles after the release and hands taps on to
 * menus inside it. The fixture puts the layer and a fake page mark into a scene, and drag() plays
 * a whole gesture with a fixed frame time, because the settle depends on speed as well as
 * distance. A test sets the view, the full size and perhaps a page step, drags, and compares the
 * resting position with the calls the mark got. Later tests disturb the gesture with a second
 * finger, a cancel or a touch that is switched off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/menu/menu_item.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvMenu.h"
#include "framework/qvScrollLayer.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;
using quvora::qvScrollLayer;

namespace {

// Keeps the calls in order, so a test can see both how often the mark was told and what it was
// told last.
class FakePageMark : public quvora::qvScrollLayerPageMark {
 public:
  void setPageIndex(int count, int index) override { calls.emplace_back(count, index); }
  std::vector<std::pair<int, int>> calls;
};

class ScrollLayerTest : public ::testing::Test {
 protected:
  ScrollLayerTest() {
    fx.runScene();
    layer = qvScrollLayer::create();
    fx.scene()->addChild(layer);
    mark = new FakePageMark();
    fx.scene()->addChild(mark);
    // The scene keeps the mark alive from here on, and the member is a plain pointer.
    mark->release();
    layer->setPageMark(mark);
    fx.step();
  }

  // Down at `from`, `frames` frames, then one move and the release, both at
  // from + delta; then enough frames for the settle.
  void drag(Vec2 from, Vec2 delta, int frames = 4, bool release = true) {
    // A frame of 1/64 s is exact in binary, so the times add up without rounding: 4 frames are
    // 0.0625 s and 8 are 0.125 s. With release set to false the finger stays down for the test to
    // go on with.
    fx.touchDown(0, from);
    fx.step(frames, 1.0f / 64);
    fx.touchMove(0, from + delta);
    if (!release) return;
    fx.touchUp(0, from + delta);
    fx.step(40, 1.0f / 64);
  }

  engine::testing::HeadlessFixture fx;
  qvScrollLayer* layer = nullptr;
  FakePageMark* mark = nullptr;
};

TEST_F(ScrollLayerTest, StartsWithTheWindowAndItsPriority) {
  EXPECT_EQ(layer->getViewRect(), Rect(0, 0, 800, 480));
  EXPECT_EQ(layer->getFullRect(), Rect(0, 0, 800, 480));
  EXPECT_EQ(layer->getScrollDirection(), 1);
  // One step ahead of the -128 that the inner menus use here, so the layer gets the touch first.
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(layer), -129);
}

struct PageCase {
  const char* name;
  float dx;
  float expectX;  // relative to lower (-460)
};

class ScrollPages : public ScrollLayerTest, public ::testing::WithParamInterface<PageCase> {};

// Pages count from the lower bound in steps of 140. From -180, a drag of -30 leads to -210 and on
// to -460 + 140 = -320. A drag of 28, a fifth of the step, is enough to change the page, and 27
// goes back. The long drag ends at 220, beyond the upper bound, and returns to 100.
TEST_P(ScrollPages, SnapsToAPage) {
  // upper = 100, lower = 380 - 840 = -460, resting on the page lower + 280.
  layer->setViewRect(Rect(100, 100, 280, 200));
  layer->setFullRect(Rect(0, 0, 840, 200));
  layer->setStayRadixX(140);
  layer->setPositionX(-460 + 280);
  drag(Vec2(200, 150), Vec2(GetParam().dx, 0));
  EXPECT_EQ(layer->getPositionX(), -460 + GetParam().expectX);
  ASSERT_EQ(mark->calls.size(), 1u);
  // The count is 840 / 140 = 6.
  EXPECT_EQ(mark->calls[0].first, 6);
  // This is the negated position over the step, cut towards zero: 320 / 140 gives 2, 180 / 140
  // gives 1, and -100 / 140 gives 0.
  EXPECT_EQ(mark->calls[0].second, static_cast<int>((460 - GetParam().expectX) / 140));
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollPages,
                         ::testing::Values(PageCase{"left30_next", -30, 140}, PageCase{"right30_next", 30, 420},
                                           PageCase{"left25_back", -25, 280}, PageCase{"right25_back", 25, 280},
                                           PageCase{"left28_next", -28, 140}, PageCase{"left27_back", -27, 280},
                                           PageCase{"right29_next", 29, 420}, PageCase{"right27_back", 27, 280},
                                           PageCase{"past_upper", 400, 560}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollLayerTest, FlingMovesHalfTheSpeedAndStopsAtTheBounds) {
  struct Case {
    float start, dx, expect;
  };
  // 8 frames of 1/64 s: dx / 0.125 s is the speed.
  for (Case c : {Case{-1000, -250, -2250}, Case{-2800, -250, -3200}, Case{-1000, -37.5f, -1037}, Case{-1000, 250, 0}}) {
    layer->setFullRect(Rect(0, 0, 4000, 480));
    layer->setPositionX(c.start);
    drag(Vec2(400, 200), Vec2(c.dx, 0), 8);
    EXPECT_NEAR(layer->getPositionX(), c.expect, 1.0f) << c.start << " " << c.dx;
  }
}

TEST_F(ScrollLayerTest, ShortContentRestsAtABound) {
  // The content is shorter than the view, so the bounds trade places: 800 - 500 = 300 is the lower
  // one and yet the greater. On x the result depends on the direction of the drag, while on y both
  // drags end at 280.
  layer->setFullRect(Rect(0, 0, 500, 200));  // x: upper 0, lower 300
  drag(Vec2(400, 200), Vec2(50, 0));
  EXPECT_EQ(layer->getPositionX(), 0);
  drag(Vec2(400, 200), Vec2(-10, 0));
  EXPECT_EQ(layer->getPositionX(), 300);

  layer->setScrollDirection(2);  // y: lower 280 above upper 0
  for (float dy : {-60.0f, 40.0f}) {
    drag(Vec2(400, 200), Vec2(0, dy));
    EXPECT_EQ(layer->getPositionY(), 280) << dy;
  }
}

TEST_F(ScrollLayerTest, TapForwardsToTheInnerMenuWithoutSettling) {
  int fired = 0;
  auto* menu = quvora::qvMenu::create(-128);
  auto* item = engine::MenuItem::create([&](engine::Ref*) { ++fired; });
  item->setContentSize(Size(200, 100));
  // -400 + 800 = 400 puts the item under the finger in the drags below.
  item->setPosition(800, 200);  // the layer rests at x = -400
  menu->addChild(item);
  layer->addChild(menu);
  layer->addInnerTouch(menu);
  // The menu's own touch goes off when it is handed over, so it hears of touches through the layer
  // and not a second time from the dispatcher.
  EXPECT_FALSE(menu->isTouchEnabled());
  layer->setFullRect(Rect(0, 0, 1600, 480));

  struct Case {
    float dx;
    int fires;
  };
  // Movement below 20 points still counts as a tap on the item, and from 20 on, in either
  // direction, it is a drag.
  for (Case c : {Case{0, 1}, Case{19, 1}, Case{19.9f, 1}, Case{20, 0}, Case{-20, 0}}) {
    fired = 0;
    mark->calls.clear();
    layer->setPositionX(-400);
    drag(Vec2(400, 200), Vec2(c.dx, 0));
    EXPECT_EQ(fired, c.fires) << c.dx;
    if (c.dx == 0) {
      EXPECT_TRUE(mark->calls.empty()) << "a tap starts no settle";
      EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    }
  }
}

TEST_F(ScrollLayerTest, SecondFingerAndCancelChangeNothing) {
  layer->setFullRect(Rect(0, 0, 1600, 480));
  layer->setStayRadixX(400);
  layer->setPositionX(-400);
  // Leaves the first finger down, with the layer at -400 - 100 = -500.
  drag(Vec2(400, 200), Vec2(-100, 0), 2, false);
  fx.touchDown(1, Vec2(300, 200));
  fx.touchMove(1, Vec2(100, 200));
  fx.touchUp(1, Vec2(100, 200));
  EXPECT_EQ(layer->getPositionX(), -500);
  EXPECT_EQ(layer->numberOfRunningActions(), 0u);

  fx.touchCancel(0, Vec2(300, 200));
  fx.step(40);
  // -500 lies between the pages at -400 and -800. A release would have moved the layer on, but a
  // cancel leaves it there.
  EXPECT_EQ(layer->getPositionX(), -500) << "no settle after a cancel";
  EXPECT_TRUE(mark->calls.empty());
}

TEST_F(ScrollLayerTest, TouchesOutsideTheViewAndOnHiddenLayersPassOn) {
  layer->setViewRect(Rect(100, 100, 200, 200));
  auto* below = quvora::qvLayer::create();
  fx.scene()->addChild(below);
  below->enableTargetedTouch(10, true);
  // The view covers 100 to 300 on both axes, so (50, 50) is outside and (150, 150) inside. Each
  // touch is lifted before the next, as they share the id 0.
  fx.touchDown(0, Vec2(50, 50));
  EXPECT_FALSE(layer->isTracking());
  fx.touchUp(0, Vec2(50, 50));
  layer->setVisible(false);
  fx.touchDown(0, Vec2(150, 150));
  EXPECT_FALSE(layer->isTracking());
  fx.touchUp(0, Vec2(150, 150));
  layer->setVisible(true);
  fx.touchDown(0, Vec2(150, 150));
  EXPECT_TRUE(layer->isTracking());
  fx.touchUp(0, Vec2(150, 150));
}

TEST_F(ScrollLayerTest, NewTouchLeavesTheSettleRunning) {
  // Pages of 400 over 1600: a drag of -100 from -400 settles towards -800,
  // and after 8 frames of 1/64 s the layer stands at -575.
  struct Case {
    const char* name;
    float secondDx;  // 0: a tap
  };
  for (Case c : {Case{"tap during the slide", 0}, Case{"drag during the slide", -50}}) {
    SCOPED_TRACE(c.name);
    mark->calls.clear();
    layer->setFullRect(Rect(0, 0, 1600, 480));
    layer->setStayRadixX(400);
    layer->setPositionX(-400);
    fx.touchDown(0, Vec2(400, 200));
    fx.touchMove(0, Vec2(300, 200));
    fx.touchUp(0, Vec2(300, 200));
    fx.step(8, 1.0f / 64);
    // 75 of the 300 points from -500 to -800 are done, so the next touch arrives in the middle of
    // the slide.
    EXPECT_EQ(layer->getPositionX(), -575);
    fx.touchDown(0, Vec2(400, 200));
    fx.step(1, 1.0f / 64);
    EXPECT_LT(layer->getPositionX(), -575) << "the first settle still moves";
    EXPECT_EQ(layer->numberOfRunningActions(), 1u);
    if (c.secondDx != 0) fx.touchMove(0, Vec2(400 + c.secondDx, 200));
    fx.touchUp(0, Vec2(400 + c.secondDx, 200));
    fx.step(40, 1.0f / 64);
    EXPECT_EQ(layer->getPositionX(), -800) << "on a page, not between two";
    ASSERT_FALSE(mark->calls.empty());
    // 1600 / 400 = 4 pages, and 800 / 400 = 2 is the index.
    EXPECT_EQ(mark->calls.back(), std::make_pair(4, 2));
    // A tap starts no settle of its own, so the mark hears just of the first one. The drag ends in
    // a second settle.
    EXPECT_EQ(mark->calls.size(), c.secondDx != 0 ? 2u : 1u) << "each settle tells the mark";
  }
}

TEST_F(ScrollLayerTest, TouchLostMidDragDoesNotStickTheLayer) {
  // The owner switches the touch off under the finger (a second finger opens
  // a box), or the layer leaves the stage: the rest of that touch never comes.
  int fired = 0;
  auto* menu = quvora::qvMenu::create(-128);
  auto* item = engine::MenuItem::create([&](engine::Ref*) { ++fired; });
  item->setContentSize(Size(200, 100));
  item->setPosition(800, 150);
  menu->addChild(item);
  layer->addChild(menu);
  layer->addInnerTouch(menu);
  layer->setFullRect(Rect(0, 0, 1600, 480));
  layer->setStayRadixX(400);

  // The second case runs no frame between off and on, so the drop cannot rely on a later update to
  // notice the change.
  enum class Loss { SwitchOff, SwitchOffAndOnAtOnce, LeaveStage };
  for (Loss loss : {Loss::SwitchOff, Loss::SwitchOffAndOnAtOnce, Loss::LeaveStage}) {
    SCOPED_TRACE(static_cast<int>(loss));
    fired = 0;
    mark->calls.clear();
    layer->setPositionX(-400);
    fx.touchDown(0, Vec2(400, 200));
    // Ten points stay under the limit of 20, so the inner menu is still tracking its item when the
    // touch is lost.
    fx.touchMove(0, Vec2(390, 200));
    ASSERT_TRUE(layer->isTracking());
    ASSERT_EQ(menu->getState(), engine::Menu::State::Tracking);
    switch (loss) {
      case Loss::SwitchOff:
        layer->setTouchEnabled(false);
        fx.step();
        EXPECT_FALSE(layer->isTracking()) << "dropped while the touch is off";
        layer->setTouchEnabled(true);
        break;
      case Loss::SwitchOffAndOnAtOnce:
        layer->setTouchEnabled(false);
        layer->setTouchEnabled(true);
        break;
      case Loss::LeaveStage: {
        // Leaving the scene gives up the scene's reference, so this one keeps the layer alive
        // until it is added again.
        engine::RefPtr<qvScrollLayer> keep(layer);
        layer->removeFromParent(false);
        EXPECT_FALSE(layer->isTracking());
        fx.scene()->addChild(layer);
        break;
      }
    }
    EXPECT_FALSE(layer->isTracking());
    EXPECT_EQ(menu->getState(), engine::Menu::State::Waiting) << "the inner menu got a cancel";
    // The finger lifts after the loss. The layer no longer follows this touch, so the release must
    // neither settle it nor fire the item.
    fx.touchUp(0, Vec2(390, 200));
    EXPECT_EQ(layer->getPositionX(), -410) << "no settle: it stays where the finger left it";

    // The next drag works as usual.
    drag(Vec2(400, 200), Vec2(-100, 0));
    // -410 - 100 = -510 goes on to the page at -800, just as from a clean start.
    EXPECT_EQ(layer->getPositionX(), -800);
    EXPECT_EQ(mark->calls, (std::vector<std::pair<int, int>>{{4, 2}}));
    EXPECT_EQ(fired, 0);
  }
}

// Calls the update directly, without a drag. On x, 700 / 140 = 5 and 300 / 140 = 2.1 becomes 2.
// With direction 2 the y values count: 250 / 100 = 2.5 becomes 2, and 150 / 100 = 1.5 becomes 1.
TEST_F(ScrollLayerTest, PageMarkGetsTruncatedCountAndIndex) {
  layer->setFullRect(Rect(0, 0, 700, 480));
  layer->setStayRadixX(140);
  layer->setPositionX(-300);
  layer->updatePageMark();
  layer->setScrollDirection(2);
  layer->setStayRadixY(100);
  layer->setFullRect(Rect(0, 0, 700, 250));
  layer->setPositionY(-150);
  layer->updatePageMark();
  ASSERT_EQ(mark->calls.size(), 2u);
  EXPECT_EQ(mark->calls[0], std::make_pair(5, 2));
  EXPECT_EQ(mark->calls[1], std::make_pair(2, 1));
}

}  // namespace

namespace {

TEST_F(ScrollLayerTest, DrawsClippedToTheViewRect) {
  layer->setViewRect(Rect(10, 20, 300, 200));
  layer->addChild(engine::ColorLayer::create(engine::Rgba(255, 0, 0, 255), 50, 50));
  fx.step();
  const auto& cmds = fx.backend().lastFrame().commands();
  // The size of the list means "not found". The loop keeps the first push, the first quad and the
  // last pop, so the quad has to lie between the outer two.
  std::size_t push = cmds.size(), quad = cmds.size(), pop = cmds.size();
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (cmds[i].kind == engine::DrawCommand::Kind::PushClip && push == cmds.size()) push = i;
    if (cmds[i].kind == engine::DrawCommand::Kind::Quad && quad == cmds.size()) quad = i;
    if (cmds[i].kind == engine::DrawCommand::Kind::PopClip) pop = i;
  }
  // Stops the test here if no clip was pushed, as cmds[push] would then read past the end.
  ASSERT_LT(push, cmds.size());
  EXPECT_EQ(cmds[push].clip, Rect(10, 20, 300, 200));
  EXPECT_LT(push, quad);
  EXPECT_LT(quad, pop);
}

}  // namespace
