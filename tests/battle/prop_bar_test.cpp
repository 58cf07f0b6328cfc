// The prop bar: presses, purchases, locks, placement hints, refusal marker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/Enemy.h"
#include "battle_fixture.h"
#include "battle_scene/GameLayer.h"
#include "engine/menu/menu.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"

using quvora::AStar;
using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::kPropKinds;
using quvora::TipLayerSingle;

namespace purse = quvora::purse;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

class PropBarTest : public battle_testing::BattleFixture {
 protected:
  // A battle of story level 2 with level 1 passed: every kind may be used.
  void openFreeBattle() {
    openEmpty(0, 2);
    Global::instance()->passInfos[1].unlocked = 1;
  }

  // A battle with no props and no gold.
  void openEmpty(int mode, int level) {
    open(mode, level);
    for (int& count : game->propCount) count = 0;
    game->gold = 0;
  }

  // The text of the box's labels.
  static std::string boxText(const engine::Node* node) {
    std::string text;
    if (auto* label = dynamic_cast<const engine::BitmapLabel*>(node)) text += label->getString();
    for (const auto& child : node->getChildren()) text += boxText(child.get());
    return text;
  }

  // A press on the bar's button of that kind.
  void press(int kind) {
    engine::Node* menu = logic->childWithTag(GameLogic::kTagPropBarMenu);
    ASSERT_NE(menu, nullptr);
    engine::Node* item = menu->childWithTag(kind);
    ASSERT_NE(item, nullptr) << "button " << kind;
    logic->propSelectedDone(item);
  }

  TipLayerSingle* box() const {
    for (const auto& child : logic->getChildren())
      if (auto* tip = dynamic_cast<TipLayerSingle*>(child.get())) return tip;
    return nullptr;
  }

  int hints() const {
    int n = 0;
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 7; ++y) n += logic->childWithTag(GameLogic::kTagPlaceHint + 10 * x + y) != nullptr;
    return n;
  }

  int storedCount(int kind) const {
    return engine::SettingsStore::instance().getInt("prop" + std::to_string(kind), -99);
  }

  Enemy* addMonster() {
    auto* enemy = new Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->speed = 60;
    enemy->hitPoints = 100000;
    enemy->initEnemy();
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    return enemy;
  }
};

