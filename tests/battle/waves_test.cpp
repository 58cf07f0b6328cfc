#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "battle/Enemy.h"
#include "battle/WaveTables.h"
#include "battle_fixture.h"
#include "engine/platform/settings_store.h"
#include "state/FileUtil.h"
#include "state/Weapon.h"

using quvora::bossTypeTable;
using quvora::Enemy;
using quvora::EnInfo;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::kWaveCount;
using quvora::kWaveHitPoints;
using quvora::kWaveInterval;
using quvora::kWaveSpeed;
using quvora::kWeaponCount;
using quvora::lastLevelMonsterTypes;
using quvora::levelMonsterTypes;
using quvora::ScopedFixedRandom;
using quvora::storyWaveTable;
using quvora::Weapon;
using quvora::WeaponInfo;

using battle_testing::kFrame;

namespace {

class WavesTest : public battle_testing::BattleFixture {
 protected:
  struct Spawn {
    int frame;
    int entrance;
    int kind;
    bool boss;
    float hitPoints;
    int speed;
  };

  // Runs frames until the running wave has spawned all its entries (or the
  // limit), noting each new monster with the frame it came in.
  std::vector<Spawn> runWave(int limit) {
    std::vector<Spawn> spawns;
    for (int frame = 1; frame <= limit; ++frame) {
      const std::size_t before = logic->enemyArray->count();
      fx->step(1, kFrame);
      for (std::size_t i = before; i < logic->enemyArray->count(); ++i) {
        const Enemy* e = logic->enemyArray->at(i);
        spawns.push_back({frame, e->entrance, e->kind, e->isBoss, e->hitPoints, e->speed});
      }
      const std::size_t entries = logic->wave->entries->count();
      // An empty wave is cleared in the frame it starts (waveState back to 0).
      if ((logic->waveState == 10 || entries == 0) &&
          (entries == 0 ||
           (!logic->spawnEnabled && logic->spawnIndex > 0 && static_cast<std::size_t>(logic->spawnIndex) >= entries)))
        break;
    }
    return spawns;
  }

