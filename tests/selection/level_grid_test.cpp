// The level grid: numbers, stars and locks from a level file, the lock break
// of a newly unlocked level, the first-entry guide, taps on open and locked
// levels, where its buttons lead, the gold counters, and a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/text/bitmap_label.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "state/FileUtil.h"
#include "tests/selection/selection_fixture.h"

using quvora::defaultPassInfo;
using quvora::FileUtil;
using quvora::game;
using quvora::kPassCount;
using quvora::Mall;
using quvora::ModelScene;
using quvora::PassInfo;
using quvora::StroyLayer;
using quvora::Tollgate;
using quvora::TollScene;

namespace {

using engine::Vec2;
using seltest::SelectionTest;

class LevelGridTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    if (IsSkipped()) return;
    stub("SelectWeapon", true);
  }
  Tollgate* open(int level) {
    game->level = level;
    show(TollScene::create());
    return grid();
  }
  Tollgate* grid() const { return game->tollgate; }
  engine::Sprite* cell(int i) const { return grid()->cells->at(static_cast<std::size_t>(i)); }
  engine::Layer* menu() const { return dynamic_cast<engine::Layer*>(grid()->childWithTag(Tollgate::kTagMenu)); }
  engine::MenuItem* menuItemAt(float x) const {
    for (const auto& c : menu()->getChildren())
      if (c->getPositionX() == x) return dynamic_cast<engine::MenuItem*>(c.get());
    return nullptr;
  }
  void tapCell(int i) {
    fx->tap(centreOf(cell(i)));
    fx->step();
  }
  // The level records as a save file holds them, read as the start-up does.
  void loadLevelFile(const std::vector<PassInfo>& records) {
    std::vector<PassInfo> all(kPassCount);
    defaultPassInfo(all.data(), kPassCount);
    for (const PassInfo& r : records) all[static_cast<std::size_t>(r.level - 1)] = r;
    FileUtil::instance()->savePassInfo(FileUtil::kPassFile, all.data(), kPassCount);
    ASSERT_TRUE(FileUtil::instance()->readPassInfo(FileUtil::kPassFile, global->passInfos, kPassCount));
  }
  static PassInfo record(int level, int stars, bool unlocked, bool opened) {
    PassInfo r;
    r.level = level;
    r.stars = stars;
    r.unlocked = unlocked ? 1 : 0;
    r.opened = opened ? 1 : 0;
    return r;
  }
  // The record of a level as the file holds it now.
  static PassInfo saved(int level) {
    PassInfo all[kPassCount];
    EXPECT_TRUE(FileUtil::instance()->readPassInfo(FileUtil::kPassFile, all, kPassCount));
    return all[level - 1];
  }
  // The locked-level messages on the grid.
  std::vector<engine::BitmapLabel*> messages() const {
    std::vector<engine::BitmapLabel*> out;
    for (engine::BitmapLabel* l : seltest::all<engine::BitmapLabel>(grid()))
      if (l->getString().find("未解锁") != std::string::npos) out.push_back(l);
    return out;
  }
  // Sprites on the layer itself that are no cell: the lock of a lock break.
  engine::Sprite* breakingLock() const {
    for (const auto& c : grid()->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(c.get());
      if (s && s->getPosition() == grid()->lockPoint && grid()->lockPoint != Vec2(0, 0)) return s;
    }
    return nullptr;
  }
};

