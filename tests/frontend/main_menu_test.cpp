// The main menu: its layout on the first and later visits, the mode buttons,
// the light cycle, the sound settings on entry, the state reload at every
// visit, and a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/menu/menu.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "state/FileUtil.h"
#include "tests/frontend/frontend_fixture.h"

using quvora::EntryLayer;
using quvora::FileUtil;
using quvora::Game;
using quvora::game;
using quvora::GameScene;
using quvora::kScoreCount;
using quvora::LogoScene;
using quvora::ScoreInfo;

namespace {

using engine::Vec2;
using fetest::FrontendTest;
using fetest::StubScreen;

// What a screen opened from the main menu found when it was built.
struct Opened {
  std::string name;
  // The -1 defaults differ from the values a test expects, so a field that was not filled in shows
  // up.
  int level = -1;
  int gameMode = -1;
  // Read from the store at that moment; -1 also means that the key was missing.
  int isfirstplay = -1;
  bool musicStopped = false;
  bool inputsOff = false;
};

// Installs stubs for the screens that follow the main menu and records what each finds when it is
// built. Their factories run while the menu still exists, so they can also see whether it has
// already switched its input off.
class MainMenuTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    fx->runScene();
    opened.clear();
  }
  // "LoadingScene" and "ModelScene" as the other folders install them.
  void installNextScreens(bool loading = true) {
    for (const char* name : {"LoadingScene", "ModelScene"}) {
      if (!loading && std::string(name) == "LoadingScene") continue;
      // Captures name by value: it points to a string literal, which outlives the loop, while the
      // loop variable does not.
      quvora::qvScreens::install(name, [this, name](const quvora::ScreenArgs& a) -> engine::Node* {
        Opened o;
        o.name = name;
        o.level = game->level;
        o.gameMode = game->gameMode;
        o.isfirstplay = store().getInt("isfirstplay", -1);
        const auto music = audioCalls("stopBackgroundMusic");
        o.musicStopped = !music.empty();
        // Tests the layer first because modeMenu() goes through it; without a layer the answer is
        // false.
        o.inputsOff = game->entryLayer && !game->entryLayer->isTouchEnabled() && !modeMenu()->isTouchEnabled();
        opened.push_back(o);
        return StubScreen::create(a);
      });
    }
  }
  // Null once the main menu is gone, so modeMenu(), item() and centreOf() may be called only while
  // it is on stage.
  EntryLayer* layer() const { return game->entryLayer; }
  engine::Layer* modeMenu() const {
    return dynamic_cast<engine::Layer*>(layer()->childWithTag(EntryLayer::kTagModeMenu));
  }
  engine::Node* item(int tag) const { return modeMenu()->childWithTag(tag); }
  // The centre of a mode-menu item on screen.
  Vec2 centreOf(int tag) const {
    // The position is that of the anchor point, and the centre lies (0.5 - anchor) times the size
    // away from it. An item of 100 × 40 anchored at (0, 0) gives a shift of (50, 20); one anchored
    // in its middle gives none. Neither a parent's position nor any scale is added, and the item
    // must exist.
    engine::Node* i = item(tag);
    const engine::Size s = i->getContentSize();
    const Vec2 a = i->getAnchorPoint();
    return i->getPosition() + Vec2(s.width * (0.5f - a.x), s.height * (0.5f - a.y));
  }
  // The main menu as a later visit shows it.
  void openLaterVisit() {
    store().setBool("firstEntryScene", false);
    openMainMenu();
  }

  std::vector<Opened> opened;
};

TEST_F(MainMenuTest, FirstVisitShowsTheStoryButtonAloneThenBothModes) {
  openMainMenu();
  EXPECT_EQ(game->screenId, 2);
  ASSERT_NE(item(EntryLayer::kTagStory), nullptr);
  EXPECT_EQ(item(EntryLayer::kTagStory)->getPosition(), Vec2(400, 52));
  EXPECT_EQ(item(EntryLayer::kTagEndless), nullptr);
  EXPECT_EQ(item(EntryLayer::kTagExit)->getPosition(), Vec2(10, 420));
  // Read through a newly opened store, so the visit must have saved the flag to disk and not just
  // set it in memory.
  EXPECT_FALSE(reopenedStore().getBool("firstEntryScene", true));
  fx->advance(0.8);  // the end of the first breath (0.8 s a step)
  EXPECT_NEAR(item(EntryLayer::kTagStory)->getScaleX(), 1.1f, 0.01f);
  EXPECT_NEAR(item(EntryLayer::kTagStory)->getScaleY(), 1.0f, 0.01f);

  // The flag saved by the first opening makes this one a later visit.
  openMainMenu();
  EXPECT_EQ(item(EntryLayer::kTagStory)->getPosition(), Vec2(641, 52));
  ASSERT_NE(item(EntryLayer::kTagEndless), nullptr);
  EXPECT_EQ(item(EntryLayer::kTagEndless)->getPosition(), Vec2(159, 52));
  fx->advance(0.8);  // 1.0 s a step now
  // Only 0.8 of the 1.0 s step has passed, so the width is at 1 + 0.1 × 0.8 = 1.08. The tolerance
  // covers the one frame that openMainMenu() has already run.
  EXPECT_NEAR(item(EntryLayer::kTagStory)->getScaleX(), 1.08f, 0.01f);
  EXPECT_EQ(item(EntryLayer::kTagEndless)->getScaleX(), 1.0f);
  // Input after init: the mode menu on, the layer's own touch off.
  EXPECT_TRUE(modeMenu()->isTouchEnabled());
  EXPECT_FALSE(layer()->isTouchEnabled());
}

