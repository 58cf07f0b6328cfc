#include <gtest/gtest.h>

#include "engine/assets/texture_cache.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "frontend/EntryScene.h"
#include "selection/ModelScene.h"
#include "selection/TollScene.h"
#include "state/Records.h"
#include "state/TipLayerProp.h"
#include "tests/battle_scene/overlay_fixture.h"
#include "widgets/SheetHelpers.h"

using quvora::EntryScene;
using quvora::game;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::gridCellRect;
using quvora::ModelScene;
using quvora::TipLayerProp;
using quvora::TollScene;

namespace {

using engine::RefPtr;
using overlaytest::OverlayTest;

// Looked up anew on each call and not kept in a reference, because the stars test calls
// SettingsStore::reset() midway and reads on afterwards.
engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

class ResultOverlayTest : public OverlayTest {
 protected:
  // A won story battle on `level` with `left` vegetables and the level's
  // best so far.
  GameSOfFScene* win(int level, int left, int best, int total = 10) {
    // Best, total and vegetables left must be in place before endBattle(), since the stars are
    // worked out and saved as the overlay opens. The star keys count from zero: level 7 is stored
    // under "star6".
    startBattle(level);
    store().setInt(quvora::utilStringFormat(64, 1, "star%d", level - 1), best);
    store().flush();
    game->starNum = total;
    logic->vegetablesLeft = left;
    return endBattle(1);
  }
  // Past the slide, the swing and every star.
  void revealAll() { fx->advance(3.2); }
};

// The level's best and the total are stored together at once; the reveal
// then shows the stars at 0.8 s steps and counts only the new ones.
TEST_F(ResultOverlayTest, StarsAreSavedAtOnceAndRevealedOneByOne) {
  // Only stars above the old best count as new. With best 1 and three stars won, the first adds
  // nothing and the next two bring the counter to 1 and 2, so the total goes from 10 to 12; with
  // best 3 it stays at 10.
  struct Case {
    const char* name;
    int left, best;
    int stars, savedBest, savedTotal;
    std::vector<int> counted;  // newStarsShown after each star
  } const cases[] = {
      {"six left, best 1", 6, 1, 3, 3, 12, {0, 1, 2}},
      {"five left, best 0", 5, 0, 2, 2, 12, {1, 2}},
      {"one left", 1, 0, 0, 0, 10, {}},
      {"best 3 already", 6, 3, 3, 3, 10, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // The rows that win nothing new expect to read 10 back from the store, so the total has to be
    // there beforehand and not just in game->starNum.
    store().setInt("starNum", 10);
    store().flush();
    GameSOfFScene* overlay = win(7, c.left, c.best);
    ASSERT_NE(overlay, nullptr);
    // On disk already, before any star shows: a restart now keeps both.
    engine::SettingsStore::reset();
    // After the reset these values come from what was written out. A best of 0 equals the default
    // and proves little, so for the row without stars it is the total of 10 that counts.
    EXPECT_EQ(store().getInt("star6", 0), c.savedBest);
    EXPECT_EQ(store().getInt("starNum", 0), c.savedTotal);
    EXPECT_EQ(game->starNum, c.savedTotal);
    EXPECT_EQ(overlay->stars(), c.stars);

    if (c.stars == 0) {
      EXPECT_TRUE(overlay->starsDone);
      fx->advance(0.85);
      EXPECT_TRUE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled()) << "live after the swing";
      continue;
    }
    // The checks fall at 0.7 s, then 1.5, 2.3 and 3.1 s, one star further each time. The 3.2 s of
    // revealAll() therefore lie just past the third star.
    fx->advance(0.7);
    EXPECT_EQ(overlay->starsShown, 0);
    for (int n = 0; n < c.stars; ++n) {
      fx->advance(0.8);
      EXPECT_EQ(overlay->starsShown, n + 1);
      EXPECT_EQ(overlay->newStarsShown, c.counted[n]);
      // The sparks are looked for only when the resource tree is there.
      if (!tree.empty()) {
        EXPECT_NE(overlay->childWithTag(GameSOfFScene::kTagParticles + n), nullptr) << "sparks of star " << n;
      }
    }
    EXPECT_TRUE(overlay->starsDone);
    EXPECT_TRUE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled());
    EXPECT_TRUE(played("playEffect tone/suc_star_1.mp3"));
    EXPECT_EQ(played("playEffect tone/suc_star_3.mp3"), c.stars == 3);
    // Two seconds would be time enough for two more stars at 0.8 s each.
    fx->advance(2);
    EXPECT_EQ(overlay->starsShown, c.stars) << "no star beyond the won ones";
    EXPECT_EQ(store().getInt("starNum", 0), c.savedTotal) << "the reveal saves nothing more";
  }
}

