#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "battle/WaveTables.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "state/FileUtil.h"
#include "state/TipLayerSingle.h"
#include "tests/battle/battle_fixture.h"

using quvora::endlessRoundTable;
using quvora::Enemy;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLogic;
using quvora::gameTime;
using quvora::Global;
using quvora::Gold;
using quvora::kMapCells;
using quvora::kPassCount;
using quvora::kScoreCount;
using quvora::kWaveCount;
using quvora::PassInfo;
using quvora::Prop;
using quvora::ScoreInfo;
using quvora::storyWaveTable;
using quvora::TipLayerSingle;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

class EndOfBattleTest : public battle_testing::BattleFixture {
 protected:
  void SetUp() override {
    // The base fixture can leave fx unset, and then there is no battle to prepare. The tests write
    // to the arrays of the Global singleton, which outlives a single test, so they are set up
    // again before each one.
    BattleFixture::SetUp();
    if (!fx) return;
    Global::instance()->initArrayInfo();
  }

  // A monster of the running wave standing at `at` (no path: it stays).
  Enemy* addMonster(Vec2 at, bool boss = false, bool alive = true) {
    // The monster is autoreleased, so the reference held by enemyArray keeps it alive once it is
    // appended. With alive false it is a corpse that removeEnemy has not yet handled. The boss
    // flag and logic are set before initEnemy so that they are in place when it runs.
    auto* e = engine::makeAutoreleased<Enemy>();
    e->isBoss = boss;
    e->logic = logic;
    e->initEnemy();
    e->body->setPosition(at);
    logic->addChild(e->body, 2);
    e->isDead = !alive;
    logic->enemyArray->append(e);
    return e;
  }

  // Kept counts are separate from vegetablesLeft: a carried vegetable is still left but not kept,
  // and the end test tells the two apart.
  void setKept(int a, int b, int c) {
    logic->plotKeptCounts[0] = a;
    logic->plotKeptCounts[1] = b;
    logic->plotKeptCounts[2] = c;
  }

  static int storedGold() {
    // Resetting the store first makes the read go through a fresh instance instead of the one the
    // battle wrote to. The fallback of -1 tells gold that was not stored from a balance of 0.
    engine::SettingsStore::reset();
    return engine::SettingsStore::instance().getInt("gold", -1);
  }
};

// The end test over its inputs: loss, clear, or nothing yet.
TEST_F(EndOfBattleTest, EndTestTable) {
  open(0, 3);
  struct Case {
    const char* what;
    int level, wave, vegetablesLeft, kept, spawned;  // spawned < 0: the expected count
    bool oneAlive;
    int result;
  } cases[] = {
      {"all gone: lost", 3, 2, 0, 0, -1, false, 2},
      {"level 1 cannot be lost", 1, 3, 0, 0, -1, false, 0},
      {"a vegetable flying home still ends the wave", 3, 2, 1, 1, -1, false, 1},
      {"carried only: no end yet", 3, 2, 2, 0, -1, false, 0},
      {"not all spawned", 3, 2, 6, 6, 3, false, 0},
      {"one still walking", 3, 2, 6, 6, -1, true, 0},
      {"level 1 wave 1 brings five", 1, 1, 6, 6, 5, false, 1},
      {"level 1 wave 5 is empty", 1, 5, 6, 6, 0, false, 1},
      {"the boss wave brings one", 3, 6, 6, 6, 1, false, 1},
  };
  for (const Case& c : cases) {
    game->level = c.level;
    game->waveNumber = c.wave;
    logic->vegetablesLeft = c.vegetablesLeft;
    setKept(c.kept, 0, 0);
    logic->enemyArray->removeAll();
    // A dead monster stays in the array for every row, so a wave must be able to end by its
    // monsters being dead, not just by an empty array.
    addMonster(Vec2(300, 200), false, false);
    if (c.oneAlive) addMonster(Vec2(400, 200));
    // Tables count from zero while levels and waves count from one: level 3, wave 2 reads row
    // [2][1]. The rows with an explicit count cover waves whose expected number is checked by
    // hand, such as five for level 1, wave 1.
    logic->waveSpawned =
        c.spawned >= 0 ? c.spawned : static_cast<int>(storyWaveTable[c.level - 1][c.wave - 1][kWaveCount]);
    // 10 is a marker that neither outcome writes here: a loss changes it to 1, a clear to 0, and
    // an undecided wave must leave it alone.
    logic->waveState = 10;
    EXPECT_EQ(logic->isEndGame(), c.result) << c.what;
    if (c.result == 2) {
      EXPECT_EQ(logic->waveState, 1.0f) << c.what;
    }
    if (c.result == 1) {
      EXPECT_EQ(logic->waveState, 0.0f) << c.what;
      EXPECT_EQ(game->waveNumber, c.wave + 1) << c.what;
    }
    if (c.result == 0) {
      EXPECT_EQ(logic->waveState, 10.0f) << c.what;
    }
  }
  game->gold = 77;
  game->level = 3;
  game->waveNumber = 2;
  setKept(2, 2, 2);
  logic->enemyArray->removeAll();
  // vegetablesLeft is still 6 from the last table row, matching the 2 + 2 + 2 kept, so nothing is
  // being carried and the wave can end.
  logic->waveSpawned = 12;
  EXPECT_EQ(logic->isEndGame(), 1);
  EXPECT_EQ(storedGold(), 77) << "every wave end saves the gold";
}

