// The battle simulator repeats itself: one setup gives one trace, frame for
// frame, and another seed gives another battle.
#include <gtest/gtest.h>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "state/Global.h"
#include "tools/battlesim/BattleSim.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;

namespace {

using battlesim::BattleResult;
using battlesim::BattleSetup;
using battlesim::BattleSim;
using battlesim::SimEvent;

// Runs a setup; skips the test when the battle cannot be built here.
BattleResult runOrSkip(const BattleSetup& setup, bool* built) {
  BattleSim sim(setup);
  *built = sim.start();
  return *built ? sim.run() : BattleResult{};
}

BattleSetup storyLevel3(long seed) {
  BattleSetup s;
  s.mode = 0;
  s.level = 3;
  s.weaponId = 2;
  s.seed = seed;
  s.maxFrames = 60 * 45;
  s.autoBox = 30;
  s.autoStrike = 20;
  // A few taps of a player's own on the map, and a bar press.
  s.script = {SimEvent::tap(400, 300, 200), SimEvent::tap(700, 420, 120), SimEvent::bar(900, 0),
              SimEvent::tap(901, 400, 240), SimEvent::box(1200, SimEvent::kOk)};
  return s;
}

BattleSetup endlessRound(long seed) {
  BattleSetup s;
  s.mode = 1;
  s.level = 5;
  s.seed = seed;
  s.maxFrames = 60 * 40;
  s.autoBox = 30;
  s.autoStrike = 15;
  return s;
}

TEST(BattleSimTest, TheSameSetupGivesTheSameTraceAndResult) {
  struct Case {
    const char* name;
    BattleSetup setup;
  } cases[] = {{"story level 3", storyLevel3(7)}, {"endless round 5", endlessRound(7)}};
  for (const Case& c : cases) {
    bool built = false;
    const BattleResult first = runOrSkip(c.setup, &built);
    if (!built) GTEST_SKIP() << "no generated resource tree";
    const BattleResult second = runOrSkip(c.setup, &built);
    EXPECT_EQ(first, second) << c.name << "\n  " << first.describe() << "\n  " << second.describe();
    EXPECT_NE(first.traceHash, 0u) << c.name;
    EXPECT_GT(first.frames, 0) << c.name;
    EXPECT_GT(first.liveMonstersPeak, 0) << c.name << ": monsters come onto the map";
    std::printf("[ sim      ] %s: %s\n", c.name, first.describe().c_str());
  }
}

TEST(BattleSimTest, AnotherSeedGivesAnotherTrace) {
  bool built = false;
  const BattleResult a = runOrSkip(endlessRound(1), &built);
  if (!built) GTEST_SKIP() << "no generated resource tree";
  const BattleResult b = runOrSkip(endlessRound(2), &built);
  EXPECT_NE(a.traceHash, b.traceHash);
}

// Drawing the run into the software renderer changes nothing in it.
TEST(BattleSimTest, DrawingDoesNotChangeTheBattle) {
  BattleSetup s = endlessRound(3);
  s.maxFrames = 60 * 8;
  bool built = false;
  const BattleResult plain = runOrSkip(s, &built);
  if (!built) GTEST_SKIP() << "no generated resource tree";
  s.draw = true;
  const BattleResult drawn = runOrSkip(s, &built);
  EXPECT_EQ(plain, drawn) << plain.describe() << "\n" << drawn.describe();
}

// Scripted taps on a monster and on a node: delivered at their frame, and a
// tap on nothing is only logged.
TEST(BattleSimTest, TapsOnMonstersAndNodesGoToTheBattle) {
  BattleSetup s;
  s.level = 1;
  s.maxFrames = 60 * 12;
  s.script = {SimEvent::tapEnemy(5, 0), SimEvent::tapNode(6, 987654)};
  BattleSim sim(s);
  if (!sim.start()) GTEST_SKIP() << "no generated resource tree";
  while (sim.frame() < 7) ASSERT_TRUE(sim.step());
  EXPECT_TRUE(sim.fixture().log().contains("battle sim: monster 0 is not there at frame 5"));
  EXPECT_TRUE(sim.fixture().log().contains("battle sim: no node 987654 at frame 6"));
}

// Stepping by hand: the frame count, the battle on stage, the trace growing,
// and the run ending at maxFrames with a timeout when nothing ends it sooner.
TEST(BattleSimTest, StepsFrameByFrameToMaxFrames) {
  BattleSetup s;
  s.level = 1;
  s.maxFrames = 120;
  BattleSim sim(s);
  if (!sim.start()) GTEST_SKIP() << "no generated resource tree";
  ASSERT_NE(sim.logic(), nullptr);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->gameMode, 0);
  EXPECT_TRUE(sim.logic()->countdownRunning);
  uint64_t last = 0;
  int frames = 0;
  while (sim.step()) {
    ++frames;
    EXPECT_NE(sim.result().traceHash, last);
    last = sim.result().traceHash;
  }
  EXPECT_EQ(frames, 120);
  EXPECT_EQ(sim.result().outcome, BattleResult::Outcome::Timeout);
  EXPECT_EQ(sim.result().frames, 120);
  EXPECT_FALSE(sim.step());
}

