// A battle left in the middle of a lesson, through the real application:
// level 2 during its rain-of-fire steps 12 to 15 and level 1 during its hail
// step 90, each left one way (the background's pause dialog and its leave or
// restart, the loss overlay's retry or level select, the process ending).
// The next play starts outside the tutorial: taps strike, and the locks the
// lesson opened for itself hold again. A new process plays with the stored
// progress: the locks that the player's own pass of level 1 opened stay open.
#include <gtest/gtest.h>

#include <string>

#include "battle/Enemy.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tests/app/battle_run_fixture.h"

using quvora::Enemy;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::kPassCount;
using quvora::Weapon;

namespace {

using engine::Vec2;

enum Way { kLeave, kRestart, kLossRetry, kLossLevelSelect, kProcessEnd };
const char* const kWayNames[] = {"pause dialog's leave", "pause dialog's restart", "loss overlay's retry",
                                 "loss overlay's level select", "the process ending"};

class TutorialExitsRunTest : public qvtest::BattleRunFixture {
 protected:
  int step() const { return Global::instance()->guideStep; }

  void holdWeapon() {
    if (!game->weapon) game->setWeapon(engine::makeAutoreleased<Weapon>());
  }

  // Plays the battle on screen until the tutorial stands at `target`: the
  // steps before it answered, monsters struck, and during step 13 (when no
  // touch reaches them) the rain's work done for it.
  void playToStep(int target) {
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    holdWeapon();
    battlesim::AutoPlayer player(*fx);
    for (int frame = 0; frame < 60 * 60 * 6 && step() != target; ++frame) {
      ASSERT_EQ(game->battleStatus, 0) << "the battle ended at step " << step();
      player.answerBoxes(30);
      player.answerLesson();
      if (step() == 13) {
        for (Enemy* e : *logic()->enemyArray) e->hitPoints = 0;
      } else if (frame % 20 == 0) {
        player.strikeFirstMonster();
        if (game->weapon) game->weapon->isSwinging = false;
      }
      fx->step(1, kFrame);
    }
    ASSERT_EQ(step(), target);
    fx->step(40, kFrame);  // the lesson's bubble grows in
  }

  void pressOn(engine::Node* root, int tag) {
    engine::MenuItem* button = item(root, tag);
    ASSERT_NE(button, nullptr) << "button " << tag;
    // The button may take the screen away: nothing is read after it.
    if (auto* dialog = dynamic_cast<GameMenu*>(root))
      dialog->menuCallback(button);
    else if (auto* overlay = dynamic_cast<GameSOfFScene*>(root))
      overlay->menuCallback(button);
  }

  void leaveBy(Way way) {
    switch (way) {
      case kLeave:
      case kRestart: {
        quvora::app::onPause();  // the background opens the pause dialog
        quvora::app::onResume();
        fx->step(40, kFrame);
        ASSERT_NE(game->gameMenu, nullptr) << "the pause dialog";
        pressOn(game->gameMenu, way == kLeave ? GameMenu::kLeave : GameMenu::kRestart);
        break;
      }
      case kLossRetry:
      case kLossLevelSelect:
        // The vegetables are gone: the next frame shows the loss.
        logic()->waveState = 1;
        fx->step(1, kFrame);
        ASSERT_EQ(game->battleStatus, 2);
        ASSERT_NE(game->resultLayer, nullptr);
        fx->step(60, kFrame);
        pressOn(game->resultLayer, way == kLossRetry ? GameSOfFScene::kRetry : GameSOfFScene::kBack);
        break;
      case kProcessEnd:
        relaunch();
        break;
    }
    fx->step(2, kFrame);
  }

  // The next play of `level`, as the level grid opens it when the way out
  // did not already start one.
  void nextPlay(int level) {
    if (!current<GameScene>() || !logic()) {
      quvora::qvScene* next = quvora::openBattleStraight(0, level);
      ASSERT_NE(next, nullptr);
      game->relpaceScene(game->currentScene, next);
    }
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    ASSERT_EQ(game->level, level);
    EXPECT_EQ(step(), -1) << "the battle starts outside the tutorial";
  }

  // Level 1 from a folder where it is still to be passed, left `way` during
  // the hail lesson, then played again.
  void leaveTheHailLessonAndPlayAgain(Way way) {
    engine::SettingsStore::instance().setBool("isUnlockHail", false);
    playToStep(90);
    if (HasFatalFailure()) return;
    leaveBy(way);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(engine::SettingsStore::instance().getBool("isUnlockHail", false)) << "the lesson was not done";
    nextPlay(1);
    if (HasFatalFailure()) return;
    expectTapsStrikeAndLocksHold(1);
  }