// Stars from the vegetables left, the next level unlocked with the gold of
// the moment, all in the level file.
TEST_F(EndOfBattleTest, AStoryWinRaisesTheStarsAndUnlocksTheNextLevel) {
  open(0, 4);
  PassInfo* passes = Global::instance()->passInfos;
  // Indexed by vegetables left: two are needed for each star, so 5 left gives 2 stars and 6 gives
  // 3.
  const int starsFor[7] = {0, 0, 1, 1, 2, 2, 3};
  for (int left = 0; left <= 6; ++left) {
    // Cleared on each pass because a win can raise the stars but not lower them; otherwise an
    // earlier result could hide a wrong one.
    passes[3].stars = 0;
    logic->vegetablesLeft = left;
    logic->playerGetGold();
    EXPECT_EQ(passes[3].stars, starsFor[left]) << left;
  }
  passes[3].stars = 3;
  logic->vegetablesLeft = 2;
  logic->playerGetGold();
  EXPECT_EQ(passes[3].stars, 3) << "the best stars stay";

  passes[3].stars = 1;
  passes[4].unlocked = 0;
  game->gold = 4321;
  // Five left is worth 2 stars, which beats the 1 set above. Level 4 is entry 3, so the level to
  // unlock is entry 4.
  logic->vegetablesLeft = 5;
  logic->storyModelSucc();
  EXPECT_TRUE(logic->isStopped);
  EXPECT_FALSE(logic->spawnEnabled);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  EXPECT_EQ(game->battleStatus, 1);
  // Read into a separate array, so the checks prove the file was written and not merely that
  // memory changed.
  PassInfo onDisk[kPassCount];
  ASSERT_TRUE(FileUtil::instance()->readPassInfo(FileUtil::kPassFile, onDisk, kPassCount));
  EXPECT_EQ(onDisk[3].stars, 2);
  EXPECT_EQ(onDisk[4].unlocked, 1);
  EXPECT_EQ(onDisk[4].unlockGold, 4321);

  // Won again later: the unlock gold of the first unlock stays.
  game->gold = 9999;
  logic->storyModelSucc();
  EXPECT_EQ(passes[4].unlockGold, 4321);
}

