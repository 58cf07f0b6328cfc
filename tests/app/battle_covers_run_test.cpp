// The screens that cover a running battle, through the real application on
// level 1: the pause dialog, a battle message box, the better-weapon offer,
// the mall from the HUD, the level-1 trial box and a tutorial lesson. Two at
// a time in every order, closed in both orders: while any is up the battle
// does not run and takes no more input than the covers leave on; once all
// have gone it runs and takes input again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameScene.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "selection/Mall.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/app/battle_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::game;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::Global;
using quvora::Mall;
using quvora::TipLayerSingle;
using quvora::Weapon;

namespace {

using engine::Vec2;

enum Cover { kPauseDialog, kMessageBox, kWeaponOffer, kHudMall, kTrialBox, kLesson, kCoverCount };
const char* const kCoverNames[] = {"pause dialog", "message box", "weapon offer", "HUD mall", "trial box", "lesson"};

class BattleCoversRunTest : public qvtest::BattleRunFixture {
 protected:
  // Level 1 past its countdown, its roadblock tip and the first lesson,
  // with its spawning held so that no other lesson comes in between.
  void startBattle() {
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    for (int i = 0; i < 600 && logic() && logic()->countdownRunning; ++i) fx->step(1, kFrame);
    ASSERT_NE(logic(), nullptr);
    ASSERT_FALSE(logic()->countdownRunning);
    battlesim::AutoPlayer player(*fx);
    for (int i = 0; i < 60 * 20 && Global::instance()->guideStep != 1; ++i) {
      player.answerBoxes(30);
      player.answerLesson();
      fx->step(1, kFrame);
    }
    ASSERT_EQ(Global::instance()->guideStep, 1) << "the strike lesson was answered";
    ASSERT_EQ(logic()->stopDepth, 0);
    logic()->spawnEnabled = false;
  }

  void open(Cover c) {
    GameLogic* l = logic();
    switch (c) {
      case kPauseDialog:
        ASSERT_TRUE(l->hudMenuTap(centreOf(l->menuButton)));
        dialog = game->gameMenu;
        ASSERT_NE(dialog, nullptr);
        break;
      case kMessageBox:
        messageBox = TipLayerSingle::showInBattle(11, "购买道具成功！");
        ASSERT_NE(messageBox, nullptr);
        break;
      case kWeaponOffer:
        store().setBool("tollTip4", true);
        if (!game->weapon) game->setWeapon(engine::makeAutoreleased<Weapon>());
        game->weapon->weaponId = 0;
        l->decide_weapon();
        offer = newest<TipLayerSingle>();
        ASSERT_NE(offer, nullptr);
        break;
      case kHudMall:
        ASSERT_TRUE(l->hudMallTap(centreOf(l->mallButton)));
        mall = newest<Mall>();
        ASSERT_NE(mall, nullptr);
        break;
      case kTrialBox:
        l->showTrialBox();
        ASSERT_NE(l->childWithTag(GameLogic::kTagTrialBox), nullptr);
        break;
      case kLesson:
        l->guideWaveEndStep();  // the end of wave 1's bubble
        ASSERT_EQ(Global::instance()->guideStep, 4);
        break;
      default:
        break;
    }
    fx->step(2, kFrame);
  }

  // Each cover's own way out. A lesson's tap on its bubble goes through the
  // touch gate the battle layer asks first.
  void close(Cover c) {
    GameLogic* l = logic();
    switch (c) {
      case kPauseDialog: {
        engine::MenuItem* resume = item(dialog, GameMenu::kResume);
        ASSERT_NE(resume, nullptr);
        dialog->menuCallback(resume);
        break;
      }
      case kMessageBox:
        messageBox->menuCallback(item(messageBox, TipLayerSingle::kOk));
        break;
      case kWeaponOffer:
        offer->menuCallback(item(offer, TipLayerSingle::kBack));
        break;
      case kHudMall:
        mall->menuCallback(item(mall, Mall::kTagBack));
        break;
      case kTrialBox: {
        engine::Node* box = l->childWithTag(GameLogic::kTagTrialBox);
        ASSERT_NE(box, nullptr);
        l->trialMenuCallback(item(box, 1));
        break;
      }
      case kLesson: {
        engine::Node* bubble = l->childWithTag(GameLogic::kTagGuideBubble);
        ASSERT_NE(bubble, nullptr);
        const engine::Rect box = bubble->boundingBox();
        l->guideTouch(box.origin + Vec2(box.size.width / 2, box.size.height / 2));
        ASSERT_EQ(Global::instance()->guideStep, 5);
        break;
      }
      default:
        break;
    }
    fx->step(30, kFrame);  // the boxes slide out
  }

