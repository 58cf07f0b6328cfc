// The mall opened from the loss overlay's crying figure, through the real
// application, on story level 3 and in endless round 1: the mall's pages are
// browsed and a pack is bought, its back button gives the overlay its input
// back (also after a trip to the background), and then every control of the
// overlay answers a real tap: the figure opens the mall once more, retry
// starts the battle again, back leads to the level grid or the main menu.
#include <gtest/gtest.h>

#include "app/ScriptProbe.h"
#include "app/entry.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/menu/menu.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "frontend/EntryScene.h"
#include "selection/Mall.h"
#include "selection/PropPage.h"
#include "selection/TollScene.h"
#include "selection/WeaponPage.h"
#include "state/TipLayerSingle.h"
#include "tests/app/battle_run_fixture.h"
#include "tests/support/scene_queries.h"

using quvora::EntryScene;
using quvora::game;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Mall;
using quvora::PropPage;
using quvora::TipLayerSingle;
using quvora::TollScene;
using quvora::WeaponPage;

namespace {

class ResultMallRunTest : public qvtest::BattleRunFixture {
 protected:
  ResultMallRunTest() { firstLevel = 3; }

  // The battle past its countdown, then lost: the vegetables are gone. The
  // overlay has slid in and swung, so its controls are on.
  GameSOfFScene* lose() {
    if (stepUntil<GameScene>(900) < 0 || !logic()) return nullptr;
    // A new player's first endless round, like level 1, opens with the
    // roadblock's unlock box once its countdown ends: answered as the player
    // answers it.
    battlesim::AutoPlayer player(*fx);
    for (int i = 0; i < 1200 && (logic()->countdownRunning || quvora::app::battleCover() == "message box"); ++i) {
      player.answerBoxes(30);
      fx->step(1, kFrame);
    }
    if (quvora::app::battleCover() != "none") {
      ADD_FAILURE() << "the battle stays covered: " << quvora::app::battleCover();
      return nullptr;
    }
    if (firstMode == 1) game->score = 500;  // for the count-up to run a while
    logic()->waveState = 1;
    fx->step(1, kFrame);
    EXPECT_EQ(game->battleStatus, 2);
    fx->step(60, kFrame);
    return game->resultLayer;
  }

  static Mall* mallOn(engine::Node* node) {
    auto malls = qvtest::all<Mall>(node);
    return malls.size() == 1 ? malls[0] : nullptr;
  }
  static engine::Layer* menuOf(engine::Node* node, int tag) {
    return node ? dynamic_cast<engine::Layer*>(node->childWithTag(tag)) : nullptr;
  }
  static void expectAnswers(GameSOfFScene* overlay) {
    EXPECT_TRUE(overlay->isTouchEnabled()) << "the figure's touch";
    EXPECT_TRUE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled()) << "the buttons";
  }
  // The endless score label's text ("" in story mode).
  static std::string scoreText(GameSOfFScene* overlay) {
    auto* label = dynamic_cast<engine::BitmapLabel*>(overlay->childWithTag(GameSOfFScene::kTagParticles));
    return label ? label->getString() : "";
  }

  // A real tap on the figure; the mall it opens.
  Mall* openMallByFigure(GameSOfFScene* overlay) {
    engine::Node* figure = overlay->childWithTag(GameSOfFScene::kTagFigure);
    EXPECT_NE(figure, nullptr);
    if (!figure) return nullptr;
    tapOn(figure, 10);
    Mall* mall = mallOn(overlay);
    EXPECT_NE(mall, nullptr) << "the figure opens the mall";
    EXPECT_EQ(game->screenId, GameSOfFScene::kMallCode);
    return mall;
  }

  // The mall's back button, and no line that nobody took control back.
  void closeMall(GameSOfFScene* overlay) {
    Mall* mall = mallOn(overlay);
    ASSERT_NE(mall, nullptr);
    fx->log().clear();
    tapOn(item(mall, Mall::kTagBack), 10);
    EXPECT_EQ(mallOn(overlay), nullptr);
    EXPECT_FALSE(fx->log().contains("takes control back")) << "the overlay is the mall's host";
  }

  // The message box's OK, once it has settled.
  void closeBox(engine::Node* on) {
    fx->step(50, kFrame);
    auto boxes = qvtest::all<TipLayerSingle>(on);
    ASSERT_EQ(boxes.size(), 1u);
    tapOn(item(boxes[0], TipLayerSingle::kOk), 20);
    EXPECT_TRUE(qvtest::all<TipLayerSingle>(on).empty());
  }