TEST_F(EndOfBattleTest, WinningTheLastLevelSavesButUnlocksNothing) {
  open(0, 32);
  // Copied before the win, because storyModelSucc works on the live array and the comparison needs
  // the earlier flags.
  PassInfo before[kPassCount];
  std::memcpy(before, Global::instance()->passInfos, sizeof before);
  logic->vegetablesLeft = 6;
  logic->storyModelSucc();
  PassInfo onDisk[kPassCount];
  ASSERT_TRUE(FileUtil::instance()->readPassInfo(FileUtil::kPassFile, onDisk, kPassCount));
  EXPECT_EQ(onDisk[31].stars, 3);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(onDisk[i].unlocked, before[i].unlocked) << i;
}

// Endless: a kill scores 20 (a boss 200) and the round scores it again; the
// running score enters the top five in order, beside the stored entries.
TEST_F(EndOfBattleTest, EndlessScoresEnterTheChartAndKeepTheStoredEntries) {
  open(1, 3);
  ScoreInfo* chart = Global::instance()->scoreInfos;
  const int stored[5] = {9000, 4000, 1000, 500, 200};
  for (int i = 0; i < 5; ++i) chart[i] = ScoreInfo{stored[i], 2025, 6, i + 1, 1, {0, 0, 0}};
  // 4280 + 20 for the monster + 200 for the boss makes 4500, which ranks between 9000 and 4000 and
  // pushes the stored 200 off the chart.
  game->score = 4280;
  addMonster(Vec2(300, 200), false, false);
  addMonster(Vec2(400, 200), true, false);
  logic->removeEnemy();
  EXPECT_EQ(game->score, 4500);

  time_t now = gameTime();
  std::tm local{};
  localtime_r(&now, &local);
  ScoreInfo onDisk[kScoreCount];
  ASSERT_TRUE(FileUtil::instance()->readScoreInfo(FileUtil::kScoreFile, onDisk, kScoreCount));
  const int order[5] = {9000, 4500, 4000, 1000, 500};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(onDisk[i].score, order[i]) << i;
  // The running entry is marked unfinished. It carries today's date, with tm_year counted from
  // 1900 and tm_mon from 0, hence the additions.
  EXPECT_EQ(onDisk[1].finished, 0);
  EXPECT_EQ(onDisk[1].year, local.tm_year + 1900);
  EXPECT_EQ(onDisk[1].month, local.tm_mon + 1);
  EXPECT_EQ(onDisk[1].day, local.tm_mday);
  EXPECT_EQ(onDisk[0].day, 1) << "stored entries keep their dates";

  // The round ends: 100 + 20 for the monster + 200 for the boss.
  logic->waveSpawned = static_cast<int>(endlessRoundTable[2][kWaveCount]);
  EXPECT_EQ(logic->isEndGame(), 1);
  EXPECT_EQ(game->score, 4820);
  ASSERT_TRUE(FileUtil::instance()->readScoreInfo(FileUtil::kScoreFile, onDisk, kScoreCount));
  // 4500 + 320 is 4820. The run's own entry is updated in place: had a second one been added, 4500
  // would stand third instead of 4000.
  EXPECT_EQ(onDisk[1].score, 4820);
  EXPECT_EQ(onDisk[2].score, 4000);
}

