// `game --level N` and `game --endless` on a data folder with a player's
// progress, through the real application: the battle plays with the stored
// gold, props, weapon and level records, and whatever way it ends (a loss, a
// win, the application ending mid-battle) the folder keeps all of it, with
// the coins the battle paid added to the stored gold.
#include <gtest/gtest.h>

#include <string>

#include "app/ScriptProbe.h"
#include "app/entry.h"
#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "frontend/LogoScene.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/Weapon.h"
#include "tests/app/battle_run_fixture.h"
#include "tests/support/scene_queries.h"

using quvora::Enemy;
using quvora::FileUtil;
using quvora::game;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::Gold;
using quvora::kGuideParts;
using quvora::kPassCount;
using quvora::kPropKinds;
using quvora::kScoreCount;
using quvora::kWeaponCount;
using quvora::LogoScene;
using quvora::PassInfo;
using quvora::ScoreInfo;
using quvora::WeaponInfo;

namespace purse = quvora::purse;

namespace {

using engine::Vec2;

constexpr int kGold = 5000;
constexpr int kProps[kPropKinds] = {7, 6, 5, 4, 3, 2, 1, 9};
constexpr int kWeapon = 3;
constexpr int kStars[] = {3, 2};  // levels 1 and 2 won; level 3 open, not won
constexpr int kTopScore = 4321;

enum Way { kLoss, kWin, kProcessEnd };
const char* const kWayNames[] = {"a loss", "a win", "the application ending mid-battle"};

class StraightStartRunTest : public qvtest::BattleRunFixture {
 protected:
  StraightStartRunTest() { firstLevel = 0; }  // each case starts its own

  // The folder as a player left it after some sessions: every gift given,
  // every lesson done, two levels won, weapon 3 bought and held, a score in
  // the top five.
  void storeProgress() {
    engine::SettingsStore& s = store();
    s.setInt("gold", kGold);
    for (int k = 0; k < kPropKinds; ++k) s.setInt(purse::propKey(k), kProps[k]);
    for (int i = 0; i < kGuideParts; ++i) s.setBool("newGuide" + std::to_string(i), true);
    for (int k = 0; k < kPropKinds; ++k) s.setBool("unlockprop" + std::to_string(k), false);
    s.setInt("gameFirst", 1);
    s.setBool("firstEntry", true);
    s.setBool("firstEntryWeapon", false);
    s.setBool("firstEntryTollgate", false);
    s.setBool("isUnlockHail", true);
    s.setInt("weaponId", kWeapon);
    int total = 0;
    for (int i = 0; i < kPassCount; ++i) s.setInt("star" + std::to_string(i), i < 2 ? kStars[i] : 0);
    for (int stars : kStars) total += stars;
    s.setInt("starNum", total);
    s.flush();

    PassInfo passes[kPassCount];
    for (int i = 0; i < kPassCount; ++i) {
      passes[i].level = i + 1;
      passes[i].stars = i < 2 ? kStars[i] : 0;
      passes[i].unlocked = passes[i].opened = i < 3;
    }
    WeaponInfo weapons[kWeaponCount];
    for (int i = 0; i < kWeaponCount; ++i) {
      weapons[i].id = i;
      weapons[i].owned = i <= kWeapon;
    }
    ScoreInfo scores[kScoreCount];
    scores[0] = {.score = kTopScore, .year = 2026, .month = 3, .day = 1, .finished = 1};
    FileUtil* files = FileUtil::instance();
    ASSERT_TRUE(files->savePassInfo(FileUtil::kPassFile, passes, kPassCount));
    ASSERT_TRUE(files->saveWeaponInfo(FileUtil::kWeaponFile, weapons, kWeaponCount));
    ASSERT_TRUE(files->saveScoreInfo(FileUtil::kScoreFile, scores, kScoreCount));
    engine::SaveWriter::instance().waitAll();
  }

  // The battle past its countdown (and any box over it), its first monsters
  // on the map, and no more to come.
  void reachBattle() {
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    battlesim::AutoPlayer player(*fx);
    const auto monsterOut = [this] {
      for (Enemy* e : *logic()->enemyArray)
        if (!e->isDead && e->body) return true;
      return false;
    };
    for (int i = 0; i < 60 * 60 && (quvora::app::battleCover() != "none" || !monsterOut()); ++i) {
      player.answerBoxes(30);
      fx->step(1, kFrame);
    }
    ASSERT_EQ(quvora::app::battleCover(), "none");
    ASSERT_TRUE(monsterOut());
    logic()->spawnEnabled = false;
  }