  // The battle held, and its input no more than the covers up leave on: the
  // lesson keeps the layer's touch for its taps and has the prop bar off.
  void expectHeld(const std::vector<Cover>& up, const std::string& when) {
    SCOPED_TRACE(when);
    GameLogic* l = logic();
    bool onlyLessons = true;
    for (Cover c : up) onlyLessons = onlyLessons && c == kLesson;
    l->rageGauge = 0;  // the gauge grows while the battle runs, up to its cap
    fx->step(10, kFrame);
    EXPECT_FLOAT_EQ(l->rageGauge, 0) << "the battle does not run";
    EXPECT_EQ(game->gameLayer->isTouchEnabled(), onlyLessons);
    EXPECT_FALSE(propBar()->isTouchEnabled());
    EXPECT_EQ(l->stopDepth, static_cast<int>(up.size()));
  }

  void expectRunning(const std::string& when) {
    SCOPED_TRACE(when);
    GameLogic* l = logic();
    EXPECT_EQ(l->stopDepth, 0);
    EXPECT_FALSE(l->isStopped);
    l->rageGauge = 0;
    fx->step(10, kFrame);
    EXPECT_GT(l->rageGauge, 0) << "the battle runs";
    EXPECT_TRUE(game->gameLayer->isTouchEnabled());
    EXPECT_TRUE(propBar()->isTouchEnabled());
  }

  GameMenu* dialog = nullptr;
  TipLayerSingle* messageBox = nullptr;
  TipLayerSingle* offer = nullptr;
  Mall* mall = nullptr;
};

TEST_F(BattleCoversRunTest, EveryPairOfCoversInBothClosingOrders) {
  startBattle();
  if (HasFatalFailure()) return;
  for (int a = 0; a < kCoverCount; ++a) {
    for (int b = 0; b < kCoverCount; ++b) {
      if (a == b) continue;
      for (bool newerFirst : {true, false}) {
        const Cover first = static_cast<Cover>(a), second = static_cast<Cover>(b);
        const std::string name = std::string(kCoverNames[a]) + " then " + kCoverNames[b] +
                                 (newerFirst ? ", the newer closed first" : ", the older closed first");
        SCOPED_TRACE(name);
        open(first);
        if (HasFatalFailure()) return;
        expectHeld({first}, "one up");
        open(second);
        if (HasFatalFailure()) return;
        expectHeld({first, second}, "both up");
        close(newerFirst ? second : first);
        if (HasFatalFailure()) return;
        expectHeld({newerFirst ? first : second}, "one left");
        close(newerFirst ? first : second);
        if (HasFatalFailure()) return;
        expectRunning("all closed");
      }
    }
  }
}

// The pause dialog opened by the background over a lesson that keeps the
// layer's touch for its taps: its resume gives back only what the lesson
// leaves on, so a press on the prop bar does nothing until the lesson ends.
TEST_F(BattleCoversRunTest, ThePauseDialogsResumeLeavesALessonsInputAsItWas) {
  startBattle();
  if (HasFatalFailure()) return;
  open(kLesson);
  quvora::app::onPause();
  quvora::app::onResume();
  fx->step(40, kFrame);
  dialog = game->gameMenu;
  ASSERT_NE(dialog, nullptr) << "the background opens the pause dialog over the lesson";
  expectHeld({kLesson, kPauseDialog}, "dialog over the lesson");
  close(kPauseDialog);
  expectHeld({kLesson}, "the lesson still up");
  game->propCount[0] = 1;
  ASSERT_FALSE(battlesim::press(dynamic_cast<engine::Menu*>(propBar()), 0)) << "the bar takes no press";
  EXPECT_EQ(logic()->selectedProp, -1);
  close(kLesson);
  expectRunning("lesson over");
}

// The background during the start countdown opens the pause dialog; the
// countdown waits under it and runs on from where it stood after resume.
TEST_F(BattleCoversRunTest, TheStartCountdownWaitsUnderThePauseDialog) {
  ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
  fx->step(90, kFrame);
  GameLogic* l = logic();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(l->countdownRunning);
  const int step = l->countdownStep;
  quvora::app::onPause();
  quvora::app::onResume();
  fx->step(40, kFrame);
  dialog = game->gameMenu;
  ASSERT_NE(dialog, nullptr) << "the background opens the pause dialog";
  fx->step(60 * 6, kFrame);
  EXPECT_TRUE(l->countdownRunning) << "six seconds under the dialog";
  EXPECT_EQ(l->countdownStep, step);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  close(kPauseDialog);
  int frames = 0;
  while (l->countdownRunning && frames < 60 * 6) {
    fx->step(1, kFrame);
    ++frames;
  }
  EXPECT_FALSE(l->countdownRunning);
  EXPECT_GT(frames, 60) << "the rest of the countdown still to run";
}

}  // namespace
