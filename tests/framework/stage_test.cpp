#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "framework/Game.h"
#include "tests/framework/framework_fixture.h"

using quvora::Game;
using quvora::game;
using quvora::TipLayerSingle;
using quvora::Weapon;

using quvora::qvScene;

// A stand-in for the battle's weapon (not linked into this binary).
class Weapon : public engine::Ref {
 public:
  // Shared by all tests in the binary, so a test that makes weapons has to bring the count back to
  // zero before it ends.
  static inline int alive = 0;
  Weapon() { ++alive; }
  ~Weapon() override { --alive; }
};

namespace {

class StageTest : public fw_test::FrameworkTest {
 protected:
  // A current screen in the root, as after start-up.
  qvScene* first() {
    // Sets currentScene directly instead of going through a swap, so the swap under test is the
    // first one the stage performs.
    qvScene* s = qvScene::create();
    root()->addChild(s);
    stage->currentScene = s;
    return s;
  }
};

TEST_F(StageTest, OpenRunsTheRootAtSixtyFramesPerSecond) {
  EXPECT_EQ(quvora::qvStage::sharedInstance(), stage);
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(root()->getChildrenCount(), 0u);
  EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 60.0);
  EXPECT_FALSE(director().isDisplayStats());
}

TEST_F(StageTest, InPlaceSwapRemovesTheCurrentScreenAndStopsItsActions) {
  // The RefPtr keeps the screen alive after the swap, so its parent and action count can still be
  // read.
  engine::RefPtr<qvScene> logo = first();
  // No frame is stepped in this test, so the five-second delay cannot run out; the count falls to
  // 0 because of the swap alone.
  logo->runAction(engine::DelayTime::create(5));
  EXPECT_EQ(logo->numberOfRunningActions(), 1u);
  qvScene* next = qvScene::create();
  next->showInNewScene(0, 0);
  EXPECT_EQ(root()->getChildrenCount(), 1u);
  EXPECT_EQ(root()->getChildren()[0].get(), next);
  EXPECT_EQ(stage->currentScene, next);
  EXPECT_EQ(logo->getParent(), nullptr);
  EXPECT_EQ(logo->numberOfRunningActions(), 0u);
}

// The screen to take out is the one passed in, not currentScene. With null nothing leaves, so a
// and b share the root. Passing a while b is current leaves b in the root, and the count stays at
// two.
TEST_F(StageTest, TwoScreenSwapWithNullOrNonCurrentOldScreen) {
  qvScene* a = first();
  qvScene* b = qvScene::create();
  stage->relpaceScene(nullptr, b);
  EXPECT_EQ(root()->getChildrenCount(), 2u);
  EXPECT_EQ(stage->currentScene, b);
  EXPECT_EQ(a->getParent(), root());
  qvScene* c = qvScene::create();
  stage->relpaceScene(a, c);  // a is not current
  EXPECT_EQ(stage->currentScene, c);
  EXPECT_EQ(root()->getChildrenCount(), 2u);
  EXPECT_EQ(b->getParent(), root());
}

// Each screen starts with tag 7: passing 0 leaves 7 in place, while passing 5 overwrites it.
TEST_F(StageTest, ATagOfZeroKeepsTheScreensTag) {
  first();
  struct Case {
    int tag, expected;
  } cases[] = {{0, 7}, {5, 5}};
  for (const Case& c : cases) {
    qvScene* s = qvScene::create();
    s->setTag(7);
    s->showInNewScene(c.tag, 0);
    EXPECT_EQ(s->getTag(), c.expected) << c.tag;
  }
}

// A bare layer cannot be the current screen itself, so it ends up one level deeper: root, then a
// screen, then the layer.
TEST_F(StageTest, LayerShowInNewSceneWrapsItInAScreen) {
  first();
  quvora::qvLayer* layer = quvora::qvLayer::create();
  layer->showInNewScene(0, 0);
  ASSERT_NE(stage->currentScene, nullptr);
  EXPECT_EQ(layer->getParent(), stage->currentScene);
  EXPECT_EQ(stage->currentScene->getParent(), root());
}

TEST_F(StageTest, SlideKeepsTheOldScreenDrawnThenTheWrapperRuns) {
  qvScene* old = first();
  engine::Scene* oldRoot = root();
  qvScene* next = qvScene::create();
  stage->relpaceScene(next, 0, 1);
  EXPECT_EQ(stage->currentScene, next);
  // A frame of zero length goes first, so the 0.4 s that follows counts wholly towards the slide.
  step(1, 0);
  step(1, 0.4f);
  // Mid-slide: a transition runs, the new screen is half way in.
  EXPECT_NE(root(), oldRoot);
  EXPECT_EQ(old->getParent(), oldRoot);
  ASSERT_NE(next->getParent(), nullptr);
  EXPECT_NEAR(next->getParent()->getPositionX(), 400, 1);
  // With 0.9 s passed in all the slide is over; one more zero-length frame leaves the wrapper as
  // the running root, at x 0.
  step(1, 0.5f);
  step(1, 0);
  engine::Scene* wrapper = root();
  EXPECT_EQ(next->getParent(), wrapper);
  EXPECT_EQ(wrapper->getPositionX(), 0);
  // Later in-place swaps go into the wrapper.
  qvScene* later = qvScene::create();
  // The count of 1 below shows that next was taken out of the wrapper when later went in.
  later->showInNewScene(0, 0);
  EXPECT_EQ(later->getParent(), wrapper);
  EXPECT_EQ(wrapper->getChildrenCount(), 1u);
}