  // The next wave, as the end-of-battle rules start it when one is cleared.
  void nextWave(int waveNo) {
    game->waveNumber = waveNo;
    logic->waveState = 0;
  }
};

// Wave set-ups against the table: counts, hit points, speed (factor x 60),
// intervals, and the first level's own counts.
TEST_F(WavesTest, StoryWaveSetUpsFollowTheTable) {
  struct Case {
    int level, wave, count, hitPoints, speed;
    float interval;
    bool boss;
    int bossKind;
  } cases[] = {
      {1, 1, 5, 4, 60, 1, false, 0},   {1, 2, 5, 9, 90, 1, false, 0},      {1, 3, 16, 11, 30, 1, false, 0},
      {1, 5, 0, 13, 90, 1, false, 0},  {1, 6, 1, 1200, 60, 1, true, 1},    {2, 1, 15, 40, 45, 0.5f, false, 0},
      {9, 3, 8, 453, 90, 1, false, 0}, {32, 3, 12, 4774, 45, 1, false, 0}, {32, 6, 1, 46484, 60, 1, true, 3},
  };
  for (const Case& c : cases) {
    open(0, c.level);
    game->waveNumber = c.wave;
    logic->initStoryMonster();
    ASSERT_EQ(logic->wave->entries->count(), static_cast<std::size_t>(c.count)) << c.level << "/" << c.wave;
    for (const EnInfo* entry : *logic->wave->entries) {
      EXPECT_EQ(entry->hitPoints, c.hitPoints);
      EXPECT_EQ(entry->speed, c.speed);
      EXPECT_FLOAT_EQ(entry->interval, c.interval);
      EXPECT_EQ(entry->quantity, 1);
      EXPECT_EQ(entry->isBoss, c.boss);
      if (c.boss) {
        EXPECT_EQ(entry->kind, c.bossKind);
      } else {
        const int* kinds = levelMonsterTypes[c.level - 1];
        if (c.level == 32) kinds = lastLevelMonsterTypes;
        bool drawnFromTheLevel = false;
        for (int k = 0; k < (c.level == 32 ? 4 : 3); ++k) drawnFromTheLevel |= entry->kind == kinds[k] - 1;
        EXPECT_TRUE(drawnFromTheLevel) << entry->kind;
      }
    }
    EXPECT_EQ(logic->spawnIndex, 0);
    EXPECT_EQ(logic->waveSpawned, 0);
    EXPECT_EQ(logic->spawnEnabled, !c.boss) << "a boss waits for its banner";
  }
}

// The last level draws its four kinds about equally.
TEST_F(WavesTest, LastLevelDrawsItsFourKindsEvenly) {
  open(0, 32);
  std::map<int, int> drawn;
  for (int round = 0; round < 100; ++round) {
    game->waveNumber = 1 + round % 5;
    logic->initStoryMonster();
    for (const EnInfo* entry : *logic->wave->entries) ++drawn[entry->kind];
  }
  ASSERT_EQ(drawn.size(), 4u);
  int total = 0;
  for (const auto& [kind, n] : drawn) total += n;
  for (int kind : {4, 10, 11, 13}) {
    EXPECT_NEAR(static_cast<double>(drawn[kind]) / total, 0.25, 0.05) << kind;
  }
}

// A whole level at 1/60 s: each wave spawns the table's monsters one
// interval apart from the table's entrances, and the sixth brings the boss
// after its 2 s banner.
TEST_F(WavesTest, ALevelsSixWavesSpawnTheTable) {
  GameLogic::setTutorialEnabled(false);  // its steps would halt the first level's waves
  for (int level : {1, 5}) {
    open(0, level);
    runCountdown();
    const int entrances = static_cast<int>(map->getEntryArray()->count());
    for (int waveNo = 1; waveNo <= 6; ++waveNo) {
      if (waveNo > 1) nextWave(waveNo);
      const float* row = storyWaveTable[level - 1][waveNo - 1];
      int count = static_cast<int>(row[kWaveCount]);
      if (level == 1 && waveNo <= 2) count = 5;
      std::vector<Spawn> spawns = runWave(60 * 30);
      if (count == 0) {
        EXPECT_TRUE(spawns.empty());
        continue;
      }
      ASSERT_EQ(spawns.size(), static_cast<std::size_t>(count)) << level << "/" << waveNo;
      const int gap = static_cast<int>(row[kWaveInterval] * 60.0f + 0.5f);
      for (std::size_t i = 0; i < spawns.size(); ++i) {
        const Spawn& s = spawns[i];
        EXPECT_EQ(s.hitPoints, row[kWaveHitPoints]);
        EXPECT_EQ(s.speed, static_cast<int>(row[kWaveSpeed] * 60.0 + 1e-9));
        EXPECT_EQ(s.boss, waveNo == 6);
        EXPECT_GE(s.entrance, 0);
        EXPECT_LT(s.entrance, entrances);
        if (level == 1 && waveNo <= 2) {
          EXPECT_EQ(s.entrance, 2) << "the first waves come from entrance 2";
        }
        if (i > 0) {
          EXPECT_NEAR(s.frame - spawns[i - 1].frame, gap, 1) << level << "/" << waveNo << " #" << i;
        }
      }
      for (const Enemy* e : *logic->enemyArray) {
        if (e->returning) continue;
        EXPECT_EQ(e->tilePath.back(), entranceTile(e->entrance)) << "planned from its entrance";
        EXPECT_EQ(e->tilePath.front(), target());
      }
      if (waveNo == 6) {
        EXPECT_EQ(spawns[0].kind, bossTypeTable[level - 1] - 1);
        // 2.0 s of banner, then the entry's interval (1 s) gathers.
        EXPECT_NEAR(spawns[0].frame, 180, 2);
        EXPECT_EQ(logic->childWithTag(3330), nullptr) << "the banner is gone";
      } else {
        EXPECT_NEAR(spawns[0].frame, gap, 1);
      }
      for (std::size_t i = 0; i < logic->enemyArray->count(); ++i)
        EXPECT_EQ(logic->enemyArray->at(i)->talkIndex, static_cast<int>(i));
    }
  }
}

// The first level's empty fifth wave leaves spawning on; the boss still waits
// for its banner.
TEST_F(WavesTest, TheFirstLevelsBossWaitsForItsBanner) {
  open(0, 1);
  runCountdown();
  nextWave(5);
  fx->step(1, kFrame);
  EXPECT_TRUE(logic->spawnEnabled);
  EXPECT_TRUE(logic->wave->entries->empty());
  nextWave(6);
  fx->step(1, kFrame);
  EXPECT_FALSE(logic->spawnEnabled);
  ASSERT_NE(logic->childWithTag(3330), nullptr);
  fx->step(117, kFrame);
  EXPECT_FALSE(logic->spawnEnabled) << "1.97 s into the banner";
  EXPECT_TRUE(logic->enemyArray->empty());
  fx->step(5, kFrame);
  EXPECT_TRUE(logic->spawnEnabled);
}

// Endless rounds: the round table, bosses every fifth round, and the
// entrances each round draws from.
TEST_F(WavesTest, EndlessRoundsFollowTheRoundTable) {
  struct Case {
    int round, count, kind, hitPoints, speed;
    bool boss;
    int entrances;
  } cases[] = {
      {1, 10, 1, 9, 60, false, 1},     {5, 1, 4, 127, 45, true, 1},    {10, 1, 1, 2930, 45, true, 1},
      {23, 12, 23, 318, 45, false, 2}, {50, 2, 1, 2360, 90, true, 2},  {51, 10, 3, 401, 60, false, 4},
      {100, 2, 3, 6583, 90, true, 4},  {130, 2, 3, 6583, 90, true, 4},
  };
  for (const Case& c : cases) {
    open(1, 1);
    game->level = c.round;
    logic->initLessMonster();
    EXPECT_EQ(game->level, c.round > 100 ? 100 : c.round);
    ASSERT_EQ(logic->wave->entries->count(), static_cast<std::size_t>(c.count)) << c.round;
    for (const EnInfo* entry : *logic->wave->entries) {
      EXPECT_EQ(entry->kind, c.kind) << c.round;
      EXPECT_EQ(entry->hitPoints, c.hitPoints);
      EXPECT_EQ(entry->speed, c.speed);
      EXPECT_FLOAT_EQ(entry->interval, 1);
      EXPECT_EQ(entry->isBoss, c.boss);
    }
    EXPECT_EQ(logic->endlessEntranceCount, c.entrances) << c.round;
    std::set<int> distinct(logic->endlessEntrances, logic->endlessEntrances + logic->endlessEntranceCount);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(c.entrances)) << "never the same entrance twice";
    for (int e : distinct) {
      EXPECT_GE(e, 0);
      EXPECT_LT(e, 4);
    }
    EXPECT_EQ(logic->spawnEnabled, !c.boss);
  }
}