TEST_F(MainMenuTest, FirstStoryStartGoesStraightToLevelOneAndLaterOnesToTheSeasonPicker) {
  installNextScreens();
  openLaterVisit();
  // The store has no isfirstplay yet, which makes this the first story start.
  fx->tap(centreOf(EntryLayer::kTagStory));
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "LoadingScene");
  EXPECT_EQ(opened[0].level, 1);
  EXPECT_EQ(opened[0].gameMode, 0);
  // The flag is already 0 when the loading screen is built, so it is written before the change of
  // screen.
  EXPECT_EQ(opened[0].isfirstplay, 0);
  EXPECT_TRUE(opened[0].musicStopped);
  EXPECT_TRUE(opened[0].inputsOff);
  EXPECT_EQ(reopenedStore().getInt("isfirstplay", -1), 0);
  auto* stub = dynamic_cast<StubScreen*>(stage->currentScene);
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(stub->args.level, 1);
  EXPECT_EQ(screensOnStage(), 1u);
  EXPECT_EQ(game->entryLayer, nullptr);  // the main menu is gone
  EXPECT_EQ(audioCalls("playEffect"), std::vector<std::string>{"playEffect tone/btn.mp3"});

  // With isfirstplay now 0, the same tap leads to the season picker, which finds level 0 instead
  // of 1.
  openMainMenu();
  fx->tap(centreOf(EntryLayer::kTagStory));
  fx->step();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].name, "ModelScene");
  EXPECT_EQ(opened[1].level, 0);
  EXPECT_EQ(opened[1].gameMode, 0);
  EXPECT_TRUE(opened[1].inputsOff);
}

TEST_F(MainMenuTest, AStoryStartWithNothingToOpenKeepsTheMainMenuUsable) {
  // Marks the first story start as done, so the tap asks for the season picker.
  store().setInt("isfirstplay", 0);
  openLaterVisit();  // no "ModelScene" installed
  quvora::qvScene* menu = stage->currentScene;
  fx->tap(centreOf(EntryLayer::kTagStory));
  fx->step();
  EXPECT_EQ(stage->currentScene, menu);
  // A start switches the menu's input off before it builds the next screen. When nothing could be
  // built, the input has to be on again or the player would be stuck here.
  EXPECT_TRUE(modeMenu()->isTouchEnabled());
  EXPECT_TRUE(fx->log().contains("main menu: the season picker could not be opened"));
}

TEST_F(MainMenuTest, WithoutALoadingScreenTheFirstStoryStartOpensTheBattle) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  // Nothing is installed in the registry, yet the tap has to end on a real GameScene. This is a
  // first visit, where the story button is the only mode shown.
  openMainMenu();
  fx->tap(centreOf(EntryLayer::kTagStory));
  fx->step();
  ASSERT_NE(dynamic_cast<GameScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->gameMode, 0);
  EXPECT_EQ(game->screenId, 1);
}

TEST_F(MainMenuTest, EndlessStartsRoundOneWithTheStoredTopFiveKept) {
  // Two results are filled in and the remaining entries stay zero.
  ScoreInfo stored[kScoreCount] = {};
  stored[0] = {4200, 2026, 3, 14, 1, {0, 0, 0}};
  stored[1] = {1800, 2026, 2, 1, 1, {0, 0, 0}};
  FileUtil::instance()->saveScoreInfo(FileUtil::kScoreFile, stored, kScoreCount);
  installNextScreens();
  openLaterVisit();
  // A leftover score, so that the reset to 0 can be seen.
  game->score = 77;
  fx->tap(centreOf(EntryLayer::kTagEndless));
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "LoadingScene");
  EXPECT_EQ(opened[0].level, 1);
  EXPECT_EQ(opened[0].gameMode, 1);
  EXPECT_TRUE(opened[0].musicStopped);
  EXPECT_TRUE(opened[0].inputsOff);
  EXPECT_EQ(game->score, 0);
  EXPECT_EQ(global->scoreInfos[0].score, 4200);
  EXPECT_EQ(global->scoreInfos[1].score, 1800);
  EXPECT_EQ(global->scoreInfos[0].day, 14);
  // Holds for the entries stored as all zero too: their finished flag was 0 in the file and is 1
  // after the start.
  for (int i = 0; i < kScoreCount; ++i) EXPECT_EQ(global->scoreInfos[i].finished, 1) << i;
}