// What a press does with a count of 0 (with and without gold for one) and
// with a count of 1, for each of the eight kinds.
TEST_F(PropBarTest, PressTableOverTheEightKinds) {
  const int prices[8] = {90, 150, 30, 10, 210, 500, 600, 1200};
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    EXPECT_EQ(GameLogic::propPrice(kind), prices[kind]);

    // Count 0, one unit short of gold: nothing bought, nothing selected.
    openFreeBattle();
    game->gold = prices[kind] - 1;
    press(kind);
    EXPECT_EQ(logic->selectedProp, -1);
    EXPECT_EQ(game->propCount[kind], 0);
    EXPECT_EQ(game->gold, prices[kind] - 1);
    EXPECT_EQ(box(), nullptr);

    // Count 0 with gold for 12: ten are bought, the box tells so and the
    // battle stops under it; count and gold are stored.
    game->gold = 12 * prices[kind];
    press(kind);
    EXPECT_EQ(game->propCount[kind], 10);
    EXPECT_EQ(game->gold, 2 * prices[kind]);
    EXPECT_EQ(storedCount(kind), 10);
    EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", -1), 2 * prices[kind]);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(Global::instance()->tipKind, 6);
    EXPECT_EQ(Global::instance()->selectedPropId, kind);
    EXPECT_TRUE(logic->isStopped);
    EXPECT_NE(logic->childWithTag(GameLogic::kTagPropBarDim), nullptr);
    EXPECT_EQ(boxText(box()).rfind("购买", 0), 0u);

    // Count 1: a ground prop is selected with its marker and hints; an
    // instant prop is used at once.
    fx->scene()->removeAllChildren(true);
    fx->step();
    openFreeBattle();
    game->propCount[kind] = 1;
    press(kind);
    if (kind <= 3) {
      EXPECT_EQ(logic->selectedProp, kind);
      EXPECT_NE(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);
      EXPECT_GT(hints(), 0);
      EXPECT_EQ(game->propCount[kind], 1) << "spent only when placed";
    } else {
      EXPECT_EQ(logic->selectedProp, -1);
      EXPECT_EQ(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);
      EXPECT_EQ(game->propCount[kind], 0);
      EXPECT_EQ(storedCount(kind), 0);
    }
    EXPECT_EQ(logic->rageGauge == logic->rageMax, kind == 4);
    EXPECT_EQ(logic->hailRunning, kind == 5);
    EXPECT_EQ(logic->rainRunning, kind == 6);
    EXPECT_FALSE(logic->lightningRunning) << "no monster to strike";
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// The rules ahead of the count: the hail and rain-of-fire locks, the first
// wave of level 1, a second press, a spell already falling.
TEST_F(PropBarTest, PressRules) {
  Global* global = Global::instance();
  engine::SettingsStore& store = engine::SettingsStore::instance();
  struct Case {
    const char* name;
    int level;
    int mode;
    int wave;
    int guideStep;
    bool hailTutorialDone;
    bool levelOnePassed;
    int kind;
    bool lockMessage;
    bool used;  // spent or selected
  };
  const Case cases[] = {
      {"level 1 wave 1: roadblock does nothing", 1, 0, 1, 0, true, false, 3, false, false},
      {"level 1 wave 1: hail after its lesson does nothing", 1, 0, 1, 0, true, false, 5, false, false},
      {"level 1 wave 1: the trap works", 1, 0, 1, 0, false, false, 0, false, true},
      {"level 1 wave 2: the roadblock works", 1, 0, 2, 0, false, false, 3, false, true},
      {"level 1: hail before its lesson is locked", 1, 0, 2, 0, false, false, 5, true, false},
      {"level 1 wave 1: the hail lock comes first", 1, 0, 1, 0, false, false, 5, true, false},
      {"level 1: hail after its lesson", 1, 0, 2, 0, true, false, 5, false, true},
      {"level 1: hail at step 90", 1, 0, 2, 90, false, false, 5, false, true},
      {"endless round 1: hail free once level 1 is passed", 1, 1, 1, 0, false, true, 5, false, true},
      {"endless round 1: hail locked before level 1 is passed", 1, 1, 1, 0, false, false, 5, true, false},
      {"endless round 1: hail free after its lesson", 1, 1, 1, 0, true, false, 5, false, true},
      {"endless round 3: hail locked before level 1 is passed", 3, 1, 1, 0, false, false, 5, true, false},
      {"level 1 replayed after its pass: hail free", 1, 0, 2, 0, false, true, 5, false, true},
      {"level 2: hail is free", 2, 0, 1, 0, false, true, 5, false, true},
      {"rain of fire before level 1 is passed", 2, 0, 1, 0, false, false, 6, true, false},
      {"rain of fire at step 90", 2, 0, 1, 90, false, false, 6, false, true},
      {"rain of fire once level 1 is passed", 2, 0, 1, 0, false, true, 6, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openEmpty(c.mode, c.level);
    game->waveNumber = c.wave;
    global->guideStep = c.guideStep;
    global->passInfos[1].unlocked = c.levelOnePassed;
    store.setBool("isUnlockHail", c.hailTutorialDone);
    game->propCount[c.kind] = 2;
    press(c.kind);
    EXPECT_EQ(logic->childWithTag(GameLogic::kTagLockMessage) != nullptr, c.lockMessage);
    const bool used = game->propCount[c.kind] == 1 || logic->selectedProp == c.kind;
    EXPECT_EQ(used, c.used);
    if (c.lockMessage) {
      fx->step(119, kFrame);
      EXPECT_NE(logic->childWithTag(GameLogic::kTagLockMessage), nullptr) << "rises for 2 s";
      fx->step(3, kFrame);
      EXPECT_EQ(logic->childWithTag(GameLogic::kTagLockMessage), nullptr) << "gone after 2 s";
    }
    global->guideStep = 0;
    store.setBool("isUnlockHail", false);
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// Endless round 1 with the story's level 1 passed, through the finger on the
// prop bar: no cover over the hail, no lock message, and the hail falls.
TEST_F(PropBarTest, EndlessRoundOneHailFollowsTheStorysPass) {
  Global::instance()->passInfos[1].unlocked = 1;
  engine::SettingsStore::instance().setBool("isUnlockHail", false);
  openEmpty(1, 1);
  runCountdown();
  fx->step(1, kFrame);
  game->propCount[5] = 1;
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagHailCover), nullptr);
  engine::Node* menu = logic->childWithTag(GameLogic::kTagPropBarMenu);
  ASSERT_NE(menu, nullptr);
  engine::Node* hail = menu->childWithTag(5);
  ASSERT_NE(hail, nullptr);
  fx->tap(menu->toWorld(hail->getPosition()));
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagLockMessage), nullptr);
  EXPECT_TRUE(logic->hailRunning);
  EXPECT_EQ(game->propCount[5], 0);
}