// Between rounds the map is reset: roadblocks and props not used up vanish,
// and the gold is saved.
TEST_F(EndOfBattleTest, TheNextEndlessRoundStartsOnAClearedMap) {
  open(1, 7);
  uint8_t pristine[kMapCells];
  std::memcpy(pristine, map->blockedGrid, sizeof pristine);
  int free = -1;
  for (int i = 0; i < static_cast<int>(kMapCells) && free < 0; ++i)
    if (!map->blockedGrid[i] && !map->occupiedGrid[i]) free = i;
  ASSERT_GE(free, 0);
  map->blockedGrid[free] = 1;  // a roadblock
  map->noPlaceGrid[free] = 1;
  auto* trap = engine::makeAutoreleased<Prop>();
  trap->init(Prop::kTrap);
  trap->setSprite(engine::Sprite::create());  // the prop holds its picture, as a placed one does
  logic->propBatch->addChild(trap->sprite);
  logic->propArray->append(trap);
  engine::RefPtr<engine::Sprite> picture(trap->sprite);
  const unsigned holds = picture->retainCount();
  game->gold = 640;
  logic->waveSpawned = static_cast<int>(endlessRoundTable[6][kWaveCount]);
  EXPECT_EQ(logic->isEndGame(), 1);
  EXPECT_EQ(game->level, 8);
  EXPECT_EQ(logic->waveState, 0.0f);
  EXPECT_EQ(std::memcmp(pristine, map->blockedGrid, sizeof pristine), 0);
  EXPECT_EQ(map->noPlaceGrid[free], 0);
  EXPECT_TRUE(logic->propArray->empty());
  EXPECT_EQ(logic->propBatch->getChildrenCount(), 0u);
  EXPECT_EQ(picture->retainCount(), holds - 2) << "the batch and the cleared prop both let go of its picture";
  EXPECT_EQ(storedGold(), 640);
}

// Round 100 won: the box of kind 14 over a stopped battle, the gold kept,
// and no round 101.
TEST_F(EndOfBattleTest, RoundOneHundredEndsTheRun) {
  open(1, 100);
  runCountdown();
  fx->step(1, kFrame);
  game->gold = 12345;
  logic->enemyArray->removeAll();
  logic->waveSpawned = static_cast<int>(endlessRoundTable[99][kWaveCount]);
  EXPECT_EQ(logic->isEndGame(), 1);
  EXPECT_EQ(game->level, 101);
  // An ordinary round won leaves waveState at 0, which lets the next one begin. Here it reads 10
  // although level has already moved on to 101.
  EXPECT_EQ(logic->waveState, 10.0f);
  EXPECT_TRUE(logic->isStopped);
  EXPECT_EQ(Global::instance()->tipKind, 14);
  bool box = false;
  for (const auto& child : game->gameLayer->getChildren()) box |= dynamic_cast<TipLayerSingle*>(child.get()) != nullptr;
  EXPECT_TRUE(box);
  EXPECT_NE(game->gameLayer->childWithTag(TipLayerSingle::kTagBattleDim), nullptr);
  EXPECT_EQ(storedGold(), 12345);
  // Counted before 120 more frames run: a further round would add wave entries in that time.
  const std::size_t entries = logic->wave->entries->count();
  fx->step(120, kFrame);
  EXPECT_EQ(logic->wave->entries->count(), entries) << "no round 101";
  EXPECT_EQ(game->level, 101);
}

TEST(DropRoll, FirstSlotWhoseThresholdHoldsTheRoll) {
  // Slots 1 and 2 share 150, so slot 2 cannot win: a roll of 150 stops at slot 1. A roll of 151
  // finds nothing among three slots but reaches slot 3 (300) among seven.
  const int thresholds[7] = {0, 150, 150, 300, 400, 500, 600};
  struct Case {
    int slots, roll, slot;
  } cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 150, 1}, {3, 151, -1}, {7, 151, 3}, {7, 600, 6}, {7, 601, -1}};
  for (const Case& c : cases) EXPECT_EQ(GameLogic::dropSlotForRoll(thresholds, c.slots, c.roll), c.slot) << c.roll;
  // Maps a prop kind to its cell in the bar; -1 means the kind has no cell there.
  EXPECT_EQ(GameLogic::propBarSlot(0), 2);
  EXPECT_EQ(GameLogic::propBarSlot(7), 5);
  EXPECT_EQ(GameLogic::propBarSlot(3), -1);
}

