// The simulator's good player: its swings land, its roadblocks lengthen the
// ways to the garden without closing one, and it wins where the simple
// player loses. The simple player stays as it was (the golden runs).
#include <gtest/gtest.h>

#include <vector>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/Prop.h"
#include "framework/Game.h"
#include "state/Weapon.h"
#include "tools/battlesim/BattleSim.h"
#include "tools/battlesim/Report.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Prop;

namespace {

using battlesim::BattleResult;
using battlesim::BattleSetup;
using battlesim::BattleSim;

BattleSetup level(int n, BattleSetup::Policy policy, int frames) {
  BattleSetup s;
  s.level = n;
  s.weaponId = battlesim::weaponForLevel(n);
  s.policy = policy;
  s.autoBox = 30;
  s.autoStrike = 20;
  s.maxFrames = frames;
  return s;
}

// Swings started and swings that hit a monster, over a whole run.
struct Swings {
  int started = 0;
  int landed = 0;
};

Swings countSwings(BattleSim& sim) {
  Swings out;
  bool swinging = false;
  std::vector<const Enemy*> applied;
  while (sim.step()) {
    GameLogic* logic = sim.logic();
    if (!logic || !game || !game->weapon || !logic->enemyArray) continue;
    if (game->weapon->isSwinging && !swinging) ++out.started;
    swinging = game->weapon->isSwinging;
    for (const Enemy* e : *logic->enemyArray) {
      const bool was = std::find(applied.begin(), applied.end(), e) != applied.end();
      if (e->hitApplied && !was) {
        ++out.landed;
        applied.push_back(e);
      } else if (!e->hitApplied && was) {
        applied.erase(std::find(applied.begin(), applied.end(), e));
      }
    }
  }
  return out;
}

// Every entrance's way to the garden, in tiles; empty when one is closed.
std::vector<int> wayLengths() {
  std::vector<int> out;
  for (const auto& way : battlesim::waysToGarden(game ? game->gameMap : nullptr))
    out.push_back(static_cast<int>(way.size()));
  return out;
}

TEST(GoodPlayerTest, ItsSwingsLandWhereTheSimplePlayersMiss) {
  Swings good, simple;
  {
    BattleSim sim(level(8, BattleSetup::Policy::Good, 60 * 60));
    if (!sim.start()) GTEST_SKIP() << "no generated resource tree";
    good = countSwings(sim);
  }
  {
    BattleSim sim(level(8, BattleSetup::Policy::Simple, 60 * 60));
    ASSERT_TRUE(sim.start());
    simple = countSwings(sim);
  }
  ASSERT_GT(good.started, 50);
  EXPECT_GE(good.landed * 10, good.started * 9) << good.landed << " of " << good.started << " swings landed";
  EXPECT_GT(good.started, simple.started) << "it swings as often as the weapon lets it";
  EXPECT_LT(simple.landed * 10, simple.started * 8)
      << "the simple player re-taps its stunned monster: " << simple.landed << " of " << simple.started;
}

TEST(GoodPlayerTest, ItsRoadblocksLengthenTheWaysAndCloseNone) {
  BattleSim sim(level(3, BattleSetup::Policy::Good, 60 * 20));
  if (!sim.start()) GTEST_SKIP() << "no generated resource tree";
  sim.step();
  const std::vector<int> before = wayLengths();
  ASSERT_FALSE(before.empty());
  const int roadblocks = game->propCount[Prop::kRoadblock];
  ASSERT_GT(roadblocks, 0);
  while (sim.step()) {
  }
  EXPECT_LT(game->propCount[Prop::kRoadblock], roadblocks) << "roadblocks were placed";
  const std::vector<int> after = wayLengths();
  ASSERT_EQ(after.size(), before.size()) << "every entrance still reaches the garden";
  int longer = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_GE(after[i], before[i]) << "entrance " << i;
    longer += after[i] - before[i];
  }
  EXPECT_GT(longer, 0);
}

TEST(GoodPlayerTest, WinsLevelsTheSimplePlayerLoses) {
  // One simulation at a time: each holds the game's one battle.
  for (const int n : {4, 9}) {
    {
      BattleSim goodSim(level(n, BattleSetup::Policy::Good, 60 * 60 * 6));
      if (!goodSim.start()) GTEST_SKIP() << "no generated resource tree";
      const BattleResult won = goodSim.run();
      EXPECT_EQ(won.outcome, BattleResult::Outcome::Win) << "level " << n << ": " << won.describe();
      EXPECT_EQ(won.stars, 3) << "level " << n;
    }
    BattleSim simpleSim(level(n, BattleSetup::Policy::Simple, 60 * 60 * 6));
    ASSERT_TRUE(simpleSim.start());
    EXPECT_EQ(simpleSim.run().outcome, BattleResult::Outcome::Loss) << "level " << n;
  }
}

TEST(GoodPlayerTest, TheReportPlaysEachLevelWithTheWeaponHeldBy) {
  const std::vector<std::pair<int, int>> cases = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {16, 6}, {17, 7}, {27, 10}, {32, 10}};
  for (const auto& [lvl, weapon] : cases) EXPECT_EQ(battlesim::weaponForLevel(lvl), weapon) << "level " << lvl;
}

}  // namespace