// Before the reveal ends the buttons do nothing; on level 1 only "next"
// acts, and the hand points at it.
TEST_F(ResultOverlayTest, ButtonsWaitForTheReveal) {
  GameSOfFScene* overlay = win(7, 6, 0);
  // One second is past the slide and swing (0.8 s) but before the last star, so it is the reveal
  // alone that holds the buttons back.
  fx->advance(1.0);
  pressTag(overlay, GameSOfFScene::kReplay);
  EXPECT_EQ(stage->currentScene, battle.get());

  restart();
  // These two settings keep the unlock boxes of level 1 away, which would otherwise come up
  // between the button and the next battle.
  store().setBool("tollTip0", true);
  game->unlockProp[1] = false;
  overlay = win(1, 6, 0);
  revealAll();
  engine::Node* hand = overlay->childWithTag(GameSOfFScene::kTagGuideHand);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getPosition().x, 570);  // it bobs up from y 55
  EXPECT_NEAR(hand->getPosition().y, 65, 10);
  pressTag(overlay, GameSOfFScene::kReplay);
  pressTag(overlay, GameSOfFScene::kLevelSelect);
  EXPECT_EQ(stage->currentScene, battle.get());
  // passInfos counts from zero, so index 1 is level 2, the level that "next" leads to.
  global->passInfos[1].opened = 1;
  pressTag(overlay, GameSOfFScene::kNextLevel);
  EXPECT_TRUE(shows<GameScene>());
  // The old battle is a GameScene as well, so the type alone would not show that a new one has
  // opened.
  EXPECT_NE(stage->currentScene, battle.get());
  EXPECT_EQ(game->level, 2);
}