// No prop drops before level 3 has been opened; then the trap flies to its
// bar cell, and the coins to the gold counter.
TEST_F(EndOfBattleTest, ADeathDropsCoinsAndAPropOnceItsGateIsOpen) {
  open(0, 1);
  Global* global = Global::instance();
  global->dropChanceTable[0][0] = 0;  // slot 0 (trap) takes only the roll 0
  logic->propButtonPoints[2] = Vec2(200, 20);
  for (bool opened : {false, true}) {
    global->passInfos[2].opened = opened ? 1 : 0;
    Enemy* e = addMonster(Vec2(300, 200), false, false);
    e->dropRoll = 0;
    fx->audio().clearCalls();
    logic->removeEnemy();
    EXPECT_EQ(fx->audio().calls(),
              (std::vector<std::string>{"playEffect tone/monster_1.mp3", "playEffect tone/gold.mp3"}));
    EXPECT_EQ(e->body, nullptr);
    ASSERT_NE(e->goldDrop, nullptr);
    auto* coins = static_cast<Gold*>(e->goldDrop.get());
    EXPECT_EQ(coins->amount, 1) << "level 1 wave 1 pays 1";
    EXPECT_EQ(coins->endPoint, Vec2(65, 460));
    EXPECT_EQ(coins->getParent(), logic);
    if (!opened) {
      EXPECT_EQ(e->propDrop, nullptr);
      continue;
    }
    ASSERT_NE(e->propDrop, nullptr);
    auto* prop = static_cast<Gold*>(e->propDrop.get());
    EXPECT_EQ(prop->landedCount, Prop::kTrap);
    EXPECT_EQ(prop->endPoint, Vec2(233, 53));
  }
  // Handled once: a second pass leaves the record alone.
  const std::size_t children = logic->getChildrenCount();
  logic->removeEnemy();
  EXPECT_EQ(logic->getChildrenCount(), children);
}

// A thief killed on its way out gives its vegetable back; one that escapes
// takes it along.
TEST_F(EndOfBattleTest, AKilledThiefsVegetableFliesHomeAnEscapedOnesIsLost) {
  open(0, 3);
  Enemy* thief = addMonster(Vec2(300, 200));
  thief->carrying = true;
  thief->returning = 1;
  thief->stolenPlot = 1;
  // With both counts at zero the plot is bare, which is why deleteVegetable takes its picture away
  // below.
  logic->plotCounts[1] = 0;
  logic->plotKeptCounts[1] = 0;
  logic->drawVeIcon();
  ASSERT_NE(thief->vegetableIcon, nullptr);
  logic->deleteVegetable();
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagPlot + 1), nullptr);

  thief->isDead = true;
  logic->removeEnemy();
  // The kept count rises at the kill, ahead of the flight, so a wave can end while the vegetable
  // is still in the air.
  EXPECT_EQ(logic->plotKeptCounts[1], 1);
  EXPECT_FALSE(thief->carrying);
  EXPECT_EQ(logic->plotCounts[1], 0) << "counted on the plot only when it lands";
  fx->step(40, kFrame);
  EXPECT_EQ(logic->plotCounts[1], 1);
  EXPECT_EQ(thief->vegetableIcon, nullptr);
  EXPECT_NE(logic->childWithTag(GameLogic::kTagPlot + 1), nullptr) << "the half plot is back";

  Enemy* gone = addMonster(Vec2(300, 200));
  gone->carrying = true;
  gone->returning = 1;
  gone->stolenPlot = 2;
  logic->plotKeptCounts[2] = 1;
  logic->drawVeIcon();
  // This extra reference keeps the icon alive after the monster lets go of it, so its missing
  // parent can still be checked.
  engine::RefPtr<engine::Node> icon(gone->vegetableIcon);
  gone->isDead = true;
  // An escaped monster is also marked dead, so escaped is what separates losing the vegetable from
  // winning it back.
  gone->escaped = true;
  logic->removeEnemy();
  EXPECT_EQ(icon->getParent(), nullptr);
  EXPECT_EQ(gone->vegetableIcon, nullptr);
  EXPECT_EQ(logic->plotKeptCounts[2], 1);
  EXPECT_EQ(gone->goldDrop, nullptr) << "an escaped monster drops nothing";
}

}  // namespace