// One level file; the cells of seasons 1 and 2.
TEST_F(LevelGridTest, CellsShowNumbersStarsAndLocksFromTheLevelFile) {
  loadLevelFile({record(1, 3, true, true), record(2, 1, true, true), record(3, 0, true, true), record(9, 2, true, true),
                 record(10, 0, false, false), record(11, 3, false, false)});
  struct Case {
    int level;
    const char* number;
    int stars;
    bool locked;
  } cases[] = {
      {1, "01", 3, false}, {2, "02", 1, false}, {3, "03", 0, false}, {4, "04", 0, true},  {8, "08", 0, true},
      {9, "09", 2, false}, {10, "10", 0, true}, {11, "11", 3, true}, {16, "16", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    open(c.level <= 8 ? 1 : 9);
    EXPECT_EQ(grid()->season(), (c.level - 1) / 8);
    engine::Sprite* frame = cell((c.level - 1) % 8);
    std::vector<engine::BitmapLabel*> labels = seltest::all<engine::BitmapLabel>(frame);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), c.number);
    EXPECT_EQ(labels[0]->getPosition(), Vec2(74, 100));
    int stars = 0, locks = 0, masks = 0;
    for (const auto& child : frame->getChildren()) {
      if (child->getPositionY() == 26) ++stars;
      if (child->getRotation() == 8 && child->getPosition() == Vec2(80, 100)) ++locks;
      if (child->getPosition() == Vec2(0, 0) && dynamic_cast<engine::Sprite*>(child.get())) ++masks;
    }
    EXPECT_EQ(stars, c.stars);
    EXPECT_EQ(locks, c.locked ? 1 : 0);
    EXPECT_EQ(masks, c.locked ? 1 : 0);
  }
  // The layout: four columns, two rows under the title bar.
  open(1);
  EXPECT_NEAR(cell(0)->getPositionX(), 41.6f, 0.01f);
  EXPECT_EQ(cell(0)->getPositionY(), 220);
  EXPECT_NEAR(cell(7)->getPositionX(), 41.6f + 3 * 189.6f, 0.01f);
  EXPECT_EQ(cell(7)->getPositionY(), 25);
}

TEST_F(LevelGridTest, FreshSaveOpensLevelOneWithoutAnAnimation) {
  open(1);
  EXPECT_FALSE(grid()->lockAnimating);
  EXPECT_EQ(grid()->childWithTag(Tollgate::kTagLockMask), nullptr);
  EXPECT_EQ(global->passInfos[0].opened, 1);
  EXPECT_EQ(saved(1).opened, 1);
  tapCell(0);
  EXPECT_TRUE(wasOpened("SelectWeapon"));
}

TEST_F(LevelGridTest, NewlyUnlockedLevelBreaksItsLockOnceAndIsSavedOpened) {
  loadLevelFile({record(1, 3, true, true), record(8, 3, true, true), record(9, 0, true, false)});
  open(9);
  ASSERT_TRUE(grid()->lockAnimating);
  EXPECT_EQ(saved(9).opened, 1) << "saved before the animation ends";
  engine::Node* mask = grid()->childWithTag(Tollgate::kTagLockMask);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->getPosition(), grid()->cellOrigin(0));
  EXPECT_EQ(grid()->lockPoint, grid()->cellOrigin(0) + Vec2(73, 100));
  engine::Sprite* lock = breakingLock();
  ASSERT_NE(lock, nullptr);
  // The lock shakes between cells 0 and 1 of the 3 x 1 sheet.
  std::vector<float> cells;
  for (int f = 0; f < 54; ++f) {
    fx->step(1, 1.0f / 60);
    const float x = lock->getTextureRect().origin.x;
    if (cells.empty() || cells.back() != x) cells.push_back(x);
  }
  EXPECT_EQ(cells, (std::vector<float>{0, 112, 0, 112, 0, 112, 224}));
  // Taps do nothing until the broken lock has gone, about 66 frames in.
  tapCell(0);
  EXPECT_TRUE(opened.empty());
  fx->step(14, 1.0f / 60);
  EXPECT_FALSE(grid()->lockAnimating);
  EXPECT_EQ(grid()->childWithTag(Tollgate::kTagLockMask), nullptr);
  EXPECT_EQ(breakingLock(), nullptr);
  tapCell(0);
  EXPECT_TRUE(wasOpened("SelectWeapon"));

  // Built again: no lock, no animation.
  open(9);
  EXPECT_FALSE(grid()->lockAnimating);
  EXPECT_EQ(grid()->childWithTag(Tollgate::kTagLockMask), nullptr);
}

