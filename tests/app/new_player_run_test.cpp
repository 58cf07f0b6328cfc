// A new player's first run, through the real application on a headless
// engine: launch, the sign-in claim, the main menu, the first story start
// straight into level 1's battle through the loading screen, the pause dialog
// and leave to the level grid, back through the season picker to the main
// menu, then story, picker, grid and the weapon choice into a second battle.
// Each step checks the screen and what is saved; each screen is written to
// the build folder as new_player_<step>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/BattleLink.h"
#include "app/GameApplication.h"
#include "app/entry.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "frontend/LoadScene.h"
#include "frontend/LogoScene.h"
#include "selection/ModelScene.h"
#include "selection/SelectWeapon.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "tests/app/app_run_fixture.h"
#include "tests/battle_scene/pause_dialog_places.h"
#include "tests/support/scene_queries.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::FileUtil;
using quvora::Game;
using quvora::game;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::Global;
using quvora::LoadScene;
using quvora::LogoScene;
using quvora::ModelScene;
using quvora::SelectWeapon;
using quvora::SigninLayer;
using quvora::SigninScene;
using quvora::StroyLayer;
using quvora::TipLayerProp;
using quvora::Tollgate;
using quvora::TollScene;

namespace {

using engine::Vec2;

class NewPlayerRunTest : public qvtest::AppRunFixture {
 protected:
  NewPlayerRunTest() { shotPrefix = "new_player_"; }

  // The back button of a screen's top menu: the item standing at x 20.
  static engine::Node* backIn(engine::Node* menu) {
    if (!menu) return nullptr;
    for (const auto& c : menu->getChildren())
      if (c->getPositionX() == 20) return c.get();
    return nullptr;
  }
  // The battle's roadblock tip after the countdown: its OK, once its button
  // is on.
  void answerRoadblockTip() {
    std::vector<TipLayerProp*> tips = qvtest::all<TipLayerProp>(fx->scene());
    ASSERT_EQ(tips.size(), 1u) << "the first battle shows the roadblock tip";
    std::vector<engine::Menu*> menus = qvtest::all<engine::Menu>(tips[0]);
    ASSERT_FALSE(menus.empty());
    fx->step(30, kFrame);
    tapOn(menus.front()->childWithTag(0), 30);
    EXPECT_TRUE(qvtest::all<TipLayerProp>(fx->scene()).empty()) << "OK takes the tip away";
  }
};

TEST_F(NewPlayerRunTest, LaunchToTheFirstBattleAndBackThenASecondBattle) {
  // 1. The logo, which hands over to the first day's sign-in at once.
  ASSERT_NE(game, nullptr);
  EXPECT_NE(current<LogoScene>(), nullptr);
  fx->step(2, kFrame);
  ASSERT_NE(current<SigninScene>(), nullptr) << (game->currentScene ? typeid(*game->currentScene).name() : "none");
  EXPECT_TRUE(store().getBool("firstSignin", false)) << "the first launch stores its sign-in day";
  EXPECT_TRUE(store().hasKey("YEAR") && store().hasKey("MONTH") && store().hasKey("DAY"));
  EXPECT_EQ(Game::iCurrentDay, 1);
  fx->step(30, kFrame);
  {
    std::vector<SigninLayer*> shown = qvtest::all<SigninLayer>(game->currentScene);
    ASSERT_EQ(shown.size(), 1u);
    shot("02_signin", {{"the title", qvtest::childAt(shown[0], 1), {400, 400}, {0.5f, 0.5f}},
                       {"the claim button",
                        shown[0]->childWithTag(SigninLayer::kTagMenu)->childWithTag(SigninLayer::kTagClaim),
                        {400, 45},
                        {0.5f, 0.5f}}});
  }

  // 2. The claim: 100 gold, saved, then the main menu.
  std::vector<SigninLayer*> pages = qvtest::all<SigninLayer>(game->currentScene);
  ASSERT_EQ(pages.size(), 1u);
  const int goldBefore = game->gold;
  tapOn(pages[0]->childWithTag(SigninLayer::kTagMenu)->childWithTag(SigninLayer::kTagClaim), 30);
  EXPECT_EQ(game->gold, goldBefore + 100);
  EXPECT_EQ(store().getInt("gold", -1), game->gold);
  shot("03_signin_claimed");
  ASSERT_GE(stepUntil<EntryScene>(400), 0);
  fx->step(30, kFrame);

  // 3. The main menu, first visit: story only; the first launch's gifts.
  shot("04_main_menu_first");
  EXPECT_EQ(game->gold, 200) << "100 claimed and the first launch's 100";
  EXPECT_EQ(store().getInt("gold", -1), 200);
  const int props[8] = {3, 3, 3, 3, 3, 3, 3, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(game->propCount[i], props[i]) << "prop " << i;
  EXPECT_EQ(store().getInt("gameFirst", 0), 1);
  EXPECT_FALSE(store().getBool("firstEntryScene", true));
  ASSERT_NE(mainMenuItem(EntryLayer::kTagStory), nullptr);
  EXPECT_EQ(mainMenuItem(EntryLayer::kTagEndless), nullptr) << "no endless on the first visit";

  // 4-5. Story, the very first time: level 1 through the loading screen.
  tapOn(mainMenuItem(EntryLayer::kTagStory));
  EXPECT_EQ(store().getInt("isfirstplay", 1), 0);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->gameMode, 0);
  ASSERT_NE(current<LoadScene>(), nullptr);
  fx->step(10, kFrame);
  shot("05_loading");
  ASSERT_GE(stepUntil<GameScene>(900), 0);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->screenId, 1);
  EXPECT_EQ(game->inBattle, 1);
  ASSERT_NE(game->gameLayer, nullptr);
  ASSERT_NE(game->gameLayer->gameLogic, nullptr);
  fx->step(60, kFrame);
  shot("06_battle_countdown");

