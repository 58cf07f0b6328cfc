#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/headless_fixture.h"
#include "framework/qvLayer.h"
#include "widgets/ScrollView.h"

using quvora::ScrollDirection;
using quvora::ScrollHorizontal;
using quvora::ScrollVertical;
using quvora::ScrollView;
using quvora::ScrollViewElement;

using engine::Rect;
using engine::Vec2;

namespace {

struct Call {
  std::string what;
  int index;
  float value;
};

// Turns the ring's callbacks into log entries. notifyPosition keeps just its latest values; both
// start at -2, which no test expects, so a missing notification cannot pass for the -1 of a far
// element.
class FakeElement : public ScrollViewElement {
 public:
  explicit FakeElement(std::vector<Call>* log) : log(log) {}
  void clickBtn(int index, float value) override { log->push_back({"click", index, value}); }
  void notifyPosition(float distance, int mid) override { lastNotify = distance, lastNotifyMid = mid; }
  void moveCallback(int index, float value) override { log->push_back({"move", index, value}); }
  void playerEffect() override { log->push_back({"effect", getTag(), 0}); }
  std::vector<Call>* log;
  float lastNotify = -2;
  int lastNotifyMid = -2;
};

class CarouselTest : public ::testing::Test {
 protected:
  CarouselTest() { fx.runScene(); }

  // Ring of `total` elements, rest position `rest`, filled in index order.
  void build(ScrollDirection dir, float pitch, Vec2 rest, Rect view, int total, int visible) {
    view_ = ScrollView::create();
    fx.scene()->addChild(view_);
    view_->setViewRect(view);
    view_->setScrollDirection(dir);
    view_->setAttribute(pitch - 20, 100, 20, total, visible);
    for (int i = 0; i < total; ++i) {
      auto* e = new FakeElement(&calls);
      // visible / 2 is the slot at the rest position: with 3 visible, element 0 lies one pitch
      // before it, element 1 on it and element 7 six pitches after it.
      const float off = static_cast<float>(i - visible / 2) * pitch;
      e->setPosition(dir == ScrollHorizontal ? Vec2(rest.x + off, rest.y) : Vec2(rest.x, rest.y + off));
      view_->addElement(e, 0);
      // The view has the element by now and keeps it alive, so `elements` holds borrowed pointers
      // that end with the ring.
      e->release();
      elements.push_back(e);
    }
    fx.step();
  }
  void shop() { build(ScrollHorizontal, 266, Vec2(401, 227), Rect(0, 80, 800, 330), 8, 3); }

  void dragBy(Vec2 from, Vec2 to, int frames = 0) {
    fx.touchDown(0, from);
    fx.touchMove(0, to);
    fx.touchUp(0, to);
    if (frames) fx.step(frames);
  }
  // Leaves out the drag effect, so one entry means one choice, whether it came as a click or a
  // move.
  std::vector<Call> clicks() const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what != "effect") out.push_back(c);
    return out;
  }

  engine::testing::HeadlessFixture fx;
  ScrollView* view_ = nullptr;
  std::vector<FakeElement*> elements;
  std::vector<Call> calls;
};

TEST_F(CarouselTest, RunningCountFillSetsTheMiddleAndVisibility) {
  shop();
  EXPECT_EQ(view_->getMidIndex(), 1);
  EXPECT_EQ(view_->getRestPosition(), Vec2(401, 227));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(elements[static_cast<std::size_t>(i)]->isVisible(), i < 3) << i;
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(view_), 1);
}