// A level unlocked while the grid was built for another one (a replay, then
// a win on the next level): the next grid of its season opens it quietly.
TEST_F(LevelGridTest, EveryUnlockedLevelOfTheSeasonIsOpened) {
  loadLevelFile({record(1, 3, true, true), record(2, 3, true, true), record(3, 2, true, true),
                 record(4, 1, true, false), record(5, 0, true, false), record(12, 0, true, false)});
  open(5);
  EXPECT_TRUE(grid()->lockAnimating);
  EXPECT_EQ(grid()->lockPoint, grid()->cellOrigin(4) + Vec2(73, 100)) << "only level 5 animates";
  for (int level : {4, 5}) EXPECT_EQ(saved(level).opened, 1) << level;
  EXPECT_EQ(saved(12).opened, 0) << "another season waits for its own grid";
  EXPECT_EQ(saved(6).opened, 0) << "locked levels stay unopened";
}

TEST_F(LevelGridTest, OutOfRangeLevelsShowTheNearestSeason) {
  struct Case {
    int level, shown, season;
  } cases[] = {{0, 1, 0}, {-4, 1, 0}, {33, 32, 3}, {500, 32, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    open(c.level);
    EXPECT_EQ(game->level, c.shown);
    EXPECT_EQ(grid()->season(), c.season);
    EXPECT_TRUE(fx->log().contains("is no story level"));
  }
}

TEST_F(LevelGridTest, FirstEntryGuideShowsOnceAfterLevelTwoOpens) {
  loadLevelFile({record(1, 2, true, true), record(2, 0, true, false)});
  game->firstEntryTollgate = true;
  store().setBool("firstEntryTollgate", true);
  open(2);
  EXPECT_TRUE(grid()->lockAnimating) << "level 2's lock breaks too";
  EXPECT_FALSE(game->firstEntryTollgate);
  EXPECT_FALSE(reopenedStore().getBool("firstEntryTollgate", true));
  engine::Node* spot = nullptr;
  for (const auto& c : grid()->getChildren())
    if (c->getZOrder() == 6) spot = c.get();
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->getPosition(), Vec2(305, 315));
  EXPECT_NEAR(spot->getScale(), 30, 1.2f);  // one frame in
  fx->advance(0.2);
  EXPECT_NEAR(spot->getScale(), 15.5f, 1.0f);
  fx->advance(0.25);
  EXPECT_EQ(spot->getScale(), 3.0f);
  open(2);
  for (const auto& c : grid()->getChildren()) EXPECT_NE(c->getZOrder(), 6);
}

TEST_F(LevelGridTest, TapsActWhereTheTouchEnds) {
  loadLevelFile({record(1, 3, true, true), record(2, 0, true, true)});
  open(1);
  // Begun on a locked cell, ended on an open one: the open one.
  fx->touchDown(0, centreOf(cell(5)));
  fx->touchMove(0, centreOf(cell(1)));
  fx->touchUp(0, centreOf(cell(1)));
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].level, 2);
  EXPECT_EQ(opened[0].args.level, 2);

  // Begun on an open cell, ended between cells: nothing.
  opened.clear();
  open(1);
  fx->touchDown(0, centreOf(cell(0)));
  fx->touchUp(0, cell(0)->getPosition() + Vec2(170, 60));
  fx->step();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(messages().empty());
  // A second finger is not claimed: only the first one's end counts.
  fx->touchDown(0, centreOf(cell(0)));
  fx->touchDown(1, centreOf(cell(1)));
  fx->touchUp(1, centreOf(cell(1)));
  fx->step();
  EXPECT_TRUE(opened.empty());
  fx->touchUp(0, centreOf(cell(0)));
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].level, 1);
}