  // The monsters on the map felled; their coins flown into the gold. The
  // gold paid.
  int earnCoins() {
    const int before = game->gold;
    for (Enemy* e : *logic()->enemyArray)
      if (!e->isDead && e->body) {
        e->hitPoints = 0;
        e->isDead = true;
      }
    const auto flying = [this] {
      for (Gold* drop : qvtest::all<Gold>(logic()))
        if (drop->isFlying()) return true;
      return false;
    };
    fx->step(1, kFrame);
    EXPECT_TRUE(flying()) << "the monsters drop coins";
    for (int i = 0; i < 600 && flying(); ++i) fx->step(1, kFrame);
    return game->gold - before;
  }

  // The settings and the record files as they are on the disk now.
  struct OnDisk {
    int gold = 0;
    int props[kPropKinds] = {};
    int weaponId = 0;
    int starNum = 0;
    PassInfo passes[kPassCount];
    WeaponInfo weapons[kWeaponCount];
    ScoreInfo scores[kScoreCount];
  };
  static OnDisk onDisk() {
    engine::SaveWriter::instance().waitAll();
    engine::SettingsStore::reset();  // read back from the file
    engine::SettingsStore& s = engine::SettingsStore::instance();
    OnDisk d;
    d.gold = s.getInt("gold", -1);
    for (int k = 0; k < kPropKinds; ++k) d.props[k] = s.getInt(purse::propKey(k), -1);
    d.weaponId = s.getInt("weaponId", -1);
    d.starNum = s.getInt("starNum", -1);
    FileUtil* files = FileUtil::instance();
    EXPECT_TRUE(files->readPassInfo(FileUtil::kPassFile, d.passes, kPassCount));
    EXPECT_TRUE(files->readWeaponInfo(FileUtil::kWeaponFile, d.weapons, kWeaponCount));
    EXPECT_TRUE(files->readScoreInfo(FileUtil::kScoreFile, d.scores, kScoreCount));
    return d;
  }
};

TEST_F(StraightStartRunTest, KeepsTheStoredProgressWhateverWayTheBattleEnds) {
  struct Case {
    int mode;  // 0 story level 3, 1 endless
    Way way;
  };
  const Case cases[] = {{0, kLoss}, {0, kWin}, {0, kProcessEnd}, {1, kLoss}, {1, kProcessEnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode ? "endless, " : "level 3, ") + kWayNames[c.way]);
    // Stored while no battle runs that could save over it: on the logo
    // screen of a new process, before its first frame.
    if (!current<LogoScene>()) {
      quvora::app::setFirstBattle(0, 0);
      relaunch();
    }
    storeProgress();
    if (HasFatalFailure()) return;
    quvora::app::setFirstBattle(c.mode, 3);
    relaunch();
    reachBattle();
    if (HasFatalFailure()) return;

    // The battle holds the player's own progress.
    EXPECT_EQ(game->gameMode, c.mode);
    EXPECT_EQ(game->gold, kGold);
    for (int k = 0; k < kPropKinds; ++k) EXPECT_EQ(game->propCount[k], kProps[k]) << "prop " << k;
    ASSERT_NE(game->weapon, nullptr);
    EXPECT_EQ(game->weapon->weaponId, kWeapon);
    EXPECT_EQ(Global::instance()->passInfos[1].stars, kStars[1]);
    EXPECT_EQ(Global::instance()->passInfos[2].unlocked, 1);

    const int earned = earnCoins();
    EXPECT_GT(earned, 0);
    EXPECT_EQ(game->gold, kGold + earned);

    // What the battle holds when it ends: the stored values and what it won
    // (a monster may drop a prop as well as coins).
    int goldAtEnd = kGold + earned;
    int propsAtEnd[kPropKinds];
    const auto holdProps = [&] {
      for (int k = 0; k < kPropKinds; ++k) {
        propsAtEnd[k] = game->propCount[k];
        EXPECT_GE(propsAtEnd[k], kProps[k]) << "prop " << k;
      }
    };
    holdProps();
    switch (c.way) {
      case kLoss:
        logic()->waveState = 1;  // the vegetables are gone: the next frame loses
        fx->step(1, kFrame);
        ASSERT_EQ(game->battleStatus, 2);
        fx->step(60, kFrame);
        break;
      case kWin:
        game->waveNumber = 7;  // the boss wave is over: the next wave start wins
        logic()->waveState = 0;
        fx->step(1, kFrame);
        ASSERT_EQ(game->battleStatus, 1);
        fx->step(60, kFrame);
        goldAtEnd = game->gold;
        EXPECT_GE(goldAtEnd, kGold + earned);
        holdProps();
        break;
      case kProcessEnd:
        // The window closed mid-battle, as the host ends it: the director
        // after the current frame, then the application. The next process
        // opens on the logo screen: nothing reads or writes the folder
        // before it is looked at.
        engine::Director::instance().end();
        fx->step(1, kFrame);
        quvora::app::setFirstBattle(0, 0);
        relaunch();
        break;
    }

    const OnDisk d = onDisk();
    EXPECT_EQ(d.gold, goldAtEnd) << "the gold earned is added to the stored gold";
    for (int k = 0; k < kPropKinds; ++k) EXPECT_EQ(d.props[k], propsAtEnd[k]) << "prop " << k;
    EXPECT_EQ(d.weaponId, kWeapon);
    for (int i = 0; i <= kWeapon; ++i) EXPECT_EQ(d.weapons[i].owned, 1) << "weapon " << i;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(d.passes[i].unlocked, 1) << "level " << i + 1;
      EXPECT_EQ(d.passes[i].stars, kStars[i]) << "level " << i + 1;
    }
    EXPECT_EQ(d.passes[2].unlocked, 1) << "level 3";
    if (c.mode == 0 && c.way == kWin) {
      EXPECT_GT(d.passes[2].stars, 0) << "level 3 won";
      EXPECT_EQ(d.passes[3].unlocked, 1) << "level 4 opened";
      EXPECT_EQ(d.starNum, kStars[0] + kStars[1] + d.passes[2].stars);
    } else {
      EXPECT_EQ(d.passes[2].stars, 0);
      EXPECT_EQ(d.passes[3].unlocked, 0);
      EXPECT_EQ(d.starNum, kStars[0] + kStars[1]);
    }
    bool topScoreKept = false;
    for (const ScoreInfo& s : d.scores) topScoreKept = topScoreKept || s.score == kTopScore;
    EXPECT_TRUE(topScoreKept) << "the stored top five";