TEST_F(CarouselTest, WorkedExampleDragAndGlide) {
  shop();
  fx.touchDown(0, Vec2(100, 227));
  fx.touchMove(0, Vec2(400, 227));
  // The finger moved 300, so the middle goes from 401 to 701. The elements before it follow in
  // steps of 266, at 435, 169 and -97; the last two come from the far end of the ring.
  EXPECT_EQ(elements[1]->getPositionX(), 701);
  EXPECT_FALSE(elements[2]->isVisible()) << "967 lies beyond 933";
  EXPECT_EQ(elements[0]->getPositionX(), 435);
  EXPECT_EQ(elements[7]->getPositionX(), 169);
  EXPECT_EQ(elements[6]->getPositionX(), -97);
  for (int i : {0, 1, 6, 7}) EXPECT_TRUE(elements[static_cast<std::size_t>(i)]->isVisible()) << i;
  // Element 0 is 435 - 401 = 34 from rest. Element 1 is 300 away, more than a pitch, and gets -1.
  // The middle passed along is still 1, since dragging alone does not change it.
  EXPECT_EQ(elements[0]->lastNotify, 34);
  EXPECT_EQ(elements[1]->lastNotify, -1);
  EXPECT_EQ(elements[0]->lastNotifyMid, 1);

  // The finger lifts at 400 after a move to 410, so the glide starts from 300, where the touch
  // ended, and not from 310.
  fx.touchMove(0, Vec2(410, 227));
  fx.touchUp(0, Vec2(400, 227));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "effect") << "once, on the first pass of the drag";
  EXPECT_EQ(calls[0].index, 1);
  EXPECT_TRUE(view_->isGliding());
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(view_), -1) << "no touch from inside its own touch-ended";

  // Offsets from rest: steps of 15 from 300 towards one pitch, the third cut to 4 so that it lands
  // on 266. The fourth frame moves nothing; it makes element 0 the middle and sends the click.
  const float glide[] = {285, 270, 266, 266};
  for (int f = 0; f < 4; ++f) {
    fx.step();
    EXPECT_EQ(elements[1]->getPositionX(), 401 + glide[f]) << "frame " << f + 1;
    EXPECT_EQ(view_->getMidIndex(), f < 3 ? 1 : 0) << "frame " << f + 1;
  }
  const auto done = clicks();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].what, "click");
  EXPECT_EQ(done[0].index, 0);
  EXPECT_EQ(done[0].value, 0.0f);
  EXPECT_FALSE(view_->isGliding());
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(view_), 1) << "touches again";
  fx.step(5);
  EXPECT_EQ(clicks().size(), 1u) << "the glide has stopped";
}