TEST_F(LevelGridTest, ALockedTapShowsOneRisingMessageAndPlaysNothing) {
  open(1);
  fx->audio().clearCalls();
  tapCell(3);
  std::vector<engine::BitmapLabel*> shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->getString(), "当前关卡还未解锁，\n你需要完成前面一个\n关卡才能解锁该关卡。");
  EXPECT_EQ(shown[0]->getColor(), engine::Rgb(0, 0, 0));
  engine::Node* tip = shown[0]->getParent();
  EXPECT_EQ(tip->getPosition(), grid()->cellOrigin(3) + Vec2(85, 50));
  EXPECT_TRUE(effects().empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(game->level, 1);
  // A second locked tap while it shows: still one.
  fx->advance(1.0);
  tapCell(6);
  EXPECT_EQ(messages().size(), 1u);
  fx->advance(0.75);
  EXPECT_GT(tip->getPositionY(), grid()->cellOrigin(3).y + 50 + 40) << "rising";
  fx->advance(0.3);
  EXPECT_TRUE(messages().empty());
  tapCell(6);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0]->getParent()->getPosition(), grid()->cellOrigin(6) + Vec2(85, 50));
  EXPECT_TRUE(effects().empty());
}

TEST_F(LevelGridTest, AnOpenLevelOpensTheWeaponChoiceOverTheGrid) {
  open(1);
  fx->audio().clearCalls();
  tapCell(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "SelectWeapon");
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(effects(), std::vector<std::string>{"tone/scroll.mp3"});
  std::vector<seltest::StubPanel*> panels = seltest::all<seltest::StubPanel>(stage->currentScene);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]->getParent(), grid()->getParent());
  EXPECT_EQ(panels[0]->getZOrder(), 1);
  EXPECT_FALSE(grid()->isTouchEnabled());
  EXPECT_FALSE(menu()->isTouchEnabled());
  // Its back button gives the grid its taps again.
  panels[0]->removeFromParent(true);
  grid()->setTouchEnabled(true);
  menu()->setTouchEnabled(true);
  opened.clear();
  tapCell(0);
  EXPECT_EQ(opened.size(), 1u);
}

// Without the weapon choice a level starts on the loading screen, or straight
// in battle without one.
TEST_F(LevelGridTest, WithoutTheWeaponChoiceTheLevelStarts) {
  struct Case {
    bool loading, battle;
    const char* opens;  // null: nothing
  } cases[] = {{true, true, "LoadingScene"}, {false, true, "GameScene"}, {false, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens ? c.opens : "nothing");
    quvora::qvScreens::clear();
    quvora::installSelectionScreens();
    quvora::qvScreens::install("SelectWeapon", nullptr);
    if (c.loading) stub("LoadingScene");
    if (c.battle) stub("GameScene");
    opened.clear();
    fx->log().clear();
    open(1);
    engine::RefPtr<quvora::qvScene> gridScene(stage->currentScene);  // kept to look at after it left
    tapCell(0);
    fx->step();
    if (c.opens) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].name, c.opens);
      EXPECT_EQ(opened[0].args.level, 1);
      EXPECT_NE(dynamic_cast<seltest::StubScene*>(stage->currentScene), nullptr);
      EXPECT_EQ(gridScene->getParent(), nullptr);
      EXPECT_TRUE(fx->log().contains(std::string("level grid: no weapon choice; level 1 starts through \"") + c.opens));
    } else {
      EXPECT_EQ(stage->currentScene, gridScene.get());
      EXPECT_TRUE(fx->log().contains("level 1 could not be started; staying on the grid"));
      EXPECT_TRUE(grid()->isTouchEnabled());
      EXPECT_TRUE(menu()->isTouchEnabled());
    }
  }
}