class GameTest : public ::testing::Test {
 protected:
  // Runs after the test body, when its locals are gone. The factory is static and may hold a
  // lambda that captured those locals by reference, so it must be cleared before another test can
  // call it.
  void TearDown() override {
    quvora::qvStage::destroy();
    Game::setFirstScreenFactory(nullptr);
  }
};

// Construction alone registers the object: getInstance, the game global and the stage's shared
// instance all give the same pointer. The test never deletes it; TearDown does so through destroy.
TEST_F(GameTest, ConstructionClearsTheRecord) {
  Game* g = new Game();
  EXPECT_EQ(Game::getInstance(), g);
  EXPECT_EQ(game, g);
  EXPECT_EQ(quvora::qvStage::sharedInstance(), g);
  EXPECT_EQ(g->currentScene, nullptr);
  EXPECT_EQ(g->gameLayer, nullptr);
  EXPECT_EQ(g->weapon, nullptr);
  EXPECT_EQ(g->level, 0);
  EXPECT_EQ(g->gold, 0);
  EXPECT_FALSE(g->battleActive);
  EXPECT_EQ(g->inBattle, 0);
  for (int c : g->propCount) EXPECT_EQ(c, 0);
  for (bool b : g->unlockProp) EXPECT_FALSE(b);
  for (bool b : g->tollTip) EXPECT_FALSE(b);
  EXPECT_EQ(Game::iCurrentDay, 1);
}

TEST_F(GameTest, WeaponIsOwnedAndReplacedWithoutLeak) {
  Game* g = new Game();
  auto* w1 = new Weapon();
  g->setWeapon(w1);
  // Drops the creator's reference, so the count of 1 shows that Game holds one of its own. Setting
  // w2 then frees w1, and destroy frees w2.
  w1->release();
  EXPECT_EQ(Weapon::alive, 1);
  auto* w2 = new Weapon();
  g->setWeapon(w2);
  w2->release();
  EXPECT_EQ(Weapon::alive, 1);
  quvora::qvStage::destroy();
  EXPECT_EQ(Weapon::alive, 0);
}

TEST_F(GameTest, InitSceneAddsTheFirstScreenAndUnregisterClearsOnlyItself) {
  Game* g = new Game();
  qvScene* logo = nullptr;
  // The lambda also stores the screen in logo, so the test can compare it with what initScene put
  // in the root.
  Game::setFirstScreenFactory([&] { return logo = qvScene::create(); });
  engine::RefPtr<engine::Scene> root = g->initScene();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(g->currentScene, logo);
  EXPECT_EQ(logo->getParent(), root.get());
  // Only the address matters here: unregister compares it with the slot. Passing the root leaves
  // the slot alone, passing logo empties it.
  TipLayerSingle* other = reinterpret_cast<TipLayerSingle*>(logo);
  g->tipLayer = other;
  Game::unregister(g->tipLayer, root.get());
  EXPECT_EQ(g->tipLayer, other);
  Game::unregister(g->tipLayer, logo);
  EXPECT_EQ(g->tipLayer, nullptr);
  engine::Sprite* a = Game::create();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getTexture(), nullptr);
}

}  // namespace

namespace {

// A screen that counts its live instances, so a test can tell a detached screen from a destroyed
// one.
struct Counted : quvora::qvScene {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  static Counted* make() { return engine::createWithInit(new Counted()); }
};

class StageLifetimeTest : public fw_test::FrameworkTest {};

TEST_F(StageLifetimeTest, AScreenReplacedFromItsOwnCallbackLivesUntilTheFrameEnds) {
  Counted* old = Counted::make();
  root()->addChild(old);
  stage->currentScene = old;
  step();
  // Stays at -1 if the callback never runs, so a skipped action cannot pass for a live screen.
  int aliveInCallback = -1;
  // As a menu callback of the old screen would do.
  old->runAction(engine::CallFunc::create([&] {
    // The swap takes away the root's reference while the screen's own action is still executing.
    // The count must still be 1 here, or the callback would go on inside a destroyed object.
    stage->relpaceScene(old, quvora::qvScene::create());
    aliveInCallback = Counted::alive;
  }));
  step(1, 0.016f);
  EXPECT_EQ(aliveInCallback, 1);
  EXPECT_EQ(Counted::alive, 0);  // released when the frame ended
}

}  // namespace