  static int storedGold() {
    engine::SaveWriter::instance().waitAll();
    return engine::SettingsStore::instance().getInt("gold", -1);
  }

  // The whole round trip; back ends on screen T.
  template <class T>
  void roundTrip() {
    GameSOfFScene* overlay = lose();
    ASSERT_NE(overlay, nullptr);
    expectAnswers(overlay);

    // Into the mall: the overlay is deaf beneath it, so a tap where its
    // retry button lies starts no battle.
    Mall* mall = openMallByFigure(overlay);
    ASSERT_NE(mall, nullptr);
    EXPECT_FALSE(overlay->isTouchEnabled());
    EXPECT_FALSE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled());
    engine::MenuItem* retry = item(overlay, GameSOfFScene::kRetry);
    ASSERT_NE(retry, nullptr);
    GameScene* lost = current<GameScene>();
    tapOn(retry, 10);
    EXPECT_EQ(current<GameScene>(), lost);
    EXPECT_EQ(game->resultLayer, overlay);

    // The weapon page browsed, then a pack of two bombs (30 each) bought on
    // the prop page and its box closed.
    tapOn(item(mall, Mall::kTagWeapons), 10);
    auto weaponPages = qvtest::all<WeaponPage>(mall);
    ASSERT_EQ(weaponPages.size(), 1u);
    tapOn(item(weaponPages[0], WeaponPage::kTagBack), 10);
    EXPECT_TRUE(qvtest::all<WeaponPage>(mall).empty());
    game->gold = 1000;
    game->propPageIndex = 5;  // the bomb
    const int bombs = game->propCount[2];
    tapOn(item(mall, Mall::kTagProps), 10);
    auto propPages = qvtest::all<PropPage>(mall);
    ASSERT_EQ(propPages.size(), 1u);
    PropPage* props = propPages[0];
    tapOn(item(props, 1), 10);
    EXPECT_EQ(game->propCount[2], bombs + 2);
    EXPECT_EQ(game->gold, 940);
    EXPECT_EQ(storedGold(), 940);
    ASSERT_NO_FATAL_FAILURE(closeBox(props));
    tapOn(item(props, 0), 10);
    EXPECT_TRUE(qvtest::all<PropPage>(mall).empty());

    // Back: the overlay answers again.
    ASSERT_NO_FATAL_FAILURE(closeMall(overlay));
    expectAnswers(overlay);
    if (firstMode == 1) {
      const std::string before = scoreText(overlay);
      fx->step(5, kFrame);
      EXPECT_NE(scoreText(overlay), before) << "the score counts on";
    }

    // The figure opens the mall a second time; the background and back
    // while it is open bring no pause dialog, and its back still hands the
    // overlay its input.
    ASSERT_NE(openMallByFigure(overlay), nullptr);
    quvora::app::onPause();
    quvora::app::onResume();
    fx->step(40, kFrame);
    EXPECT_EQ(game->gameMenu, nullptr);
    ASSERT_NO_FATAL_FAILURE(closeMall(overlay));
    expectAnswers(overlay);

    // Retry, tapped: the battle again, with the bombs bought.
    tapOn(item(overlay, GameSOfFScene::kRetry), 2);
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    EXPECT_NE(current<GameScene>(), lost);
    EXPECT_EQ(game->gameMode, firstMode);
    EXPECT_EQ(game->level, firstLevel);
    EXPECT_EQ(game->propCount[2], bombs + 2);

    // Lost again, the mall once more, and back.
    overlay = lose();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(openMallByFigure(overlay), nullptr);
    ASSERT_NO_FATAL_FAILURE(closeMall(overlay));
    EXPECT_EQ(storedGold(), 940);
    tapOn(item(overlay, GameSOfFScene::kBack), 2);
    ASSERT_GE(stepUntil<T>(600), 0) << currentName();
    // The main menu reads the gold the battle stored.
    EXPECT_EQ(storedGold(), game->gold);
  }
};

class EndlessResultMallRunTest : public ResultMallRunTest {
 protected:
  EndlessResultMallRunTest() {
    firstMode = 1;
    firstLevel = 1;
  }
};

TEST_F(ResultMallRunTest, TheStoryLossOverlayAnswersAgainAfterItsMall) { roundTrip<TollScene>(); }

TEST_F(EndlessResultMallRunTest, TheEndlessLossOverlayAnswersAgainAfterItsMall) { roundTrip<EntryScene>(); }

}  // namespace
