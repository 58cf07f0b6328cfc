// Level 1 won and on to level 2 through the real application: the first
// battle played (its lessons answered as they come, a monster struck every
// third of a second), the win overlay's stars and saves, its next-level
// button, the prop and weapon unlock boxes, the level grid with level 2's
// lock breaking, the weapon choice and level 2's battle. Screenshots of each
// screen go to the build folder as win_next_<step>.png.
#include <gtest/gtest.h>

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/menu/menu.h"
#include "frontend/LoadScene.h"
#include "selection/SelectWeapon.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/app/app_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLogic;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::SelectWeapon;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;
using quvora::TollScene;

namespace {

class WinNextLevelRunTest : public qvtest::AppRunFixture {
 protected:
  // The OK of the one message box of type T up, once its button is on.
  template <class T>
  void answerBox(const char* what) {
    std::vector<T*> boxes = qvtest::all<T>(fx->scene());
    ASSERT_EQ(boxes.size(), 1u) << what;
    fx->step(40, kFrame);
    std::vector<engine::Menu*> menus = qvtest::all<engine::Menu>(boxes[0]);
    ASSERT_FALSE(menus.empty()) << what;
    tapOn(menus.front()->childWithTag(0), 30);
    EXPECT_TRUE(qvtest::all<T>(fx->scene()).empty()) << what << ": OK takes it away";
  }
};

TEST_F(WinNextLevelRunTest, LevelOneWonThenNextLevelIntoLevelTwo) {
  launchToMainMenu();
  ASSERT_NE(current<EntryScene>(), nullptr) << currentName();
  const int starNumBefore = store().getInt("starNum", 0);

  GameLogic* logic = nullptr;
  openFirstStoryBattle(logic);
  if (HasFatalFailure()) return;
  fx->step(360, kFrame);
  answerBox<TipLayerProp>("the roadblock tip");
  fx->step(30, kFrame);
  shot("win_next_01_battle");

  // Played to its end: every lesson answered, a monster struck every 20
  // frames, boxes answered after half a second.
  battlesim::AutoPlayer player(*fx);
  int frames = 0;
  for (; frames < 60 * 60 * 8 && game->battleStatus == 0; ++frames) {
    player.answerLesson();
    player.answerBoxes(30);
    if (frames % 20 == 0) player.strikeFirstMonster();
    fx->step(1, kFrame);
    if (frames == 60 * 40) shot("win_next_01b_battle_played");
  }
  ASSERT_EQ(game->battleStatus, 1) << "the battle is won (" << frames << " frames)";
  EXPECT_GT(game->waveNumber, 5) << "after the boss wave";
  ASSERT_NE(game->resultLayer, nullptr) << "the win overlay comes";
  const int stars = Global::instance()->passInfos[0].stars;
  EXPECT_EQ(stars, logic->vegetablesLeft / 2) << "a star per two vegetables kept (a first win)";
  EXPECT_GE(stars, 1);
  EXPECT_EQ(Global::instance()->passInfos[1].unlocked, 1) << "level 2 is unlocked";
  EXPECT_TRUE(savedFile(FileUtil::kPassFile));
  EXPECT_EQ(store().getInt("star0", 0), stars) << "the level's best";
  EXPECT_EQ(store().getInt("starNum", 0), starNumBefore + stars) << "the total with the best";
  EXPECT_EQ(store().getInt("weaponId", 0), 1) << "level 1's win gives the second weapon";

  // The star reveal, then next (the only button on level 1).
  auto* overlay = dynamic_cast<GameSOfFScene*>(game->resultLayer);
  ASSERT_NE(overlay, nullptr);
  for (int i = 0; i < 600 && !overlay->starsDone; ++i) fx->step(1, kFrame);
  ASSERT_TRUE(overlay->starsDone);
  fx->step(60, kFrame);
  EXPECT_EQ(overlay->starsShown, stars);
  EXPECT_NE(overlay->childWithTag(GameSOfFScene::kTagGuideHand), nullptr) << "level 1's hand on next";
  // Replay, level grid and next level in a row 145 points apart.
  {
    engine::Node* buttons = overlay->childWithTag(GameSOfFScene::kTagMenu);
    ASSERT_NE(buttons, nullptr);
    shot("win_next_02_win_overlay",
         {{"replay", buttons->childWithTag(GameSOfFScene::kReplay), {240, 85}, {0.5f, 0.5f}},
          {"the level grid", buttons->childWithTag(GameSOfFScene::kLevelSelect), {385, 85}, {0.5f, 0.5f}},
          {"next level", buttons->childWithTag(GameSOfFScene::kNextLevel), {530, 85}, {0.5f, 0.5f}}});
  }
  engine::Node* resultMenu = overlay->childWithTag(GameSOfFScene::kTagMenu);
  ASSERT_NE(resultMenu, nullptr);
  tapOn(resultMenu->childWithTag(GameSOfFScene::kReplay), 10);
  EXPECT_EQ(game->resultLayer, overlay) << "level 1's replay does nothing";
  EXPECT_NE(current<GameScene>(), nullptr);
  tapOn(resultMenu->childWithTag(GameSOfFScene::kNextLevel), 30);

  // The prop unlock, then the weapon unlock box.
  shot("win_next_03_prop_unlock");
  answerBox<TipLayerProp>("the prop unlock box");
  EXPECT_FALSE(game->unlockProp[1]);
  fx->step(10, kFrame);
  shot("win_next_04_weapon_unlock");
  EXPECT_TRUE(store().getBool("tollTip0", false));
  {
    std::vector<TipLayerSingle*> boxes = qvtest::all<TipLayerSingle>(fx->scene());
    ASSERT_EQ(boxes.size(), 1u) << "the weapon unlock box";
    fx->step(40, kFrame);
    std::vector<engine::Menu*> menus = qvtest::all<engine::Menu>(boxes[0]);
    ASSERT_FALSE(menus.empty());
    tapOn(menus.front()->childWithTag(0), 2);
  }

  // The level grid of level 2, its lock breaking.
  ASSERT_GE(stepUntil<TollScene>(120), 0) << currentName();
  EXPECT_EQ(game->level, 2);
  EXPECT_EQ(game->inBattle, 0);
  EXPECT_EQ(game->weapon ? game->weapon->weaponId : -1, 1) << "the second weapon, equipped";
  fx->step(20, kFrame);
  shot("win_next_05_level_grid_lock_break");
  fx->step(100, kFrame);
  shot("win_next_06_level_grid");
  ASSERT_NE(game->tollgate, nullptr);
  tapOn(game->tollgate->cells->at(1), 30);
  ASSERT_NE(game->selectWeapon, nullptr) << "level 2 opens the weapon choice";
  shot("win_next_07_weapon_choice");
  engine::Node* choiceMenu = game->selectWeapon->childWithTag(SelectWeapon::kTagMenu);
  ASSERT_NE(choiceMenu, nullptr);
  tapOn(choiceMenu->childWithTag(SelectWeapon::kStart));

  // Level 2's battle.
  ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
  EXPECT_EQ(game->level, 2);
  EXPECT_EQ(game->gameMode, 0);
  EXPECT_EQ(game->inBattle, 1);
  EXPECT_EQ(game->battleStatus, 0);
  fx->step(120, kFrame);
  shot("win_next_08_level_two");
  EXPECT_EQ(Global::instance()->passInfos[0].stars, stars);
  EXPECT_EQ(store().getInt("star0", 0), stars);
  EXPECT_EQ(store().getInt("starNum", 0), starNumBefore + stars);
}

}  // namespace