TEST_F(CarouselTest, TapThresholdAndHorizontalTapTargets) {
  shop();
  struct Case {
    Vec2 from, to;
    int index;  // -1: a drag
  };
  // Half a pitch is 133, so 534 is the last x on that side to hit the middle. The drag stands last
  // because its glide would refuse the next case's touches.
  const Case cases[] = {
      {Vec2(401, 227), Vec2(406, 227), 1},  // exactly 5 points: a tap
      {Vec2(401, 227), Vec2(396, 300), 1},  // across the axis does not count
      {Vec2(534, 227), Vec2(534, 227), 1},  // exactly half a pitch out: the middle
      {Vec2(535, 227), Vec2(535, 227), 2},  // beyond it: the neighbour
      {Vec2(11, 227), Vec2(11, 227), 0},    // far out: still the direct neighbour
      {Vec2(790, 227), Vec2(790, 227), 2}, {Vec2(401, 227), Vec2(406.5f, 227), -1},
  };
  for (const Case& c : cases) {
    calls.clear();
    dragBy(c.from, c.to);
    const auto got = clicks();
    if (c.index < 0) {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(view_->isGliding()) << "a drag glides";
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.from.x;
    EXPECT_EQ(got[0].index, c.index) << c.from.x;
    EXPECT_EQ(got[0].value, 1.0f);
    EXPECT_FALSE(view_->isTouching());
  }
}

TEST_F(CarouselTest, GlideDirectionAndWrapAround) {
  struct Case {
    float from, to;
    // With frames at 0 the test runs 60, enough for the longest glide here: 399 to 532 takes nine
    // steps of 15. Otherwise it is the exact number of frames by which the callback must have
    // come.
    int mid, frames;
  };
  // Each case on a fresh ring resting on element 1; pitch 266.
  const Case cases[] = {
      {100, 499, 7, 0},     // 1.5 pitches right goes on to 2: 1 - 2 wraps to 7
      {100, 472.4f, 0, 0},  // 1.4 pitches goes back to 1
      {700, 301, 3, 0},     // 1.5 pitches left: larger by 2
      {100, 366, 0, 1},     // exactly one pitch: one frame, then the callback
      {150, 682, 7, 1},     // two pitches right
      {690, 158, 3, 1},     // two pitches left
  };
  for (const Case& c : cases) {
    calls.clear();
    elements.clear();
    if (view_) view_->removeFromParent();
    shop();
    dragBy(Vec2(c.from, 227), Vec2(c.to, 227));
    if (c.frames) {
      fx.step(c.frames);
      EXPECT_EQ(view_->getMidIndex(), c.mid) << c.from << "->" << c.to;
      EXPECT_EQ(clicks().size(), 1u);
    } else {
      fx.step(60);
      EXPECT_EQ(view_->getMidIndex(), c.mid) << c.from << "->" << c.to;
      ASSERT_EQ(clicks().size(), 1u);
      EXPECT_EQ(clicks()[0].index, c.mid);
    }
  }
}

TEST_F(CarouselTest, VerticalTapsAndGlide) {
  build(ScrollVertical, 124, Vec2(400, 240), Rect(0, 0, 800, 480), 10, 3);
  // The distance from 240 in whole half pitches picks the rule. 150 / 62 gives 2, the neighbour.
  // 200 / 62 gives 3, so the slot counts: 200 / 124 rounds to 2, and 1 - 2 wraps to 9. Exactly 62
  // already means the neighbour, unlike in a horizontal ring.
  struct Case {
    float y;
    int index;
  };
  // Half pitch 62: 0 the middle, 1-2 the neighbour, 3 and more the slot under
  // the tap.
  for (Case c : {Case{240 + 150, 2}, Case{240 + 61, 1}, Case{240 - 62, 0}, Case{240 - 200, 9}, Case{240 + 220, 3}}) {
    calls.clear();
    dragBy(Vec2(400, c.y), Vec2(400, c.y));
    ASSERT_EQ(clicks().size(), 1u);
    EXPECT_EQ(clicks()[0].index, c.index) << c.y;
    EXPECT_EQ(clicks()[0].value, c.y - 240);
  }
  calls.clear();
  dragBy(Vec2(400, 100), Vec2(400, 230), 20);  // 130: back 6 to one pitch
  const auto got = clicks();
  ASSERT_EQ(got.size(), 1u);
  // A vertical glide ends in moveCallback instead of clickBtn. Its value adds up full steps, so it
  // is -30 although the ring moved back by only 6.
  EXPECT_EQ(got[0].what, "move");
  EXPECT_EQ(got[0].index, 0);
  EXPECT_EQ(got[0].value, -30) << "two frames of -15";
}

TEST_F(CarouselTest, TouchesItRefuses) {
  shop();
  auto* below = quvora::qvLayer::create();
  fx.scene()->addChild(below);
  below->enableTargetedTouch(5, true);
  fx.touchDown(0, Vec2(400, 30));  // below the view rect
  EXPECT_FALSE(view_->isTouching());
  fx.touchUp(0, Vec2(400, 30));

  fx.touchDown(0, Vec2(100, 227));
  fx.touchDown(1, Vec2(300, 227));
  fx.touchMove(1, Vec2(600, 227));
  EXPECT_EQ(elements[1]->getPositionX(), 401) << "second finger refused";
  fx.touchUp(1, Vec2(600, 227));
  fx.touchMove(0, Vec2(400, 227));
  fx.touchMove(0, Vec2(500, 450));  // outside: skipped
  EXPECT_EQ(elements[1]->getPositionX(), 701);
  fx.touchUp(0, Vec2(400, 450));  // ends outside, still sets the offset 300
  fx.touchDown(2, Vec2(300, 227));
  EXPECT_FALSE(view_->isTouching()) << "no touch during a glide";
  fx.touchUp(2, Vec2(300, 227));
  fx.step(4);
  EXPECT_EQ(view_->getMidIndex(), 0);
  EXPECT_EQ(elements[1]->getPositionX(), 667);
}

TEST_F(CarouselTest, CancelEndsTrackingWithoutGlide) {
  shop();
  fx.touchDown(0, Vec2(100, 227));
  fx.touchMove(0, Vec2(200, 227));
  fx.touchCancel(0, Vec2(200, 227));
  fx.step(30);
  EXPECT_FALSE(view_->isTouching());
  EXPECT_TRUE(view_->isTouchEnabled());
  EXPECT_EQ(elements[1]->getPositionX(), 501);
  EXPECT_TRUE(clicks().empty());
}

TEST_F(CarouselTest, TouchLostMidDragDoesNotStickTheCarousel) {
  // A second finger opens a box and the owner switches the carousel off while
  // the first is still down; or the page leaves the stage. That touch's end
  // never arrives.
  enum class Loss { SwitchOffThenOn, LeaveStage };
  for (Loss loss : {Loss::SwitchOffThenOn, Loss::LeaveStage}) {
    SCOPED_TRACE(static_cast<int>(loss));
    calls.clear();
    elements.clear();
    if (view_) view_->removeFromParent();
    shop();
    fx.touchDown(0, Vec2(100, 227));
    fx.touchMove(0, Vec2(200, 227));
    ASSERT_TRUE(view_->isTouching());
    if (loss == Loss::SwitchOffThenOn) {
      // Switching off has to drop the tracked finger, because its end is not delivered; switching
      // on again must not revive the old touch.
      view_->setTouchEnabled(false);
      fx.touchUp(0, Vec2(200, 227));
      view_->setTouchEnabled(true);
    } else {
      // Leaving the scene could drop the last reference, so `keep` holds the view until it is
      // added again.
      engine::RefPtr<ScrollView> keep(view_);
      view_->removeFromParent(false);
      EXPECT_FALSE(view_->isTouching());
      fx.touchUp(0, Vec2(200, 227));
      fx.scene()->addChild(view_);
    }
    EXPECT_FALSE(view_->isTouching());
    EXPECT_FALSE(view_->isGliding()) << "the lost touch starts no glide";
    EXPECT_EQ(elements[1]->getPositionX(), 501);

    // The next touch is taken: a drag of one pitch to the left.
    dragBy(Vec2(600, 227), Vec2(334, 227), 2);
    // 600 to 334 is one pitch. The 100 left over from the lost drag is not added: from -166 the
    // glide would need seven steps, and only two frames are given.
    EXPECT_EQ(view_->getMidIndex(), 2);
    ASSERT_EQ(clicks().size(), 1u);
    EXPECT_EQ(clicks()[0].index, 2);
  }
}

// The view refuses touches by itself while it glides and takes them again at the end, unless the
// owner has switched it off in between.
TEST_F(CarouselTest, GlideEndKeepsTheOwnersTouchSwitch) {
  struct Case {
    const char* name;
    bool offDuringGlide, onAgainDuringGlide;
    bool touchAfter;
  };
  const Case cases[] = {
      {"left alone", false, false, true},
      {"box opened during the glide", true, false, false},
      {"box opened and closed during the glide", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    elements.clear();
    if (view_) view_->removeFromParent();
    shop();
    auto* below = quvora::qvLayer::create();
    fx.scene()->addChild(below);
    below->enableTargetedTouch(5, true);
    dragBy(Vec2(100, 227), Vec2(400, 227));  // glides back 34 points: 4 frames
    // One frame here and three after the switches make up the four this glide takes, so the
    // switches fall inside it.
    fx.step();
    if (c.offDuringGlide) view_->setTouchEnabled(false);
    if (c.onAgainDuringGlide) view_->setTouchEnabled(true);
    fx.touchDown(3, Vec2(300, 227));
    EXPECT_FALSE(view_->isTouching()) << "still no touch while it glides";
    fx.touchUp(3, Vec2(300, 227));
    fx.step(3);
    ASSERT_FALSE(view_->isGliding());
    EXPECT_EQ(view_->getMidIndex(), 0);
    ASSERT_EQ(clicks().size(), 1u) << "the new middle is told either way";
    EXPECT_EQ(view_->isTouchEnabled(), c.touchAfter);
    EXPECT_EQ(fx.director().touchDispatcher().priorityOf(view_), c.touchAfter ? 1 : -1);
    fx.touchDown(4, Vec2(300, 227));
    EXPECT_EQ(view_->isTouching(), c.touchAfter) << "a live carousel only when the owner left it on";
    fx.touchUp(4, Vec2(300, 227));
    below->removeFromParent();
  }
}

TEST_F(CarouselTest, LayoutWithOneVisibleAndShortRings) {
  build(ScrollHorizontal, 465, Vec2(400, 240), Rect(0, 0, 800, 480), 4, 1);
  EXPECT_EQ(view_->getMidIndex(), 0);
  // With one visible, 1 / 2 is 0 and element 0 is the middle. It goes to 300 and element 1 to 300
  // + 465 = 765; a leading run would have put element 3 at -165.
  view_->goToElement(-100);
  EXPECT_EQ(elements[0]->getPositionX(), 300);
  EXPECT_TRUE(elements[1]->isVisible()) << "the side coming into view";
  EXPECT_EQ(elements[1]->getPositionX(), 765);
  EXPECT_FALSE(elements[3]->isVisible()) << "no leading run";

  view_->removeFromParent();
  elements.clear();
  build(ScrollHorizontal, 266, Vec2(401, 227), Rect(0, 80, 800, 330), 2, 3);
  // The run before the middle covers three slots, more than the ring has elements, so both are
  // placed twice: 1 at 701 and then 169, 0 at 435 and then -97.
  view_->goToElement(300);
  EXPECT_EQ(elements[1]->getPositionX(), 169) << "the later placement wins";
  EXPECT_EQ(elements[0]->getPositionX(), -97);
}

TEST_F(CarouselTest, MissingElementIsSkippedAndLogged) {
  view_ = ScrollView::create();
  fx.scene()->addChild(view_);
  view_->setViewRect(Rect(0, 80, 800, 330));
  view_->setAttribute(246, 100, 20, 8, 3);
  auto* only = new FakeElement(&calls);
  only->setPosition(401, 227);
  // Just index 1 of the 8 gets an element, so build() cannot serve here, and the middle and the
  // element's index are given outright instead of following from the fill order.
  view_->setMidIndex(1);
  view_->addElement(only, 0, 1);
  only->release();
  view_->goToElement(300);
  EXPECT_EQ(only->getPositionX(), 701);
  EXPECT_TRUE(fx.log().contains("no element"));
}

}  // namespace
