#include <gtest/gtest.h>

#include "battle/BattleView.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "state/TipHosts.h"

namespace {

class GameLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = engine::RefPtr<Game>::adopt(new Game());
    fx.runScene();
  }
  void TearDown() override {
    fx.scene()->removeAllChildren(true);
    fx.step();
    quvora::qvScreens::clear();
  }
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage;
};

// The battle layer is the battle logic's view and the boxes' battle while it
// lives; a newer layer takes over, and the older one leaving does not clear it.
TEST_F(GameLayerTest, RegistersAsTheBattleWhileItLives) {
  EXPECT_EQ(BattleView::current(), nullptr);
  EXPECT_EQ(TipBattle::current(), nullptr);
  engine::RefPtr<GameLayer> first(GameLayer::create());
  EXPECT_EQ(BattleView::current(), first.get());
  EXPECT_EQ(TipBattle::current(), first.get());
  EXPECT_EQ(BattleView::current()->battleLayer(), first.get());

  engine::RefPtr<GameLayer> second(GameLayer::create());
  EXPECT_EQ(TipBattle::current(), second.get());
  first = nullptr;
  fx.step();  // the autorelease pool lets go as well
  EXPECT_EQ(BattleView::current(), second.get());
  EXPECT_EQ(TipBattle::current(), second.get());
  second = nullptr;
  fx.step();
  EXPECT_EQ(BattleView::current(), nullptr);
  EXPECT_EQ(TipBattle::current(), nullptr);
  EXPECT_EQ(game->gameLayer, nullptr);
}

// Before the battle logic node is added, the boxes' calls do nothing.
TEST_F(GameLayerTest, WithoutALogicNodeTheBattleIgnoresTheBoxes) {
  engine::RefPtr<GameLayer> layer(GameLayer::create());
  TipBattle* battle = layer.get();
  EXPECT_EQ(battle->logicNode(), nullptr);
  battle->setStopped(true);
  battle->setSavedStopped(true);
  EXPECT_FALSE(battle->isStopped());
  EXPECT_FALSE(battle->savedStopped());
  battle->setMenusEnabled(true);
  battle->purchaseProp();
  battle->purchaseWeapon();
  battle->useProp(3);
}

// "GameScene" from the registry is the battle screen, which a box hands over
// from with its texture choice.
TEST_F(GameLayerTest, BattleScreenComesFromTheRegistry) {
  quvora::qvScreens::clear();
  quvora::installBattleScreens();
  engine::RefPtr<quvora::qvScene> screen(quvora::qvScreens::create<quvora::qvScene>("GameScene"));
  auto* battle = dynamic_cast<GameScene*>(screen.get());
  ASSERT_NE(battle, nullptr);
  auto* handover = dynamic_cast<TipBattleScreen*>(screen.get());
  ASSERT_NE(handover, nullptr);
  handover->setKeepTextures(1);
  EXPECT_EQ(battle->keepTextures, 1);
}

}  // namespace