    // Out of the result overlay as the player leaves it (the win's stars
    // and its weapon-unlock box first).
    if (c.way != kProcessEnd) {
      const int button = c.way == kWin ? static_cast<int>(GameSOfFScene::kLevelSelect) : GameSOfFScene::kBack;
      battlesim::AutoPlayer player(*fx);
      for (int i = 0; i < 60 * 20 && current<GameScene>(); ++i) {
        if (i % 30 == 0 && game->resultLayer && !battlesim::topBox(fx->scene()))
          game->resultLayer->menuCallback(item(game->resultLayer, button));
        player.answerBoxes(30);
        fx->step(1, kFrame);
      }
      EXPECT_EQ(current<GameScene>(), nullptr) << "the battle left";
    }
  }
}

// A process that ends with no frame after its director was told to end (the
// fixture's relaunch, as the host's own end): the battle, its coins in
// flight and a box over it go with the stage, and the next process opens on
// what was stored.
TEST_F(StraightStartRunTest, AProcessEndingUnderARunningBattleLeavesNothingBehind) {
  storeProgress();
  if (HasFatalFailure()) return;
  quvora::app::setFirstBattle(0, 3);
  relaunch();
  reachBattle();
  if (HasFatalFailure()) return;
  const int earned = earnCoins();
  logic()->waveState = 1;  // lost on the next frame: the result overlay comes up
  fx->step(2, kFrame);
  ASSERT_EQ(game->battleStatus, 2);
  quvora::app::setFirstBattle(0, 0);
  relaunch();
  fx->step(1, kFrame);
  EXPECT_NE(current<LogoScene>(), nullptr) << currentName();
  fx->step(30, kFrame);
  EXPECT_EQ(onDisk().gold, kGold + earned);
}

}  // namespace
