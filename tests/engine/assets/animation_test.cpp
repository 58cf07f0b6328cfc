/*
 * Checks frame animation on a headless engine: a cache that maps names to animations, and an
 * action that swaps a sprite's picture as the clock is stepped. The fixture cuts four cells from
 * one strip and puts a bare sprite in the running scene; tests run actions on it, step the engine
 * and ask which cell is displayed.
 */
#include "engine/scene/sprite.h"
#include "tests/engine/assets/assets_fixture.h"

using namespace engine;
using assets_test::AssetsTest;

namespace {

class AnimateTest : public AssetsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it creates the engine that png() and scene() reach through.
    AssetsTest::SetUp();
    png("walk.png", 40, 10, {5, 5, 5, 255});
    Texture* t = textures().load("walk.png");
    for (int i = 0; i < 4; ++i) cells[i] = SpriteFrame::create(t, Rect(10.0f * i, 0, 10, 10));
    sprite = Sprite::create();
    scene()->addChild(sprite);
  }
  // Index of the cell on display, or -1 when the sprite shows none of the four.
  int shown() const {
    for (int i = 0; i < 4; ++i)
      if (sprite->isFrameDisplayed(cells[i])) return i;
    return -1;
  }
  RefPtr<SpriteFrame> cells[4];
  Sprite* sprite = nullptr;
};

}  // namespace

TEST_F(AssetsTest, AnimationCacheByName) {
  AnimationCache& cache = AnimationCache::instance();
  RefPtr<Animation> a = Animation::create(0.1f), b = Animation::create(0.2f);
  cache.add("1", a);
  EXPECT_EQ(cache.find("1"), a.get());
  cache.add("1", b);  // same name: replaced
  EXPECT_EQ(cache.find("1"), b.get());
  EXPECT_EQ(cache.find("2"), nullptr);
  cache.remove("2");
  cache.remove("1");
  EXPECT_EQ(cache.find("1"), nullptr);
}

TEST_F(AnimateTest, EachFrameForItsDelayThenTheLastStays) {
  // delay 1/8 s at 1/64 s per frame: 8 steps per picture.
  RefPtr<Animation> anim = Animation::create({cells[0], cells[1], cells[2]}, 0.125f);
  sprite->runAction(Animate::create(anim));
  struct Row {
    int steps;  // steps taken so far
    int frame;
  };
  int taken = 0;
  // Step counts are totals, so each row advances only by the difference: from 8 to 15 is 7 more
  // steps.
  for (Row r : {Row{1, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {24, 2}, {40, 2}}) {
    fx->step(r.steps - taken);
    taken = r.steps;
    EXPECT_EQ(shown(), r.frame) << "after " << r.steps << " steps";
  }
  EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
  // A textureless carrier takes its size from the frame.
  EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
}

TEST_F(AnimateTest, ChangedFramesPlayWhenTheSameActionRunsAgain) {
  RefPtr<Animation> anim = Animation::create({cells[0], cells[1]}, 0.125f);
  // Held here so that the same action can run again after stopAllActions().
  RefPtr<Animate> walk = Animate::create(anim);
  sprite->runAction(RepeatForever::create(walk));
  fx->step(9);
  EXPECT_EQ(shown(), 1);
  sprite->stopAllActions();

  anim->setFrames({cells[3]});  // the single hit cell, once
  sprite->runAction(walk);
  fx->step(1);
  EXPECT_EQ(shown(), 3);
  // One cell lasts 8 steps; after 11 the action has ended and its picture stays.
  fx->step(10);
  EXPECT_EQ(shown(), 3);
  EXPECT_EQ(sprite->numberOfRunningActions(), 0u);

  anim->setFrames({cells[0], cells[1]});  // and back to walking, forever
  sprite->runAction(RepeatForever::create(walk));
  fx->step(17);  // 16 steps = one loop; the 17th shows frame 0 again
  EXPECT_EQ(shown(), 0);
  fx->step(8);
  EXPECT_EQ(shown(), 1);
}
