/*
 * Looks up animations by name or number in the shared cache and checks that separate requests give
 * separate Animate objects over the one cached Animation.
 */
#include <gtest/gtest.h>

#include "engine/assets/animation.h"
#include "engine/render/texture.h"
#include "framework/AnimationManager.h"

namespace {

class AnimationManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // No frame loop runs in these tests, so the pool is emptied by hand. Resetting the cache keeps
    // a registered name from reaching another test, which may expect a miss first.
    engine::AutoreleasePool::current().drain();
    engine::AnimationCache::reset();
  }
  static engine::Animation* oneFrame() {
    engine::Animation* a = engine::Animation::create(0.1f);
    a->addFrameWithTexture(engine::Texture::createPlaceholder(4, 4), engine::Rect(0, 0, 4, 4));
    return a;
  }
};

TEST_F(AnimationManagerTest, NamesBeforeAndAfterRegistration) {
  quvora::AnimationManager* m = quvora::AnimationManager::instance();
  EXPECT_EQ(m, quvora::AnimationManager::instance());
  EXPECT_TRUE(m->initAnimationMap());
  EXPECT_EQ(m->createAnimate("getProp1"), nullptr);
  engine::AnimationCache::instance().add("getProp1", oneFrame());
  engine::Animate* a = m->createAnimate("getProp1");
  engine::Animate* b = m->createAnimate("getProp1");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getAnimation(), b->getAnimation());
}

TEST_F(AnimationManagerTest, NumberIsLookedUpAsItsDecimalName) {
  quvora::AnimationManager* m = quvora::AnimationManager::instance();
  EXPECT_EQ(m->createAnimate(12), nullptr);
  engine::Animation* anim = oneFrame();
  // The int 12 is looked up under the text "12", so this one entry answers both getAnimation(12)
  // and createAnimate(12).
  engine::AnimationCache::instance().add("12", anim);
  EXPECT_EQ(m->getAnimation(12), anim);
  ASSERT_NE(m->createAnimate(12), nullptr);
  EXPECT_EQ(m->createAnimate(12)->getAnimation(), anim);
}

}  // namespace