// Rounds 21-50 draw two different entrances whatever the generator gives.
TEST_F(WavesTest, TwoEntranceRoundsNeverRepeatAnEntrance) {
  open(1, 1);
  for (int round = 21; round <= 50; ++round) {
    for (long seed = 0; seed < 8; ++seed) {
      random = std::make_unique<ScopedFixedRandom>(seed, 1767000000 + seed * 977);
      game->level = round;
      logic->initLessMonster();
      ASSERT_EQ(logic->endlessEntranceCount, 2);
      EXPECT_NE(logic->endlessEntrances[0], logic->endlessEntrances[1]) << round << " " << seed;
    }
  }
}

// An endless boss round: the banner slides in and out, then spawning starts;
// started while the battle is stopped it shows no banner and starts at once.
TEST_F(WavesTest, EndlessBossRoundBanner) {
  open(1, 1);
  runCountdown();
  logic->waveState = 10;
  game->level = 10;
  const std::size_t children = logic->getChildrenCount();
  logic->initLessMonster();
  EXPECT_FALSE(logic->spawnEnabled);
  EXPECT_EQ(logic->getChildrenCount(), children + 1) << "the banner";
  fx->step(60, kFrame);  // 0.3 s in, 0.6 s swing, 0.2 s out: 1.1 s
  EXPECT_FALSE(logic->spawnEnabled);
  fx->step(10, kFrame);
  EXPECT_TRUE(logic->spawnEnabled);
  EXPECT_EQ(logic->getChildrenCount(), children);

  logic->isStopped = true;
  logic->initLessMonster();
  EXPECT_EQ(logic->getChildrenCount(), children) << "no banner over a stopped battle";
  EXPECT_TRUE(logic->spawnEnabled) << "the round can still end";
}

// Spawning runs out with the entries: no monster past the last one.
TEST_F(WavesTest, NoSpawnPastTheLastEntry) {
  open(0, 3);
  game->waveNumber = 1;
  logic->initStoryMonster();
  logic->spawnIndex = static_cast<int>(logic->wave->entries->count());
  logic->randCreateEntry(1.0f);
  EXPECT_TRUE(logic->enemyArray->empty());
  logic->spawnIndex = static_cast<int>(logic->wave->entries->count()) - 1;
  logic->randCreateEntry(1.0f);
  EXPECT_EQ(logic->enemyArray->count(), 1u);
  EXPECT_FALSE(logic->spawnEnabled) << "the last entry switches spawning off";
}

// Past the sixth wave the level is won; the first level gives weapon 1 and
// makes it the held weapon, owned before or not.
TEST_F(WavesTest, WinningTheFirstLevelGivesWeaponOne) {
  for (bool ownedBefore : {false, true}) {
    open(0, 1);
    engine::RefPtr<Weapon> weapon = engine::RefPtr<Weapon>::adopt(new Weapon());
    game->setWeapon(weapon.get());
    game->weapon->weaponId = 0;
    Global::instance()->weaponInfos[1].owned = ownedBefore ? 1 : 0;
    game->waveNumber = 7;
    logic->initStoryMonster();
    EXPECT_EQ(game->weapon->weaponId, 1);
    EXPECT_EQ(Global::instance()->weaponInfos[1].owned, 1);
    EXPECT_EQ(engine::SettingsStore::instance().getInt("weaponId", 0), 1);
    EXPECT_EQ(game->waveNumber, 6);
    WeaponInfo saved[kWeaponCount];
    ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
    EXPECT_EQ(saved[1].owned, 1);
  }
}

}  // namespace