TEST_F(PropBarTest, SecondPressCancelsAndAnotherMovesTheMarker) {
  openFreeBattle();
  game->propCount[0] = game->propCount[1] = 1;
  press(0);
  engine::Node* marker = logic->childWithTag(GameLogic::kTagSelectMarker);
  ASSERT_NE(marker, nullptr);
  const Vec2 trapMarker = marker->getPosition();
  press(0);
  EXPECT_EQ(logic->selectedProp, -1);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);
  EXPECT_EQ(hints(), 0);

  press(0);
  press(1);
  EXPECT_EQ(logic->selectedProp, 1);
  marker = logic->childWithTag(GameLogic::kTagSelectMarker);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->getPosition(), logic->propButtonPoints[1] + Vec2(32, 31));
  EXPECT_NE(marker->getPosition(), trapMarker);
}

TEST_F(PropBarTest, ARunningSpellIsNotSpentAgain) {
  openFreeBattle();
  for (int kind : {5, 6}) {
    SCOPED_TRACE(kind);
    game->propCount[kind] = 2;
    press(kind);
    press(kind);
    EXPECT_EQ(game->propCount[kind], 1);
    EXPECT_EQ(logic->selectedProp, -1);
  }
}

// The gold purchase of a press on an empty kind, then the box's OK.
TEST_F(PropBarTest, GoldPurchaseTable) {
  struct Case {
    int kind;
    int gold;
    int bought;
  };
  const Case cases[] = {{2, 95, 3}, {7, 1199, 0}, {7, 5000, 4}, {3, 100, 10}, {3, 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " gold " << c.gold);
    openFreeBattle();
    game->gold = c.gold;
    press(c.kind);
    EXPECT_EQ(game->propCount[c.kind], c.bought);
    EXPECT_EQ(game->gold, c.gold - c.bought * GameLogic::propPrice(c.kind));
    EXPECT_EQ(box() != nullptr, c.bought > 0);
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// 0 bombs and 95 gold: 3 bombs, the box names them, and after its OK the bomb
// is selected with its hints and the battle goes on.
TEST_F(PropBarTest, BoughtBombIsSelectedAfterTheBox) {
  openFreeBattle();
  runCountdown();
  game->gold = 95;
  press(2);
  std::unique_ptr<char, decltype(&std::free)> name(Global::getPropName(2), &std::free);
  ASSERT_NE(box(), nullptr);
  EXPECT_NE(boxText(box()).find(std::string("购买") + name.get() + "成功！"), std::string::npos);
  EXPECT_EQ(game->propCount[2], 3);
  EXPECT_EQ(game->gold, 5);
  game->gameLayer->useProp(Global::instance()->selectedPropId);  // what the box's OK does
  EXPECT_EQ(logic->selectedProp, 2);
  EXPECT_NE(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);
  EXPECT_GT(hints(), 0);
}

// A spell bought through the box is used and leaves nothing selected, so
// taps on the map strike again.
TEST_F(PropBarTest, BoughtSpellLeavesNothingSelected) {
  for (int kind = 4; kind <= 7; ++kind) {
    SCOPED_TRACE(kind);
    openFreeBattle();
    runCountdown();
    game->gold = 5000;
    press(kind);
    ASSERT_GT(game->propCount[kind], 0);
    const int bought = game->propCount[kind];
    game->gameLayer->useProp(kind);
    EXPECT_EQ(logic->selectedProp, -1);
    EXPECT_EQ(game->propCount[kind], bought - 1);
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

TEST_F(PropBarTest, BuyPropsOfferTable) {
  struct Case {
    int gold;
    int lightning;
    int rain;
  };
  for (const Case& c : {Case{3000, 2, 1}, Case{1000, 0, 1}, Case{500, 0, 0}, Case{9000, 5, 5}}) {
    SCOPED_TRACE(c.gold);
    openFreeBattle();
    game->gold = c.gold;
    logic->purchaseProp();
    EXPECT_EQ(game->propCount[7], c.lightning);
    EXPECT_EQ(game->propCount[6], c.rain);
    EXPECT_EQ(game->gold, c.gold - 1200 * c.lightning - 600 * c.rain);
    const bool bought = c.lightning + c.rain > 0;
    EXPECT_EQ(logic->isStopped, bought);
    if (bought) {
      EXPECT_EQ(Global::instance()->tipKind, 11);
      EXPECT_EQ(storedCount(7), c.lightning);
      EXPECT_EQ(storedCount(6), c.rain);
    }
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// The bar's purchase when the settings cannot be written (a folder where the
// store writes its temporary file): a tap on the bar's button with no bombs
// and gold for three buys nothing, in memory or on disk; the box that says
// so replaces the success box, and its OK gives the battle back with nothing
// selected. The offer of props bought from its box behaves the same.
TEST_F(PropBarTest, PurchaseWhoseSettingsCannotBeWrittenChangesNothing) {
  const std::string blocked = fx->writablePath() + engine::SettingsStore::kFileName + ".tmp";
  for (const bool offer : {false, true}) {
    SCOPED_TRACE(offer ? "the props offer" : "a tap on the bar");
    engine::SettingsStore& store = engine::SettingsStore::instance();
    openFreeBattle();
    runCountdown();
    game->gold = offer ? 3000 : 95;
    store.setInt("gold", game->gold);
    for (int k = 0; k < kPropKinds; ++k) store.setInt("prop" + std::to_string(k), 0);
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    fx->log().clear();
    if (offer) {
      logic->purchaseProp();
    } else {
      engine::Node* item = logic->childWithTag(GameLogic::kTagPropBarMenu)->childWithTag(2);
      ASSERT_NE(item, nullptr);
      const engine::Rect b = item->boundingBox();
      fx->tap(item->getParent()->toWorld(b.origin + Vec2(b.size.width / 2, b.size.height / 2)));
      fx->step();
    }
    EXPECT_EQ(game->gold, offer ? 3000 : 95);
    for (int k = 0; k < kPropKinds; ++k) EXPECT_EQ(game->propCount[k], 0) << k;
    EXPECT_TRUE(fx->log().contains("the purchase was not stored"));
    EXPECT_EQ(logic->childWithTag(GameLogic::kTagPropBarDim), nullptr);
    TipLayerSingle* notice = game->tipLayer;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(boxText(notice), purse::kNotStoredText);
    EXPECT_TRUE(logic->isStopped);

    fx->step(60, kFrame);  // the box settles
    engine::Node* ok = nullptr;
    for (const auto& child : notice->getChildren())
      if (engine::Node* menu = child->childWithTag(TipLayerSingle::kTagMenu))
        ok = menu->childWithTag(TipLayerSingle::kOk);
    ASSERT_NE(ok, nullptr);
    const engine::Rect okBox = ok->boundingBox();
    fx->tap(ok->getParent()->toWorld(okBox.origin + Vec2(okBox.size.width / 2, okBox.size.height / 2)));
    fx->step(30, kFrame);
    EXPECT_FALSE(logic->isStopped) << "the battle goes on";
    EXPECT_EQ(logic->selectedProp, -1);
    EXPECT_EQ(game->propCount[2], 0);

    rmdir(blocked.c_str());
    ASSERT_TRUE(store.flush());  // a later write stores none of the purchase
    engine::SettingsStore::reset();
    engine::SettingsStore& disk = engine::SettingsStore::instance();
    EXPECT_EQ(disk.getInt("gold", -1), offer ? 3000 : 95);
    for (int k = 0; k < kPropKinds; ++k) EXPECT_EQ(disk.getInt("prop" + std::to_string(k), -1), 0) << k;
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// Roadblock hints only where every entrance keeps a path to the garden and
// the cell is free; other ground props on every free cell.
TEST_F(PropBarTest, RoadblockHintsKeepEveryEntranceOpen) {
  openFreeBattle();
  game->propCount[3] = 1;
  game->propCount[0] = 1;
  // A wall of roadblocks along column 4 but one cell, so that several
  // cells would cut the map in two.
  for (int y = 0; y < 7; ++y)
    if (y != 1 && !map->blockedGrid[4 * 7 + y] && !map->occupiedGrid[4 * 7 + y]) {
      map->blockedGrid[4 * 7 + y] = 1;
      map->occupiedGrid[4 * 7 + y] = 1;
    }
  press(3);
  int shown = 0, cuts = 0;
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 7; ++y) {
      const int i = x * 7 + y;
      const bool hint = logic->childWithTag(GameLogic::kTagPlaceHint + 10 * x + y) != nullptr;
      bool open = !map->noPlaceGrid[i] && !map->occupiedGrid[i] && !map->blockedGrid[i];
      if (open) {
        map->blockedGrid[i] = 1;
        for (std::size_t e = 0; e < map->getEntryArray()->count(); ++e) {
          AStar finder;
          finder.setMapHandler(map);
          finder.setStartPoint(target());
          finder.setEndPoint(entranceTile(static_cast<int>(e)));
          finder.startSearch();
          std::vector<Vec2> path;
          finder.getPathList(path);
          if (path.empty()) open = false;
        }
        map->blockedGrid[i] = 0;
        if (!open) ++cuts;
      }
      EXPECT_EQ(hint, open) << "cell " << x << "," << y;
      shown += hint;
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(cuts, 0) << "the wall makes some cells cut an entrance off";

  press(0);  // the trap: every cell not taken
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 7; ++y)
      EXPECT_EQ(logic->childWithTag(GameLogic::kTagPlaceHint + 10 * x + y) != nullptr, !map->occupiedGrid[x * 7 + y]);
}

TEST_F(PropBarTest, WinterHintsAreTinted) {
  for (int level : {24, 25, 32}) {
    SCOPED_TRACE(level);
    openEmpty(0, level);
    game->propCount[0] = 1;
    press(0);
    engine::Node* hint = nullptr;
    for (int i = 0; i < 70 && !hint; ++i) hint = logic->childWithTag(GameLogic::kTagPlaceHint + 10 * (i / 7) + i % 7);
    ASSERT_NE(hint, nullptr);
    const engine::Rgb tint = hint->getColor();
    const bool winter = level >= 25;
    EXPECT_EQ(tint.r == 96 && tint.g == 96 && tint.b == 100, winter);
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

TEST_F(PropBarTest, RefusalMarkerLastsAThirdOfASecond) {
  openFreeBattle();
  runCountdown();
  logic->drawNoSelected(Vec2(3, 3));
  engine::Node* marker = logic->childWithTag(GameLogic::kTagRefusalMarker);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->getPosition(), map->positionForTileCoord(Vec2(3, 3)) + Vec2(100, 0));
  fx->step(6, kFrame);
  logic->drawNoSelected(Vec2(5, 1));  // a second refusal within 0.3 s: no new marker
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagRefusalMarker), marker);
  fx->step(14, kFrame);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagRefusalMarker), nullptr);
  fx->step(30, kFrame);
  logic->drawNoSelected(Vec2(5, 1));
  EXPECT_NE(logic->childWithTag(GameLogic::kTagRefusalMarker), nullptr);
  fx->step(20, kFrame);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagRefusalMarker), nullptr);
}

// The bar: eight buttons by kind, the right column's locks while level 1 is
// not passed, the weapon icon above the left column.
TEST_F(PropBarTest, BarLayout) {
  open(0, 1);
  engine::Node* menu = logic->childWithTag(GameLogic::kTagPropBarMenu);
  ASSERT_NE(menu, nullptr);
  for (int kind = 0; kind < 8; ++kind) EXPECT_NE(menu->childWithTag(kind), nullptr) << kind;
  const float b = 61;  // a bar cell's height ("game_prop_bg.png"); cells stand b + 15 apart
  EXPECT_EQ(logic->propButtonPoints[0], Vec2(10, 480 - 89 - b - 4 * (b + 15)));
  EXPECT_EQ(logic->propButtonPoints[3], Vec2(10, 480 - 89 - b - (b + 15)));
  EXPECT_EQ(logic->propButtonPoints[7], Vec2(724, 480 - 165 - b));
  EXPECT_EQ(logic->propButtonPoints[4], Vec2(724, 480 - 165 - b - 3 * (b + 15)));
  EXPECT_EQ(menu->childWithTag(2)->getPosition(), logic->propButtonPoints[0] + Vec2(30, 33))
      << "the bomb at the bottom";
  EXPECT_EQ(menu->childWithTag(0)->getPosition(), logic->propButtonPoints[2] + Vec2(30, 33)) << "the trap third";
  for (int r : {1, 3}) {
    EXPECT_NE(logic->childWithTag(GameLogic::kTagPropCover + r), nullptr);
    EXPECT_NE(logic->childWithTag(GameLogic::kTagPropLock + r), nullptr);
  }
  ASSERT_NE(logic->weaponIcon, nullptr);
  EXPECT_EQ(logic->weaponIcon->getPosition(), logic->propButtonPoints[3] + Vec2(33, 33 + b + 13));

  // Covers are drawn at set-up: with level 1 passed there are none.
  fx->scene()->removeAllChildren(true);
  fx->step();
  Global::instance()->passInfos[1].unlocked = 1;
  open(0, 2);
  ASSERT_TRUE(Global::instance()->passInfos[1].unlocked);
  for (int r : {1, 3}) EXPECT_EQ(logic->childWithTag(GameLogic::kTagPropCover + r), nullptr);
}

}  // namespace