  // 6-7. Past the countdown; the roadblock tip when the battle has it.
  fx->step(300, kFrame);
  shot("07_battle_after_countdown");
  EXPECT_FALSE(store().getBool("unlockprop0", true)) << "the tip is shown once";
  answerRoadblockTip();
  EXPECT_FALSE(game->gameLayer->gameLogic->countdownRunning);
  EXPECT_FALSE(game->gameLayer->gameLogic->isStopped) << "the battle goes on after the tip";

  // 9. The pause dialog, as the background opens it over a running battle.
  fx->background();
  fx->foreground();
  fx->step(60, kFrame);
  ASSERT_NE(game->gameMenu, nullptr) << "the pause dialog is open";
  EXPECT_EQ(game->battleStatus, 3);
  EXPECT_TRUE(game->gameLayer->gameLogic->isStopped);
  shot("08_pause_dialog", qvtest::pauseDialogPlaces(game->gameMenu));

  // 10. Leave: the level grid, level 1 opened and saved.
  engine::Node* dialogMenu = game->gameMenu->childWithTag(GameMenu::kTagMenu);
  ASSERT_NE(dialogMenu, nullptr);
  tapOn(dialogMenu->childWithTag(GameMenu::kLeave));
  ASSERT_GE(stepUntil<TollScene>(120), 0);
  fx->step(30, kFrame);
  shot("09_level_grid");
  EXPECT_EQ(game->inBattle, 0);
  EXPECT_EQ(game->level, 1);
  ASSERT_NE(game->tollgate, nullptr);
  EXPECT_EQ(Global::instance()->passInfos[0].opened, 1);
  EXPECT_EQ(Global::instance()->passInfos[1].unlocked, 0) << "level 2 is still locked";
  EXPECT_TRUE(savedFile(FileUtil::kPassFile));

  // 11. The locked level 2: nothing opens.
  tapOn(game->tollgate->cells->at(1), 10);
  EXPECT_EQ(game->selectWeapon, nullptr);
  EXPECT_NE(current<TollScene>(), nullptr);
  fx->step(130, kFrame);

  // 12. Back: the season picker.
  tapOn(backIn(game->tollgate->childWithTag(Tollgate::kTagMenu)));
  ASSERT_GE(stepUntil<ModelScene>(60), 0);
  fx->step(30, kFrame);
  shot("10_season_picker");
  EXPECT_EQ(game->level, 0);
  EXPECT_EQ(game->seasonPage, 0);
  EXPECT_FALSE(store().hasKey("seaon_pass"));

  // 13. Back: the main menu, second visit, with story and endless.
  ASSERT_NE(game->stroyLayer, nullptr);
  tapOn(backIn(game->stroyLayer->childWithTag(StroyLayer::kTagTopMenu)));
  ASSERT_GE(stepUntil<EntryScene>(60), 0);
  fx->step(30, kFrame);
  // Story on the right and endless on the left, over the bottom edge.
  shot("11_main_menu_second", {{"story", mainMenuItem(EntryLayer::kTagStory), {641, 52}, {0.5f, 0.5f}},
                               {"endless", mainMenuItem(EntryLayer::kTagEndless), {159, 52}, {0.5f, 0.5f}}});
  ASSERT_NE(mainMenuItem(EntryLayer::kTagStory), nullptr);
  ASSERT_NE(mainMenuItem(EntryLayer::kTagEndless), nullptr);
  EXPECT_EQ(mainMenuItem(EntryLayer::kTagStory)->getPosition(), Vec2(641, 52));
  EXPECT_EQ(mainMenuItem(EntryLayer::kTagEndless)->getPosition(), Vec2(159, 52));
  EXPECT_EQ(game->gold, 200);

  // 14-15. Story again: the picker, then spring's grid.
  tapOn(mainMenuItem(EntryLayer::kTagStory));
  ASSERT_GE(stepUntil<ModelScene>(60), 0);
  EXPECT_EQ(game->level, 0);
  ASSERT_NE(game->stroyLayer, nullptr);
  tapOn(game->stroyLayer->scrollLayer->childWithTag(StroyLayer::kTagCardMenu)->childWithTag(0));
  ASSERT_GE(stepUntil<TollScene>(60), 0);
  EXPECT_EQ(game->level, 1);
  ASSERT_NE(game->tollgate, nullptr);

  // 16. Level 1: the weapon choice over the grid.
  tapOn(game->tollgate->cells->at(0), 30);
  ASSERT_NE(game->selectWeapon, nullptr);
  shot("12_weapon_choice");
  engine::Node* choiceMenu = game->selectWeapon->childWithTag(SelectWeapon::kTagMenu);
  ASSERT_NE(choiceMenu, nullptr);

  // 17. Back is ignored on the first visit; start goes to the battle.
  tapOn(choiceMenu->childWithTag(SelectWeapon::kBack), 10);
  EXPECT_NE(game->selectWeapon, nullptr) << "the first visit's back does nothing";
  EXPECT_NE(current<TollScene>(), nullptr);
  tapOn(choiceMenu->childWithTag(SelectWeapon::kStart));
  EXPECT_FALSE(store().getBool("firstEntryWeapon", true));
  ASSERT_GE(stepUntil<GameScene>(900), 0);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->gameMode, 0);
  EXPECT_EQ(game->inBattle, 1);
  fx->step(400, kFrame);
  EXPECT_TRUE(qvtest::all<TipLayerProp>(fx->scene()).empty()) << "no roadblock tip the second time";
  shot("13_second_battle");
}

}  // namespace
