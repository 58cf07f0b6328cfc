// An endless run through the real application to the end of round 5, the
// first boss round, with a striker tapping the first live monster; its score
// saved, the HUD pause button and leave back to the main menu, then a second
// boot on the same data folder whose score chart shows that score.
// Screenshots go to the build folder as endless_chart_<step>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameScene.h"
#include "engine/text/bitmap_label.h"
#include "extras/Chart.h"
#include "frontend/LoadScene.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/app/app_run_fixture.h"
#include "tests/battle_scene/pause_dialog_places.h"

using quvora::Chart;
using quvora::Enemy;
using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::Global;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;

namespace {

class EndlessChartRunTest : public qvtest::AppRunFixture {
 protected:
  // A tap on the first live monster's body; false when none is on the map.
  bool strike(GameLogic* logic) {
    if (!logic->enemyArray) return false;
    for (Enemy* enemy : *logic->enemyArray) {
      if (enemy->isDead || !enemy->body || !enemy->body->getParent()) continue;
      const engine::Vec2 at = centreOf(enemy->body);
      if (at.x < 100 || at.x > 700 || at.y < 0 || at.y > 420) continue;
      fx->tap(at);
      return true;
    }
    return false;
  }
  // The OK of a message box that has stood for a while.
  void answerBoxes() {
    std::vector<engine::Menu*> menus;
    for (TipLayerSingle* box : qvtest::all<TipLayerSingle>(fx->scene()))
      for (engine::Menu* m : qvtest::all<engine::Menu>(box)) menus.push_back(m);
    for (TipLayerProp* box : qvtest::all<TipLayerProp>(fx->scene()))
      for (engine::Menu* m : qvtest::all<engine::Menu>(box)) menus.push_back(m);
    if (menus.empty() || !menus.front()) {
      boxFrames_ = 0;
      return;
    }
    if (++boxFrames_ < 40) return;
    boxFrames_ = 0;
    if (engine::Node* ok = menus.front()->childWithTag(0)) fx->tap(centreOf(ok));
  }
  int boxFrames_ = 0;
};

TEST_F(EndlessChartRunTest, RoundFiveEndsAndItsScoreIsInTheChartAfterARelaunch) {
  launchToMainMenu();
  // The second visit to the main menu has endless: a second boot.
  relaunch();
  ASSERT_GE(stepUntil<EntryScene>(600), 0) << currentName();
  fx->step(30, kFrame);
  ASSERT_NE(mainMenuItem(EntryLayer::kTagEndless), nullptr) << "endless on the second visit";

  // A player who has bought weapon 2: the first weapon cannot hold
  // round 3 with a tap every 12 frames.
  ASSERT_NE(game->weapon, nullptr);
  ASSERT_NE(Global::instance()->weaponInfos, nullptr);
  Global::instance()->weaponInfos[2].owned = 1;
  game->weapon->weaponId = 2;
  tapOn(mainMenuItem(EntryLayer::kTagEndless));
  EXPECT_EQ(game->gameMode, 1);
  EXPECT_EQ(game->level, 1);
  ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
  GameLogic* logic = game->gameLayer ? game->gameLayer->gameLogic : nullptr;
  ASSERT_NE(logic, nullptr);
  fx->step(60, kFrame);
  shot("endless_chart_01_round_one");

  // Rounds 1 to 5 with the striker, until round 6 begins.
  bool bossSeen = false;
  int frames = 0;
  const int kMaxFrames = 60 * 60 * 12;
  for (; frames < kMaxFrames && game->level <= 5 && game->battleStatus == 0; ++frames) {
    if (frames % 12 == 0) strike(logic);
    answerBoxes();
    fx->step(1, kFrame);
    if (game->level == 5 && !bossSeen)
      for (Enemy* enemy : *logic->enemyArray)
        if (enemy->isBoss && !enemy->isDead && enemy->body) {
          bossSeen = true;
          shot("endless_chart_02_round_five_boss");
        }
  }
  std::printf("[ run      ] endless rounds 1-5: %d frames, score %d, round %d, vegetables %d\n", frames, game->score,
              game->level, logic->vegetablesLeft);
  ASSERT_EQ(game->battleStatus, 0) << "no loss on the way";
  ASSERT_EQ(game->level, 6) << "round 5 is over";
  EXPECT_TRUE(bossSeen) << "round 5 has its boss";
  const int score = game->score;
  EXPECT_GT(score, 0);
  EXPECT_TRUE(savedFile(FileUtil::kScoreFile));
  EXPECT_EQ(Global::instance()->scoreInfos[0].score, score) << "the best of the chart";
  fx->step(30, kFrame);
  shot("endless_chart_03_round_six");

  // The HUD's pause button, then leave: the main menu.
  ASSERT_NE(logic->menuButton, nullptr);
  for (int i = 0; i < 300 && !game->gameMenu; ++i) {
    if (i % 30 == 0) fx->tap(centreOf(logic->menuButton));
    answerBoxes();
    fx->step(1, kFrame);
  }
  ASSERT_NE(game->gameMenu, nullptr) << "the HUD button opens the pause dialog";
  fx->step(60, kFrame);
  shot("endless_chart_04_pause", qvtest::pauseDialogPlaces(game->gameMenu));
  engine::Node* dialogMenu = game->gameMenu->childWithTag(GameMenu::kTagMenu);
  ASSERT_NE(dialogMenu, nullptr);
  tapOn(dialogMenu->childWithTag(GameMenu::kLeave));
  ASSERT_GE(stepUntil<EntryScene>(120), 0) << currentName();
  EXPECT_EQ(game->inBattle, 0);

  // A second boot; the chart from the main menu's drop-down.
  relaunch();
  ASSERT_GE(stepUntil<EntryScene>(600), 0) << currentName();
  fx->step(30, kFrame);
  ASSERT_NE(game->entryLayer, nullptr);
  engine::Node* toggle = game->entryLayer->childWithTag(EntryLayer::kTagToggle);
  ASSERT_NE(toggle, nullptr);
  tapOn(toggle->childWithTag(EntryLayer::kTagNodeMenu)->childWithTag(EntryLayer::kTagDropDown), 90);
  engine::Node* column = game->entryLayer->childWithTag(EntryLayer::kTagColumn);
  ASSERT_NE(column, nullptr);
  tapOn(column->childWithTag(EntryLayer::kTagNodeMenu)->childWithTag(EntryLayer::kTagChart), 60);
  std::vector<Chart*> charts = qvtest::all<Chart>(fx->scene());
  ASSERT_EQ(charts.size(), 1u) << "the chart is open";
  // The chart hangs from the top edge, its back button in its top right.
  shot("endless_chart_05_chart", {{"the chart", qvtest::childAt(charts[0], 0), {96, 480}, {0, 1}},
                                  {"the back button",
                                   charts[0]->childWithTag(Chart::kTagMenu)->childWithTag(Chart::kTagBack),
                                   {657, 480 - 21},
                                   {0, 1}}});
  std::vector<std::string> texts;
  for (engine::BitmapLabel* label : qvtest::all<engine::BitmapLabel>(charts[0])) texts.push_back(label->getString());
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(score)), texts.end())
      << "the run's score " << score << " is a row of the chart";
}

}  // namespace