TEST_F(LevelGridTest, BackReturnsToTheSeasonPickerWithLevelZero) {
  open(12);
  fx->audio().clearCalls();
  tapOn(menuItemAt(20));
  EXPECT_EQ(effects(), std::vector<std::string>{"tone/btn.mp3"});
  fx->step();
  EXPECT_NE(dynamic_cast<ModelScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 0);
  EXPECT_EQ(game->tollgate, nullptr);
  EXPECT_EQ(game->seasonPage, 0);
}

// The real mall over the grid (code 5): cells and buttons take no taps while
// it is open; its back button removes it, then gives the grid its touch and
// its menu back.
TEST_F(LevelGridTest, MallRoundTripGivesTheTapsBackAndShowsTheNewGold) {
  game->gold = 4321;
  open(1);
  ASSERT_EQ(shownNumber(grid(), Tollgate::kTagGold), 4321);
  tapOn(menuItemAt(90));
  EXPECT_EQ(game->screenId, 5);
  EXPECT_FALSE(grid()->isTouchEnabled());
  EXPECT_FALSE(menu()->isTouchEnabled());
  std::vector<Mall*> malls = seltest::all<Mall>(grid());
  ASSERT_EQ(malls.size(), 1u);
  EXPECT_EQ(malls[0]->getZOrder(), 2);
  // A tap on each cell that no button of the mall covers.
  auto* mallMenu = dynamic_cast<engine::Menu*>(malls[0]->childWithTag(Mall::kTagMenu));
  ASSERT_NE(mallMenu, nullptr);
  int tapped = 0;
  for (int i = 0; i < 8; ++i) {
    if (mallMenu->itemAt(centreOf(cell(i)))) continue;
    tapCell(i);
    ++tapped;
  }
  EXPECT_GT(tapped, 0);
  EXPECT_FALSE(wasOpened("SelectWeapon")) << "no cell answers under the mall";
  EXPECT_TRUE(messages().empty());

  game->gold = 21;
  fx->log().clear();
  tapOn(malls[0]->childWithTag(Mall::kTagMenu)->childWithTag(Mall::kTagBack));
  EXPECT_TRUE(seltest::all<Mall>(grid()).empty());
  EXPECT_FALSE(fx->log().contains("no screen under code"));
  EXPECT_TRUE(grid()->isTouchEnabled());
  EXPECT_TRUE(menu()->isTouchEnabled());
  EXPECT_EQ(shownNumber(grid(), Tollgate::kTagGold), 21);
  tapCell(0);
  EXPECT_TRUE(wasOpened("SelectWeapon"));
}

TEST_F(LevelGridTest, MallMissingKeepsTheGrid) {
  quvora::qvScreens::install("Mall", nullptr);
  open(1);
  tapOn(menuItemAt(90));
  EXPECT_TRUE(fx->log().contains("level grid: the mall could not be opened"));
  EXPECT_EQ(game->screenId, 0);
  tapCell(0);
  EXPECT_TRUE(wasOpened("SelectWeapon"));
}

// A touch the engine cancels, or one lost when the grid's touch went off
// under the finger, leaves the grid taking taps.
TEST_F(LevelGridTest, ALostTouchLeavesTheGridResponsive) {
  open(1);
  fx->touchDown(0, centreOf(cell(0)));
  fx->touchCancel(0, centreOf(cell(0)));
  fx->step();
  EXPECT_FALSE(grid()->touchActive);
  tapCell(0);
  ASSERT_EQ(opened.size(), 1u);

  opened.clear();
  open(1);
  fx->touchDown(0, centreOf(cell(0)));
  grid()->setTouchEnabled(false);
  fx->touchUp(0, centreOf(cell(0)));
  grid()->setTouchEnabled(true);
  fx->step();
  tapCell(0);
  EXPECT_EQ(opened.size(), 1u);
}