TEST_F(MainMenuTest, ExitEndsTheApplicationThroughTheHost) {
  openMainMenu();
  fx->tap(centreOf(EntryLayer::kTagExit));
  fx->step();
  EXPECT_EQ(fx->bridge().exitRequests(), 1);
  EXPECT_FALSE(audioCalls("stopBackgroundMusic").empty());
  EXPECT_EQ(audioCalls("playEffect"), std::vector<std::string>{"playEffect tone/btn.mp3"});
}

TEST_F(MainMenuTest, InputSwitchesCoverTheDropDownMenusWhenPresent) {
  openMainMenu();
  std::vector<engine::Menu*> menus;
  for (int tag : {EntryLayer::kTagColumn, EntryLayer::kTagToggle}) {
    // A node already under this tag goes first, since a lookup by tag could find it instead of the
    // new one.
    if (engine::Node* old = layer()->childWithTag(tag)) old->removeFromParent(true);
    engine::Node* node = engine::Node::create();
    engine::Menu* menu = engine::Menu::create();
    node->addChild(menu, 0, EntryLayer::kTagNodeMenu);
    layer()->addChild(node, 0, tag);
    menus.push_back(menu);
  }
  layer()->noRespondBtn();
  EXPECT_FALSE(layer()->isTouchEnabled());
  EXPECT_FALSE(modeMenu()->isTouchEnabled());
  for (engine::Menu* m : menus) EXPECT_FALSE(m->isTouchEnabled());
  layer()->respondBtn();
  // The layer's own touch is off after init, so here respondBtn() does more than undo
  // noRespondBtn().
  EXPECT_TRUE(layer()->isTouchEnabled());
  EXPECT_TRUE(modeMenu()->isTouchEnabled());
  for (engine::Menu* m : menus) EXPECT_TRUE(m->isTouchEnabled());
}

TEST_F(MainMenuTest, LightsTwinkleInThreeGroupsInTurn) {
  openMainMenu();
  auto light = [this](int tag) { return layer()->childWithTag(tag); };
  // The samples lie 0.8 s apart, one group's turn each. Three turns make a cycle of 2.4 s, so 2.6
  // s is again 0.2 s into the first group. The tags 0 to 10 split into groups of four, three and
  // four.
  struct Sample {
    double at;              // seconds since the menu was built
    int litFirst, litLast;  // the group fading in or out now
  } samples[] = {{0.2, 0, 3}, {1.0, 4, 6}, {1.8, 7, 10}, {2.6, 0, 3}};
  double now = 0;
  for (const Sample& s : samples) {
    // The sample times count from the start, so only the difference is run, for example 1.0 - 0.2
    // = 0.8 s.
    fx->advance(s.at - now);
    now = s.at;
    for (int tag = 0; tag < EntryLayer::kLightCount; ++tag) {
      const bool lit = tag >= s.litFirst && tag <= s.litLast;
      // Compares every light, so a sample fails both when its own group is dark and when another
      // group is lit.
      EXPECT_EQ(light(tag)->getOpacity() > 60, lit) << "light " << tag << " at " << s.at;
    }
  }
  // Only group A has run at 0.2 s into the cycle; B and C stay hidden until
  // their turn comes.
  openMainMenu();
  fx->advance(0.6);
  for (int tag = 0; tag < EntryLayer::kLightCount; ++tag) EXPECT_EQ(light(tag)->isVisible(), tag <= 3) << tag;
}