// Where each win button leads: the screen, the texture rule, the level.
TEST_F(ResultOverlayTest, WinNavigation) {
  enum To { kBattle, kGrid, kSeason };
  // Levels 8 and 32 end a season: the way leads to the season screen until the season has been
  // celebrated, then to the grid, and the level number stays. From level 6, next and select both
  // move on to 7, even when the grid opens instead of a battle. Textures are kept only where a
  // battle follows.
  struct Case {
    const char* name;
    int level, tag;
    bool seasonPassed, nextOpened;
    To to;
    int keep, levelAfter;
  } const cases[] = {
      {"level 8 next, season not celebrated", 8, GameSOfFScene::kNextLevel, false, true, kSeason, 0, 8},
      {"level 8 select, season not celebrated", 8, GameSOfFScene::kLevelSelect, false, true, kSeason, 0, 8},
      {"level 32 next, celebrated", 32, GameSOfFScene::kNextLevel, true, true, kGrid, 0, 32},
      {"level 32 select, celebrated", 32, GameSOfFScene::kLevelSelect, true, true, kGrid, 0, 32},
      {"next level opened", 6, GameSOfFScene::kNextLevel, false, true, kBattle, 1, 7},
      {"next level not opened", 6, GameSOfFScene::kNextLevel, false, false, kGrid, 0, 7},
      {"replay", 6, GameSOfFScene::kReplay, false, true, kBattle, 1, 6},
      {"level select", 6, GameSOfFScene::kLevelSelect, false, true, kGrid, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // The season index is level / 8 - 1: 0 for level 8 and 3 for level 32. Level 6 gives -1 and so
    // touches neither of those flags.
    store().setBool(quvora::utilStringFormat(64, 1, "seaon_pass_%d", c.level / 8 - 1), c.seasonPassed);
    // Counting from zero, the index c.level is the entry of the level after this one: 6 stands for
    // level 7. Level 32 is left out, so index 32 is not written.
    if (c.level < 32) global->passInfos[c.level].opened = c.nextOpened ? 1 : 0;
    GameSOfFScene* overlay = win(c.level, 4, 0);
    revealAll();
    pressTag(overlay, c.tag);
    EXPECT_EQ(battle->getChildrenCount(), 0u);
    EXPECT_EQ(battle->keepTextures, c.keep);
    EXPECT_EQ(game->level, c.levelAfter);
    EXPECT_EQ(game->inBattle, c.to == kBattle ? 1 : 0) << "out of the battle, unless into the next";
    EXPECT_EQ(shows<GameScene>() && stage->currentScene != battle.get(), c.to == kBattle);
    EXPECT_EQ(shows<TollScene>(), c.to == kGrid);
    EXPECT_EQ(shows<ModelScene>(), c.to == kSeason);
  }
}

// The first win of level 1 gives the prop box first; its OK hands over to
// the weapon box; a level that unlocks a weapon shows that box at once.
TEST_F(ResultOverlayTest, UnlockBoxesComeBeforeTheWayOn) {
  // Two flags arm the two boxes: unlockProp[1] the prop box and a false tollTip0 the weapon box.
  // Each is expected to be flipped and stored once its box has been shown, so that it does not
  // come again.
  game->unlockProp[1] = true;
  store().setBool("tollTip0", false);
  GameSOfFScene* overlay = win(1, 6, 0);
  game->waveNumber = 6;
  revealAll();
  pressTag(overlay, GameSOfFScene::kNextLevel);
  fx->step();
  EXPECT_EQ(game->resultLayer, nullptr) << "the overlay made way";
  // The pressed button is remembered outside the overlay, which is gone by the time the boxes are
  // done.
  EXPECT_EQ(game->resultChoice, GameSOfFScene::kNextLevel);
  EXPECT_FALSE(game->unlockProp[1]);
  EXPECT_FALSE(store().getBool("unlockprop1", true));
  auto boxes = tiptest::all<TipLayerProp>(layer);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_TRUE(logic->isStopped);
  press(button(boxes[0], 0));
  settle();
  ASSERT_NE(game->tipLayer, nullptr);
  // The weapon box is kind 7 both here and below; the parameter is the weapon, 1 after level 1 and
  // 2 after level 3.
  EXPECT_EQ(global->tipKind, 7);
  EXPECT_EQ(global->tipParam, 1);
  EXPECT_TRUE(store().getBool("tollTip0", false));

  // Level 3 unlocks weapon 2.
  restart();
  store().setBool("tollTip1", false);
  overlay = win(3, 6, 0);
  revealAll();
  pressTag(overlay, GameSOfFScene::kReplay);
  fx->step();
  EXPECT_EQ(game->resultLayer, nullptr);
  EXPECT_EQ(game->resultChoice, GameSOfFScene::kReplay);
  ASSERT_NE(game->tipLayer, nullptr);
  EXPECT_EQ(game->tipLayer->getParent(), battle.get());
  EXPECT_EQ(global->tipKind, 7);
  EXPECT_EQ(global->tipParam, 2);
  EXPECT_TRUE(store().getBool("tollTip1", false));
  EXPECT_NE(layer->childWithTag(6666), nullptr);
  EXPECT_EQ(stage->currentScene, battle.get()) << "the box goes on later";
}

// The loss: the score counts up one a frame (endless) or the wave shows as a
// digit (story); the figure opens the mall; back and retry.
TEST_F(ResultOverlayTest, LossCountsAndShows) {
  for (int score : {0, 3}) {
    SCOPED_TRACE(score);
    restart();
    game->gameMode = 1;
    startBattle(4);
    game->score = score;
    GameSOfFScene* overlay = endBattle(2);
    // scoreShown ends one past the score: with 3 it runs 1, 2, 3, 4 while the label stops at 3. A
    // score of 0 still takes one frame, which writes the 0.
    for (int frame = 1; frame <= score + 1; ++frame) {
      fx->step();
      EXPECT_EQ(overlay->scoreShown, frame);
    }
    EXPECT_EQ(tiptest::labelTexts(overlay),
              std::vector<std::string>{quvora::utilStringFormat(64, 1, "当前积分:%d", score)});
    fx->step(5);
    EXPECT_EQ(overlay->scoreShown, score + 1) << "the count-up stopped";
  }

  restart();
  startBattle(4);
  game->waveNumber = 6;
  GameSOfFScene* overlay = endBattle(2);
  engine::Texture* strip = quvora::loadViewImage("digtal.png");
  engine::Rect six;
  // The strip is cut into 13 columns and one row, and column 6 holds the digit 6. Without the
  // resource tree there is no strip to cut, so the check passes on tree.empty().
  ASSERT_TRUE(gridCellRect(strip, 13, 1, 6, six) || tree.empty());
  bool shown = false;
  for (auto* s : tiptest::all<engine::Sprite>(overlay))
    shown |= s->getTexture() == strip && s->getTextureRect() == six && s->getPosition().x == 405;
  EXPECT_TRUE(shown || tree.empty()) << "digit 6 of the strip";
}

// The loss figure acts as a mall button through the overlay's own touch, apart from the menu. Both
// must therefore go dead while the mall is open and come back together when it closes.
TEST_F(ResultOverlayTest, LossFigureOpensTheMall) {
  startBattle(4);
  GameSOfFScene* overlay = endBattle(2);
  EXPECT_FALSE(overlay->isTouchEnabled()) << "while it slides in";
  settle();
  ASSERT_TRUE(overlay->isTouchEnabled());
  EXPECT_EQ(quvora::qvMenuHost::forCode(GameSOfFScene::kMallCode), overlay);
  engine::Node* figure = overlay->childWithTag(GameSOfFScene::kTagFigure);
  ASSERT_NE(figure, nullptr);
  // The bounding box is in the overlay's coordinates, so its centre is turned into world
  // coordinates before the tap.
  const engine::Rect box = figure->boundingBox();
  fx->tap(overlay->toWorld(engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2)));
  fx->step();
  ASSERT_NE(lastPanel, nullptr);
  EXPECT_EQ(lastPanel->name, "Mall");
  EXPECT_EQ(lastPanel->getParent(), overlay);
  EXPECT_EQ(game->screenId, 4);
  EXPECT_FALSE(overlay->isTouchEnabled());
  EXPECT_FALSE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled());
  lastPanel->close();
  EXPECT_TRUE(overlay->isTouchEnabled());
  EXPECT_TRUE(menuOf(overlay, GameSOfFScene::kTagMenu)->isTouchEnabled());
}

