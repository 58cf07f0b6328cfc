// The mall opened from the screens of the real application outside a battle,
// from a fresh data folder: over the main menu's drop-down, the season picker
// and the level grid, its back button gives the screen under it every control
// back (drag, arrows, cards, cells, buttons), through the hosts the screens
// register themselves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "tests/app/app_run_fixture.h"
#include "tests/support/scene_queries.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::game;
using quvora::Mall;
using quvora::ModelScene;
using quvora::StroyLayer;
using quvora::Tollgate;
using quvora::TollScene;

namespace {

using engine::Vec2;

class MallOpenersRunTest : public qvtest::AppRunFixture {
 protected:
  // The item of a screen's top menu standing at x: 20 back, 90 the mall.
  static engine::Node* itemAt(engine::Node* menu, float x) {
    if (!menu) return nullptr;
    for (const auto& c : menu->getChildren())
      if (c->getPositionX() == x) return c.get();
    return nullptr;
  }
  static Mall* mallOn(engine::Node* screen) {
    std::vector<Mall*> malls = qvtest::all<Mall>(screen);
    return malls.size() == 1 ? malls[0] : nullptr;
  }
  // The mall's own back button.
  void closeMall(engine::Node* screen) {
    Mall* mall = mallOn(screen);
    ASSERT_NE(mall, nullptr);
    engine::Node* menu = mall->childWithTag(Mall::kTagMenu);
    ASSERT_NE(menu, nullptr);
    fx->log().clear();
    tapOn(menu->childWithTag(Mall::kTagBack), 10);
    EXPECT_EQ(mallOn(screen), nullptr);
    EXPECT_FALSE(fx->log().contains("takes control back")) << "the screen under the mall is its host";
  }
  // A finger dragged across the middle of the window by dx, then a second
  // for the pages to settle.
  void drag(float dx) {
    const Vec2 from(400, 230);
    fx->touchDown(0, from);
    fx->step(1, kFrame);
    for (int i = 1; i <= 6; ++i) {
      fx->touchMove(0, from + Vec2(dx * i / 6, 0));
      fx->step(1, kFrame);
    }
    fx->touchUp(0, from + Vec2(dx, 0));
    fx->step(60, kFrame);
  }
  // A button of the main menu's drop-down column (or its toggle).
  void tapDropDown(int child, int tag, int frames) {
    engine::Node* node = game->entryLayer->childWithTag(child);
    ASSERT_NE(node, nullptr);
    engine::Node* menu = node->childWithTag(EntryLayer::kTagNodeMenu);
    ASSERT_NE(menu, nullptr);
    tapOn(menu->childWithTag(tag), frames);
  }
  // To the season picker from the main menu.
  void openPicker() {
    tapOn(mainMenuItem(EntryLayer::kTagStory));
    ASSERT_GE(stepUntil<ModelScene>(60), 0) << currentName();
    ASSERT_NE(game->stroyLayer, nullptr);
    fx->step(10, kFrame);
  }
  // The mall from a screen's mall button; the screen's code is left in
  // Game::screenId.
  void openMall(engine::Node* screen, engine::Node* menu, int code) {
    tapOn(itemAt(menu, 90), 10);
    ASSERT_NE(mallOn(screen), nullptr);
    EXPECT_EQ(game->screenId, code);
  }
};

TEST_F(MallOpenersRunTest, MainMenuPickerAndGridAnswerAgainAfterTheMall) {
  ASSERT_NO_FATAL_FAILURE(launchToMainMenu());
  // A player past the very first story start, which goes straight to level 1.
  store().setInt("isfirstplay", 0);

  // Main menu -> drop-down -> mall -> back: the column closes again.
  EntryLayer* mainMenu = game->entryLayer;
  ASSERT_NO_FATAL_FAILURE(tapDropDown(EntryLayer::kTagToggle, EntryLayer::kTagDropDown, 90));
  ASSERT_EQ(mainMenu->dropDownState(), EntryLayer::DropDown::Open);
  ASSERT_NO_FATAL_FAILURE(tapDropDown(EntryLayer::kTagColumn, EntryLayer::kTagMall, 10));
  ASSERT_NE(mallOn(mainMenu), nullptr);
  EXPECT_EQ(game->screenId, EntryLayer::kHostCode);
  ASSERT_NO_FATAL_FAILURE(closeMall(mainMenu));
  ASSERT_NO_FATAL_FAILURE(tapDropDown(EntryLayer::kTagColumn, EntryLayer::kTagClose, 90));
  EXPECT_EQ(mainMenu->dropDownState(), EntryLayer::DropDown::Closed);

  // Main menu -> season picker -> mall -> back.
  ASSERT_NO_FATAL_FAILURE(openPicker());
  StroyLayer* picker = game->stroyLayer;
  engine::Node* top = picker->childWithTag(StroyLayer::kTagTopMenu);
  ASSERT_NO_FATAL_FAILURE(openMall(picker, top, StroyLayer::kMallCode));
  ASSERT_NO_FATAL_FAILURE(closeMall(picker));

  // The picker drags, pages by its arrow and goes back.
  drag(-500);
  EXPECT_EQ(picker->scrollLayer->getPositionX(), -800);
  EXPECT_EQ(game->seasonPage, 1);
  tapOn(picker->rightArrow, 30);
  EXPECT_EQ(game->seasonPage, 2);
  tapOn(itemAt(top, 20));
  ASSERT_GE(stepUntil<EntryScene>(60), 0) << currentName();

  // Main menu -> season picker -> spring's level grid -> mall -> back.
  ASSERT_NO_FATAL_FAILURE(openPicker());
  tapOn(game->stroyLayer->scrollLayer->childWithTag(StroyLayer::kTagCardMenu)->childWithTag(0));
  ASSERT_GE(stepUntil<TollScene>(60), 0) << currentName();
  Tollgate* grid = game->tollgate;
  ASSERT_NE(grid, nullptr);
  fx->step(10, kFrame);
  engine::Node* gridMenu = grid->childWithTag(Tollgate::kTagMenu);
  ASSERT_NO_FATAL_FAILURE(openMall(grid, gridMenu, Tollgate::kMallCode));
  ASSERT_NO_FATAL_FAILURE(closeMall(grid));

  // The grid's cells answer (locked level 2: its message) and it goes back.
  tapOn(grid->cells->at(1), 5);
  EXPECT_TRUE(grid->tipShowing) << "the locked level's message";
  tapOn(itemAt(gridMenu, 20));
  ASSERT_GE(stepUntil<ModelScene>(60), 0) << currentName();
}

}  // namespace