// Both counters show at most 1000000000.
TEST_F(LevelGridTest, GoldCountersStopAtOneBillion) {
  struct Case {
    int gold;
    long shown;
  } cases[] = {{0, 0}, {7, 7}, {999999999, 999999999}, {1000000000, 1000000000}, {1500000000, 1000000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    game->gold = c.gold;
    open(1);
    EXPECT_EQ(shownNumber(grid(), Tollgate::kTagGold), c.shown);
    EXPECT_EQ(grid()->childWithTag(Tollgate::kTagGold)->getPositionY(), 460 - 30);
    game->level = 0;
    show(ModelScene::create());
    EXPECT_EQ(shownNumber(game->stroyLayer, StroyLayer::kTagGold), c.shown);
  }
}

TEST_F(LevelGridTest, Screenshot) {
  // Spring with stars and locks and a message; summer breaking level 10's lock.
  screenshotPair(
      "selection_level_grid.png",
      [this] {
        loadLevelFile({record(1, 3, true, true), record(2, 2, true, true), record(3, 1, true, true),
                       record(9, 3, true, true), record(10, 0, true, false)});
        game->gold = 2600;
        open(1);
        tapCell(4);
        fx->advance(0.2);
      },
      [this] {
        open(10);
        fx->advance(0.95);
      },
      [this](qvtest::ScreenCapture& capture) {
        // Four columns and two rows under the title bar, the gaps shared out
        // evenly across and down.
        ASSERT_NE(grid(), nullptr);
        const float titleBar = 65;
        for (int i = 0; i < 8; ++i) {
          const engine::Sprite* cell = grid()->cells->at(i);
          const float w = cell->getContentSize().width, h = cell->getContentSize().height;
          const float gap = (800 - 4 * w) / 5, pitch = (480 - titleBar - 2 * h) / 3 + h;
          capture.expectPlaced({{"a level's cell",
                                 cell,
                                 {gap + (i % 4) * (gap + w), 480 - titleBar - (i / 4 + 1) * pitch},
                                 {0, 0},
                                 0.1f}});
        }
      });
}

// The locked-level message is black on a light card: over the card, the
// letters are solid dark strokes and what shows between them is light.
TEST_F(LevelGridTest, TheLockedMessageReadsBlackOnALightCard) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  loadLevelFile({record(1, 3, true, true)});
  open(1);
  tapCell(4);
  fx->advance(0.2);
  engine::BitmapLabel* message = nullptr;
  for (const auto& c : grid()->getChildren())
    if (!c->getChildren().empty())
      if (auto* l = dynamic_cast<engine::BitmapLabel*>(c->getChildren().front().get())) message = l;
  ASSERT_NE(message, nullptr);
  const engine::formats::Image frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  const engine::Size ls = message->getContentSize();
  const engine::Vec2 l0 = message->toWorld(engine::Vec2(0, 0)),
                     l1 = message->toWorld(engine::Vec2(ls.width, ls.height));
  const engine::Size cs = cell(4)->getContentSize();
  const engine::Vec2 c0 = cell(4)->toWorld(engine::Vec2(0, 0)),
                     c1 = cell(4)->toWorld(engine::Vec2(cs.width, cs.height));
  // The part of the message over the card, 12 px in from the card's edges.
  const int x0 = static_cast<int>(std::max(l0.x, c0.x + 12)), x1 = static_cast<int>(std::min(l1.x, c1.x - 12));
  const int y0 = static_cast<int>(std::max(l0.y, c0.y + 12)), y1 = static_cast<int>(std::min(l1.y, c1.y - 12));
  ASSERT_LT(x0 + 40, x1);
  ASSERT_LT(y0 + 20, y1);
  int dark = 0, light = 0, total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const engine::Rgba p = frame.pixel(x, 479 - y);
      const int lum = (p.r * 3 + p.g * 6 + p.b) / 10;
      dark += lum < 50;
      light += lum > 170;
      ++total;
    }
  EXPECT_GT(dark, total / 12) << "the letters";
  EXPECT_GT(light, total / 2) << "the card behind them";
}

}  // namespace