TEST_F(ResultOverlayTest, LossBackAndRetry) {
  // Only a retry in endless mode starts afresh, with level 1, score 0 and all five finished flags
  // set to 1. A story retry keeps level 5 and the score of 40.
  struct Case {
    const char* name;
    int tag, mode;
    bool battleNext, entry, grid;
    int keep;
  } const cases[] = {
      {"retry endless", GameSOfFScene::kRetry, 1, true, false, false, 1},
      {"retry story", GameSOfFScene::kRetry, 0, true, false, false, 1},
      {"back endless", GameSOfFScene::kBack, 1, false, true, false, 0},
      {"back story", GameSOfFScene::kBack, 0, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    game->gameMode = c.mode;
    startBattle(5);
    game->score = 40;
    for (int i = 0; i < 5; ++i) global->scoreInfos[i].finished = 0;
    GameSOfFScene* overlay = endBattle(2);
    settle();
    pressTag(overlay, c.tag);
    EXPECT_EQ(battle->getChildrenCount(), 0u);
    EXPECT_EQ(battle->keepTextures, c.keep);
    EXPECT_EQ(shows<GameScene>() && stage->currentScene != battle.get(), c.battleNext);
    EXPECT_EQ(shows<EntryScene>(), c.entry);
    EXPECT_EQ(shows<TollScene>(), c.grid);
    const bool reset = c.tag == GameSOfFScene::kRetry && c.mode == 1;
    if (c.battleNext) {
      EXPECT_EQ(game->level, reset ? 1 : 5);
      EXPECT_EQ(game->score, reset ? 0 : 40);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(global->scoreInfos[i].finished, reset ? 1 : 0);
    // The overlay's pointer and its images are checked after further frames, as the press itself
    // comes from a button on the overlay.
    fx->step(2);
    EXPECT_EQ(game->resultLayer, nullptr);
    EXPECT_FALSE(engine::TextureCache::instance().contains(quvora::viewImagePath("game_fail.png")))
        << "the overlay takes its images with it";
  }
}

// result_win.png and result_loss.png in the build folder.
TEST_F(ResultOverlayTest, ScreenshotOfTheWin) {
  screenshot(
      "result_win",
      [&] {
        root->addChild(engine::ColorLayer::create(engine::Rgba(60, 120, 60, 255)), -1);
        win(7, 4, 0);
        revealAll();
      },
      [&](qvtest::ScreenCapture& capture) {
        engine::Node* menu = game->resultLayer ? game->resultLayer->childWithTag(GameSOfFScene::kTagMenu) : nullptr;
        ASSERT_NE(menu, nullptr);
        // Replay, level grid and next level in a row 145 points apart.
        for (int i = 0; i < 3; ++i)
          capture.expectPlaced({{"a button", qvtest::childAt(menu, i), {240 + 145.0f * i, 85}, {0.5f, 0.5f}}});
      });
}

TEST_F(ResultOverlayTest, ScreenshotOfTheLoss) {
  screenshot(
      "result_loss",
      [&] {
        root->addChild(engine::ColorLayer::create(engine::Rgba(60, 120, 60, 255)), -1);
        game->gameMode = 1;
        startBattle(4);
        game->score = 25;
        endBattle(2);
        fx->advance(1.5);
      },
      [&](qvtest::ScreenCapture& capture) {
        GameSOfFScene* loss = game->resultLayer;
        ASSERT_NE(loss, nullptr);
        engine::Node* menu = loss->childWithTag(GameSOfFScene::kTagMenu);
        capture.expectPlaced({{"the figure", loss->childWithTag(GameSOfFScene::kTagFigure), {262, 480 - 296}, {0, 0}},
                              {"back", qvtest::childAt(menu, 0), {308, 480 - 397}, {0.5f, 0.5f}},
                              {"retry", qvtest::childAt(menu, 1), {493, 480 - 397}, {0.5f, 0.5f}}});
      });
}

}  // namespace