// A missing resource tree is a clean failure, not a crash.
TEST(BattleSimTest, WithoutResourcesItDoesNotStart) {
  BattleSetup s;
  s.resourceRoot = "/nonexistent/qv-res/";
  BattleSim sim(s);
  EXPECT_FALSE(sim.start());
  EXPECT_FALSE(sim.step());
  EXPECT_EQ(sim.result().outcome, BattleResult::Outcome::NotStarted);
}

// Golden runs: each setup's outcome is fixed, so a rule that changes a
// battle shows here.

// Level 3 with weapon 2 and a striker tapping every 20 frames: won with
// every vegetable kept.
TEST(BattleSimGoldenTest, LevelThreeWithWeaponTwoAndAStrikerWinsWithThreeStars) {
  BattleSetup s;
  s.level = 3;
  s.weaponId = 2;
  s.seed = 7;
  s.maxFrames = 60 * 180;
  s.autoBox = 30;
  s.autoStrike = 20;
  bool built = false;
  const BattleResult r = runOrSkip(s, &built);
  if (!built) GTEST_SKIP() << "no generated resource tree";
  std::printf("[ golden   ] level 3: %s\n", r.describe().c_str());
  EXPECT_EQ(r.outcome, BattleResult::Outcome::Win) << r.describe();
  EXPECT_EQ(r.stars, 3);
  EXPECT_EQ(r.vegetablesLeft, 6);
  EXPECT_EQ(r.wave, 6) << "the boss wave was the last";
  EXPECT_EQ(r.weaponId, 2);
  EXPECT_EQ(r.escapes, 0);
  EXPECT_GT(r.kills, 30);
  EXPECT_GT(r.gold, s.gold) << "coins of the kills";
}

// Endless round 5, the first boss round, with weapon 2: the boss comes and
// the round ends with its score, and round 6 begins.
TEST(BattleSimGoldenTest, EndlessRoundFiveBossRoundIsCleared) {
  BattleSetup s;
  s.mode = 1;
  s.level = 5;
  s.weaponId = 2;
  s.seed = 7;
  s.maxFrames = 60 * 180;
  s.lastRound = 5;
  s.autoBox = 30;
  s.autoStrike = 15;
  BattleSim sim(s);
  if (!sim.start()) GTEST_SKIP() << "no generated resource tree";
  bool bossSeen = false;
  while (sim.step()) {
    if (GameLogic* l = sim.logic(); l && l->enemyArray && game->level == 5)
      for (const Enemy* e : *l->enemyArray) bossSeen = bossSeen || (e->isBoss && e->body);
  }
  const BattleResult r = sim.result();
  std::printf("[ golden   ] endless round 5: %s\n", r.describe().c_str());
  EXPECT_TRUE(bossSeen) << "round 5 has its boss";
  EXPECT_EQ(r.outcome, BattleResult::Outcome::RoundsDone) << r.describe();
  EXPECT_EQ(r.round, 6);
  EXPECT_GT(r.vegetablesLeft, 0);
  EXPECT_GT(r.kills, 0);
  EXPECT_GE(r.score, 100 + 200) << "the round's bonus and the boss";
  EXPECT_EQ(Global::instance()->scoreInfos[0].score, r.score) << "saved at the top of the chart";
}

// The first battle of a new player, its lessons answered as they come:
// level 1 is won.
TEST(BattleSimGoldenTest, LevelOneWithItsLessonsRunsToAWin) {
  BattleSetup s;
  s.level = 1;
  s.seed = 7;
  s.maxFrames = 60 * 60 * 8;
  s.guidesDone = false;
  s.autoTutorial = true;
  s.autoBox = 30;
  s.autoStrike = 20;
  bool built = false;
  const BattleResult r = runOrSkip(s, &built);
  if (!built) GTEST_SKIP() << "no generated resource tree";
  std::printf("[ golden   ] level 1 with lessons: %s\n", r.describe().c_str());
  EXPECT_EQ(r.outcome, BattleResult::Outcome::Win) << r.describe();
  EXPECT_GE(r.stars, 1);
  EXPECT_EQ(r.weaponId, 1) << "level 1's win gives the second weapon";
}

}  // namespace
