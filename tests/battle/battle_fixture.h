// A battle built from the generated resource tree as the battle layer builds
// it, with a seeded generator and a fixed clock, stepped at 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle/GameRandom.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/Singleton.h"
#include "framework/qvDevice.h"
#include "framework/qvStage.h"
#include "state/Global.h"
#include "tests/support/stage_setup.h"

namespace battle_testing {

constexpr float kFrame = 1.0f / 60.0f;

class BattleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = qvtest::engineOnTree("map/map1.tmx", res);
    if (!fx) GTEST_SKIP() << "no generated resource tree";
    random = std::make_unique<quvora::ScopedFixedRandom>(20261226, 1767000000);
    quvora::GameLogic::setTutorialEnabled(true);
    fx->runScene();
  }

  void TearDown() override {
    quvora::GameLogic::setTutorialEnabled(true);
    if (!fx) return;
    fx->scene()->removeAllChildren(true);
    fx->step();
    random.reset();
    fx.reset();
    quvora::qvStage::destroy();
    quvora::Singleton<quvora::Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // The battle of a story level (mode 0) or an endless round (mode 1).
  quvora::GameLogic* open(int mode, int level) {
    quvora::game->unlockProp[0] = false;  // no roadblock tip over the first battle
    auto* battle = dynamic_cast<quvora::GameScene*>(quvora::openBattleStraight(mode, level));
    EXPECT_NE(battle, nullptr);
    if (!battle) return nullptr;
    fx->scene()->addChild(battle);
    logic = quvora::game->gameLayer->gameLogic;
    map = quvora::game->gameLayer->gameMap;
    return logic;
  }

  // The countdown's five seconds; the first wave starts on the next frame.
  void runCountdown() {
    while (logic->countdownRunning) fx->step(1, kFrame);
  }

  // The waypoint of a tile: its corner + (130, 50).
  engine::Vec2 waypointOf(engine::Vec2 tile) const { return map->positionForTileCoord(tile) + engine::Vec2(130, 50); }
  engine::Vec2 target() const { return map->targetEntry->tile; }
  engine::Vec2 entranceTile(int i) const { return map->getEntryArray()->at(static_cast<std::size_t>(i))->tile; }

  std::string res;
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::unique_ptr<quvora::ScopedFixedRandom> random;
  quvora::GameLogic* logic = nullptr;
  quvora::GameMap* map = nullptr;
};

}  // namespace battle_testing