  // Its first monster in sight takes a tap; on level 1 the hail and the
  // rain of fire are still locked, unless the player has passed level 1
  // (its record says so).
  void expectTapsStrikeAndLocksHold(int level, bool levelOnePassed = false) {
    EXPECT_EQ(Global::instance()->passInfos[1].unlocked != 0, levelOnePassed) << "level 1's record";
    holdWeapon();
    battlesim::AutoPlayer player(*fx);
    for (int i = 0; i < 60 * 8 && logic()->countdownRunning; ++i) fx->step(1, kFrame);
    for (int i = 0; i < 60; ++i) {
      player.answerBoxes(20);
      fx->step(1, kFrame);
    }
    if (level == 1) {
      for (int kind : {5, 6}) {
        SCOPED_TRACE("prop " + std::to_string(kind));
        game->propCount[kind] = 1;
        logic()->removeChildWithTag(GameLogic::kTagLockMessage);
        battlesim::press(dynamic_cast<engine::Menu*>(propBar()), kind);
        if (levelOnePassed) {
          EXPECT_EQ(logic()->childWithTag(GameLogic::kTagLockMessage), nullptr) << "opened by the pass of level 1";
          continue;
        }
        EXPECT_NE(logic()->childWithTag(GameLogic::kTagLockMessage), nullptr) << "locked";
        EXPECT_EQ(game->propCount[kind], 1) << "nothing spent";
        EXPECT_FALSE(logic()->hailRunning || logic()->rainRunning);
      }
    }
    Enemy* struck = nullptr;
    for (int i = 0; i < 60 * 30 && !struck; ++i) {
      player.answerBoxes(20);
      fx->step(1, kFrame);
      for (Enemy* e : *logic()->enemyArray) {
        if (e->isDead || !e->body || !GameLayer::inMapRect(battlesim::centreOf(e->body))) continue;
        fx->step(40, kFrame);  // on level 1 the strike lesson's bubble grows in
        fx->tap(battlesim::centreOf(e->body));
        struck = e;
        break;
      }
    }
    ASSERT_NE(struck, nullptr) << "a monster came";
    EXPECT_TRUE(struck->isTapped) << "the tap strikes";
  }
};

TEST_F(TutorialExitsRunTest, LevelTwoLeftDuringTheRainLessonThenPlayedAgain) {
  struct Case {
    int step;
    Way way;
  };
  const Case cases[] = {{12, kLeave},           {12, kProcessEnd}, {13, kLossRetry},
                        {13, kLossLevelSelect}, {14, kRestart},    {15, kLeave}};
  // The application starts on level 1; each case plays level 2 with its
  // rain lesson still to come. The player has passed level 1, and its
  // record is stored: a new process opens the rain of fire (and the hail)
  // as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("step ") + std::to_string(c.step) + ", " + kWayNames[c.way]);
    Global* global = Global::instance();
    global->passInfos[1].unlocked = 1;
    ASSERT_TRUE(FileUtil::instance()->savePassInfo(FileUtil::kPassFile, global->passInfos, kPassCount));
    game->newGuide[0] = false;
    store().setBool("newGuide0", false);
    if (!current<GameScene>() || game->level != 2) {
      quvora::qvScene* battle = quvora::openBattleStraight(0, 2);
      ASSERT_NE(battle, nullptr);
      game->relpaceScene(game->currentScene, battle);
      fx->step(2, kFrame);
    }
    playToStep(c.step);
    if (HasFatalFailure()) return;
    leaveBy(c.way);
    if (HasFatalFailure()) return;
    nextPlay(c.way == kProcessEnd ? firstLevel : 2);
    if (HasFatalFailure()) return;
    expectTapsStrikeAndLocksHold(game->level, true);
    if (HasFatalFailure()) return;
  }
}

TEST_F(TutorialExitsRunTest, LevelOneLeftDuringTheHailLessonThenPlayedAgain) { leaveTheHailLessonAndPlayAgain(kLeave); }

// The same lesson ended by the process: level 1 is still to be passed and
// the lesson was not done, so the stored state the new process reads keeps
// both spells locked.
TEST_F(TutorialExitsRunTest, LevelOneLeftDuringTheHailLessonByTheProcessEndingThenPlayedAgain) {
  leaveTheHailLessonAndPlayAgain(kProcessEnd);
}

}  // namespace