TEST_F(MainMenuTest, EntryAppliesTheSoundSettings) {
  // In both settings 0 means on and 1 means off.
  struct Case {
    int musicState, effectState;
    bool music;
    float effectVolume;
  } cases[] = {{0, 0, true, 1.0f}, {0, 1, true, 0.0f}, {1, 0, false, 1.0f}, {1, 1, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.musicState << "/" << c.effectState);
    store().setInt("musicState", c.musicState);
    store().setInt("effectState", c.effectState);
    // The recorded calls pile up over the cases; without this, music started in an earlier case
    // would be counted again.
    fx->audio().clearCalls();
    openMainMenu();
    EXPECT_EQ(
        audioCalls("playBackgroundMusic"),
        c.music ? std::vector<std::string>{"playBackgroundMusic tone/func.mp3 loop"} : std::vector<std::string>{});
    // The volume has to arrive in two places, the game's own state and the audio engine.
    EXPECT_EQ(global->effectVolume, c.effectVolume);
    EXPECT_EQ(fx->audio().getEffectsVolume(), c.effectVolume);
  }
}

TEST_F(MainMenuTest, EveryVisitStartsFromTheStoredState) {
  openMainMenu();
  EXPECT_EQ(game->gold, 100);
  // A battle changed the gold in memory and never saved it, and played level 9.
  game->gold = 555;
  game->level = 9;
  game->seasonPage = 2;
  // The new visit must undo all three changes: gold 555 back to 100, level 9 to 1 and season page
  // 2 to 0.
  openMainMenu();
  EXPECT_EQ(game->gold, 100);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->seasonPage, 0);
}

TEST_F(MainMenuTest, LeavingPurgesTheImagesOfTheMainMenuAndItsPanels) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  engine::TextureCache& cache = engine::TextureCache::instance();
  const std::string background = quvora::viewImagePath("main_bg.png");
  const std::string help = quvora::viewImagePath("help_11.png");
  openMainMenu();
  // The menu has not opened its help panel, so the image is put into the cache by hand to show
  // that leaving clears the panels' images too.
  quvora::loadViewImage("help_11.png");  // as the help screen would
  ASSERT_TRUE(cache.contains(background));
  ASSERT_TRUE(cache.contains(help));
  installNextScreens();
  // Sends the tap to the season picker; the stub that opens uses neither image.
  store().setInt("isfirstplay", 0);
  fx->tap(centreOf(EntryLayer::kTagStory));
  fx->step(2);
  ASSERT_NE(dynamic_cast<StubScreen*>(stage->currentScene), nullptr);
  EXPECT_FALSE(cache.contains(background));
  EXPECT_FALSE(cache.contains(help));
}

TEST_F(MainMenuTest, ScreenshotOfTheLogoAndTheMainMenu) {
  qvtest::ScreenCapture capture(fx, !tree.empty());
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;

  // The game's own channel: the white frame the first frame draws. Then a
  // carrier channel's logo half-way through its fade (the carrier supplies
  // that picture; the game's title stands in for it here).
  engine::formats::Image logos(1600, 480);
  for (int channel : {2014, 2000}) {
    // Running the set-up again by hand gives each channel a new engine, stage and registry. The
    // capture has to be attached again because fx is then another object, and the channel is set
    // afterwards because SetUp() sets 2014.
    TearDown();
    SetUp();
    capture.attach();
    quvora::setChannel(channel);
    // The picture must be in the cache under the logo's path before the logo screen is built and
    // looks for it.
    if (channel == 2000)
      engine::TextureCache::instance().add(quvora::viewImagePath("cnl_logo.png"),
                                           quvora::loadViewImage("main_title.png"));
    Game::setFirstScreenFactory([] { return LogoScene::create(); });
    stage->open();
    fx->step();
    // Half of the 1.5 s that this channel's logo stays up.
    if (channel == 2000) fx->advance(0.75);
    engine::formats::Image frame = capture.grab();
    ASSERT_TRUE(frame.valid());
    if (channel == 2014) {
      EXPECT_EQ(frame.pixel(400, 240), engine::Rgba(255, 255, 255, 255));
    }
    // Each frame is 800 wide, so the two stand side by side on the 1600 wide image.
    logos.blit(frame, channel == 2014 ? 0 : 800, 0);
  }
  EXPECT_TRUE(capture.write(logos, "frontend_logo.png"));

  // The main menu on the first visit and on a later one.
  TearDown();
  SetUp();
  capture.attach();
  engine::formats::Image sheet(1600, 480);
  // The first pass marks the first visit as done, so the second one draws the layout with both
  // mode buttons.
  for (int visit = 0; visit < 2; ++visit) {
    openMainMenu();
    fx->advance(0.2);  // group A of the lights half lit
    engine::formats::Image frame = capture.grab();
    ASSERT_TRUE(frame.valid());
    // The background covers the screen; the story button sits where it should.
    EXPECT_NE(frame.pixel(400, 240), engine::Rgba(0, 0, 0, 255));
    sheet.blit(frame, visit * 800, 0);
  }
  EXPECT_TRUE(capture.write(sheet, "frontend_main_menu.png"));
}

}  // namespace
