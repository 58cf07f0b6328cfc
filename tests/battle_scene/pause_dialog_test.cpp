#include <gtest/gtest.h>

#include "frontend/EntryScene.h"
#include "selection/TollScene.h"
#include "state/Records.h"
#include "tests/battle_scene/overlay_fixture.h"
#include "tests/battle_scene/pause_dialog_places.h"

using quvora::EntryScene;
using quvora::game;
using quvora::GameLayer;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::TipLayerSingle;
using quvora::TollScene;

namespace {

using engine::RefPtr;
using overlaytest::OverlayTest;

class PauseDialogTest : public OverlayTest {};

// The switch by Game::battleStatus: the right cover at z 6 over the dim
// layer (tag 100, z 2), the battle no longer active, the right sound; an
// unknown status leaves only the dim layer.
TEST_F(PauseDialogTest, SwitchSceneByStatus) {
  // A null sound means that no sound is checked for the row, not that silence is proved. The
  // battleResult column repeats the status for a win or a loss and is 0 otherwise.
  struct Case {
    int status;
    const char* sound;
    bool dialog, result;
    int battleResult;
  } const cases[] = {
      {3, nullptr, true, false, 0},
      {1, "playEffect tone/success.mp3", false, true, 1},
      {2, "playEffect tone/fail.mp3", false, true, 2},
      {0, nullptr, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    restart();
    startBattle();
    // The status has to be set before the switch, which chooses the cover by it.
    game->battleStatus = c.status;
    layer->switchScene();
    engine::Node* dim = layer->childWithTag(GameLayer::kTagDim);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getZOrder(), 2);
    EXPECT_FALSE(game->battleActive);
    EXPECT_EQ(game->battleResult, c.battleResult);
    if (c.sound) {
      EXPECT_TRUE(played(c.sound));
    }
    // Both pointers are cast to Node because the conditional needs one common type. The row with
    // status 0 also takes resultLayer here, and leaves through the branch below before the pointer
    // is used.
    engine::Node* cover =
        c.dialog ? static_cast<engine::Node*>(game->gameMenu) : static_cast<engine::Node*>(game->resultLayer);
    if (!c.dialog && !c.result) {
      EXPECT_EQ(game->gameMenu, nullptr);
      EXPECT_EQ(game->resultLayer, nullptr);
      fx->advance(1);  // nothing slides
      continue;
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getParent(), layer);
    EXPECT_EQ(cover->getZOrder(), 6);
    // No frame has run since the switch, so this is still the starting position; settle() then
    // lets the slide finish.
    EXPECT_EQ(cover->getPosition(), engine::Vec2(0, global->winSize.height)) << "starts above the window";
    settle();
    EXPECT_EQ(cover->getPosition(), engine::Vec2(0, 0));
  }
}

// Slide (0.2 s) and swing (0.6 s): the dialog's buttons are dead until both
// are over.
TEST_F(PauseDialogTest, ButtonsLiveOnlyAfterSlideAndSwing) {
  // The steps of openDialog() are written out here without its settle(), which would run past the
  // time in which the buttons are dead.
  startBattle();
  logic->stopBattle();
  game->battleStatus = 3;
  layer->switchScene();
  GameMenu* dialog = game->gameMenu;
  ASSERT_NE(dialog, nullptr);
  // Half a second lies inside the swing, which lasts from 0.2 s to 0.8 s. The later 0.4 s brings
  // the total to 0.9 s, past the end of both.
  fx->advance(0.5);
  EXPECT_FALSE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
  pressTag(dialog, GameMenu::kResume);
  EXPECT_EQ(game->gameMenu, dialog) << "a tap during the swing does nothing";
  fx->advance(0.4);
  EXPECT_TRUE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
}

// What was up when the pause came is what comes back with resume.
TEST_F(PauseDialogTest, ResumeRestoresTheStateBeforeThePause) {
  enum Under { kRunning, kInPlacePause, kCountdown, kMessageBox };
  // The two flags come back independently of each other: an in-place pause is stopped with touch
  // on, a countdown is not stopped but has touch off. A dialog that simply restarted the battle on
  // resume would fail three of the four rows.
  struct Case {
    const char* name;
    Under under;
    bool stopped, touch;  // after resume
  } const cases[] = {
      {"running battle", kRunning, false, true},
      {"in-place pause", kInPlacePause, true, true},
      {"start countdown", kCountdown, false, false},
      {"message box", kMessageBox, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    startBattle();
    RefPtr<TipLayerSingle> box;
    if (c.under == kInPlacePause) logic->isStopped = true;
    if (c.under == kCountdown) {
      logic->countdownRunning = true;
      logic->disEnableMenu();
      layer->setTouchEnabled(false);
    }
    if (c.under == kMessageBox) {
      box = TipLayerSingle::showInBattle(11, "bought");
      settle();
    }
    GameMenu* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(logic->isStopped);
    EXPECT_FALSE(layer->isTouchEnabled());

    pressTag(dialog, GameMenu::kResume);
    fx->step();
    EXPECT_EQ(game->gameMenu, nullptr) << "the dialog is gone";
    EXPECT_EQ(layer->childWithTag(GameLayer::kTagDim), nullptr);
    EXPECT_TRUE(game->battleActive);
    // Resume leaves the status at 3, so battleActive, not battleStatus, tells that the battle is
    // on again.
    EXPECT_EQ(game->battleStatus, 3);
    EXPECT_EQ(logic->isStopped, c.stopped);
    EXPECT_EQ(layer->isTouchEnabled(), c.touch);
    EXPECT_EQ(propBar->isTouchEnabled(), c.touch);

    if (c.under == kMessageBox) {
      // The message box stayed up under the dialog and still holds the battle; only its own OK
      // sets the battle going.
      press(button(box.get(), TipLayerSingle::kOk));
      fx->advance(0.2);
      EXPECT_FALSE(logic->isStopped) << "the box was the last cover";
      EXPECT_TRUE(layer->isTouchEnabled());
      EXPECT_TRUE(propBar->isTouchEnabled());
    }
  }
}

// Restart and leave replace the battle screen from inside the dialog's own
// callback; only another battle keeps the textures.
TEST_F(PauseDialogTest, RestartAndLeave) {
  // A level of -1 means the level is not checked. The battle starts on level 9, so an endless
  // restart shows as 1 and a story restart as 9.
  struct Case {
    const char* name;
    int tag, mode;
    bool battle, entry, grid;
    int keep, level;
  } const cases[] = {
      {"restart endless", GameMenu::kRestart, 1, true, false, false, 1, 1},
      {"restart story", GameMenu::kRestart, 0, true, false, false, 1, 9},
      // The screens left to decide the level themselves.
      {"leave endless", GameMenu::kLeave, 1, false, true, false, 0, -1},
      {"leave story", GameMenu::kLeave, 0, false, false, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Guide step, score and finished flags get values that differ from the reset ones (-1, 0 and
    // 1), so that a reset, or its absence, can be seen.
    global->guideStep = 3;
    game->gameMode = c.mode;
    startBattle(9);
    game->score = 70;
    for (int i = 0; i < 5; ++i) global->scoreInfos[i].finished = 0;
    pressTag(openDialog(), c.tag);
    EXPECT_EQ(battle->getChildrenCount(), 0u);
    EXPECT_EQ(battle->keepTextures, c.keep);
    EXPECT_EQ(shows<GameScene>(), c.battle);
    EXPECT_EQ(shows<EntryScene>(), c.entry);
    EXPECT_EQ(shows<TollScene>(), c.grid);
    if (c.level >= 0) {
      EXPECT_EQ(game->level, c.level);
    }
    if (c.tag == GameMenu::kRestart) {
      EXPECT_EQ(global->guideStep, -1);
    } else {
      EXPECT_EQ(game->inBattle, 0);
    }
    const bool reset = c.tag == GameMenu::kRestart && c.mode == 1;
    EXPECT_EQ(game->score, reset ? 0 : 70);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(global->scoreInfos[i].finished, reset ? 1 : 0);
    // The dialog is replaced from within its own callback, so its pointer is checked only after
    // further frames have run.
    fx->step(2);
    EXPECT_EQ(game->gameMenu, nullptr);
  }
}

// The mall and the sound panel stand on the dialog and give it back its
// buttons; the dialog is their host under code 3.
TEST_F(PauseDialogTest, PanelsReturnToTheOpenDialog) {
  startBattle();
  GameMenu* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(quvora::qvMenuHost::forCode(GameMenu::kMallCode), dialog);

  pressTag(dialog, GameMenu::kMall);
  ASSERT_NE(lastPanel, nullptr);
  EXPECT_EQ(lastPanel->name, "Mall");
  EXPECT_EQ(lastPanel->code, 3);
  EXPECT_EQ(game->screenId, 3);
  EXPECT_EQ(lastPanel->getParent(), dialog);
  EXPECT_EQ(lastPanel->getZOrder(), 2);
  EXPECT_FALSE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
  lastPanel->close();
  EXPECT_TRUE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
  EXPECT_EQ(game->gameMenu, dialog) << "back to the dialog, not to the battle";
  EXPECT_FALSE(layer->isTouchEnabled());

  pressTag(dialog, GameMenu::kSound);
  ASSERT_EQ(lastPanel->name, "Music");
  overlaytest::FakePanel* music = lastPanel;
  EXPECT_EQ(game->screenId, 1);
  EXPECT_EQ(music->getParent(), dialog);
  EXPECT_FALSE(music->menu()->isTouchEnabled()) << "while it slides in";
  EXPECT_FALSE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
  fx->advance(0.3);
  EXPECT_EQ(music->getPosition(), engine::Vec2(0, 0));
  EXPECT_TRUE(music->menu()->isTouchEnabled());
  music->close();
  EXPECT_TRUE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());

  // A panel that cannot be built leaves the dialog usable.
  quvora::qvScreens::install("Mall", {});
  // With no panel there is no close() to call enableMenu(), so the dialog itself must not stay
  // disabled after the press.
  pressTag(dialog, GameMenu::kMall);
  EXPECT_TRUE(menuOf(dialog, GameMenu::kTagMenu)->isTouchEnabled());
}

// pause_dialog.png in the build folder.
TEST_F(PauseDialogTest, Screenshot) {
  screenshot(
      "pause_dialog",
      [&] {
        root->addChild(engine::ColorLayer::create(engine::Rgba(60, 120, 60, 255)), -1);
        startBattle();
        openDialog();
        fx->step();
      },
      [&](qvtest::ScreenCapture& capture) {
        ASSERT_NE(game->gameMenu, nullptr);
        capture.expectPlaced(qvtest::pauseDialogPlaces(game->gameMenu));
      });
}

}  // namespace
