#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "battle/WaveTables.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "state/FileUtil.h"
#include "state/Weapon.h"
#include "tests/battle/battle_fixture.h"

using quvora::AStar;
using quvora::Enemy;
using quvora::Entry;
using quvora::FileUtil;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::Global;
using quvora::kMapCells;
using quvora::kPassCount;
using quvora::kWaveGold;
using quvora::PassInfo;
using quvora::Prop;
using quvora::shortestWayOut;
using quvora::storyWaveTable;
using quvora::Weapon;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

class BattleTouchTest : public battle_testing::BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    if (!fx) return;
    game->setWeapon(engine::makeAutoreleased<Weapon>());
  }

  // A story battle past its countdown and its first wave start, with no
  // monster but the test's own.
  void openQuiet(int level = 3) {
    open(0, level);
    runCountdown();
    fx->step(1, kFrame);
    logic->spawnEnabled = false;
    logic->enemyArray->removeAll();
  }

  Enemy* addMonster(Vec2 at) {
    auto* e = engine::makeAutoreleased<Enemy>();
    e->logic = logic;
    e->initEnemy();
    e->body->setPosition(at);
    logic->addChild(e->body, 2);
    e->isDead = false;
    e->hitPoints = 10;
    logic->enemyArray->append(e);
    return e;
  }

  Vec2 centreOf(int x, int y) const {
    return map->positionForTileCoord(Vec2(static_cast<float>(x), static_cast<float>(y))) + Vec2(130, 30);
  }
  static int cellIndex(int x, int y) { return x * 7 + y; }
  bool isFree(int x, int y) const {
    const int i = cellIndex(x, y);
    return !map->blockedGrid[i] && !map->propGrid[i] && !map->occupiedGrid[i];
  }

  bool allEntrancesReach() const {
    for (Entry* entry : *map->getEntryArray()) {
      AStar finder;
      finder.setMapHandler(map);
      finder.setStartPoint(map->targetEntry->tile);
      finder.setEndPoint(entry->tile);
      finder.startSearch();
      std::vector<Vec2> path;
      finder.getPathList(path);
      if (path.empty()) return false;
    }
    return true;
  }

  // A HUD button of the test: a 60 x 60 sprite on the battle node.
  engine::Sprite* button(Vec2 at) {
    engine::Sprite* s = engine::Sprite::create();
    s->setContentSize(engine::Size(60, 60));
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setPosition(at);
    logic->addChild(s, 5);
    return s;
  }

  Weapon* weapon() const { return game->weapon; }

  struct Grids {
    uint8_t blocked[kMapCells], noPlace[kMapCells], prop[kMapCells], occupied[kMapCells];
    bool operator==(const Grids& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
  };
  Grids grids() const {
    Grids g;
    std::memcpy(g.blocked, map->blockedGrid, kMapCells);
    std::memcpy(g.noPlace, map->noPlaceGrid, kMapCells);
    std::memcpy(g.prop, map->propGrid, kMapCells);
    std::memcpy(g.occupied, map->occupiedGrid, kMapCells);
    return g;
  }
};

// Placement: a trap on a free tile, on a tile refused for roadblocks, a tap
// on an occupied cell, a tap outside the map, taps on the map's right and
// bottom edges.
TEST_F(BattleTouchTest, PlacementTable) {
  openQuiet();
  int fx0 = -1, fy0 = -1, ox = -1, oy = -1;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 7; ++y) {
      if (fx0 < 0 && isFree(x, y)) fx0 = x, fy0 = y;
      if (ox < 0 && map->occupiedGrid[cellIndex(x, y)]) ox = x, oy = y;
    }
  ASSERT_GE(fx0, 0);
  ASSERT_GE(ox, 0);

  // A trap on a free tile: placed, the selection cleared; the next tap there swings.
  logic->selectedProp = Prop::kTrap;
  fx->tap(centreOf(fx0, fy0));
  EXPECT_EQ(logic->selectedProp, -1);
  EXPECT_FALSE(weapon()->isSwinging) << "a placement strikes nothing";
  fx->tap(centreOf(fx0, fy0));
  EXPECT_TRUE(weapon()->isSwinging);
  EXPECT_EQ(weapon()->tapPoint, centreOf(fx0, fy0));
  weapon()->isSwinging = false;

  // Only roadblocks look at the roadblock refusal.
  map->noPlaceGrid[cellIndex(fx0, fy0)] = 1;
  logic->selectedProp = Prop::kSpikes;
  fx->tap(centreOf(fx0, fy0));
  EXPECT_EQ(logic->selectedProp, -1);
  map->noPlaceGrid[cellIndex(fx0, fy0)] = 0;

  // An occupied cell cancels the selection and its markers.
  logic->selectedProp = Prop::kBomb;
  for (int tag : {3999, 59999, 30000 + 10 * fx0 + fy0, 30096}) logic->addChild(engine::Sprite::create(), 3, tag);
  fx->tap(centreOf(ox, oy));
  EXPECT_EQ(logic->selectedProp, -1);
  for (int tag : {3999, 59999, 30000 + 10 * fx0 + fy0, 30096}) EXPECT_EQ(logic->childWithTag(tag), nullptr) << tag;

  // Outside the map, and on its right and bottom edges: nothing, the
  // selection kept, no grid touched.
  logic->disEnableMenu();  // the prop bar's buttons stand beside the map
  for (Vec2 p : {Vec2(50, 200), Vec2(750, 200), Vec2(700, 200), Vec2(300, 0), Vec2(700, 0)}) {
    logic->selectedProp = Prop::kRoadblock;
    const Grids before = grids();
    fx->tap(p);
    EXPECT_EQ(logic->selectedProp, Prop::kRoadblock) << p.x << "," << p.y;
    EXPECT_TRUE(grids() == before) << p.x << "," << p.y;
    EXPECT_FALSE(weapon()->isSwinging);
  }
  // Without a selection the edge still belongs to the map: the weapon swings.
  logic->selectedProp = -1;
  fx->tap(Vec2(700, 0));
  EXPECT_TRUE(weapon()->isSwinging);
}

// A roadblock that would cut an entrance off is refused and marks the cell,
// which is then refused at once; one that keeps every entrance reachable
// becomes a wall.
TEST_F(BattleTouchTest, RoadblocksKeepEveryEntranceReachable) {
  openQuiet();
  logic->isStopped = true;  // placements do not look at the stop
  // Walls everywhere but L-shaped corridors from the garden to each entrance.
  const Vec2 t = map->targetEntry->tile;
  std::memset(map->blockedGrid, 1, kMapCells);
  auto open = [&](int x, int y) { map->blockedGrid[cellIndex(x, y)] = 0; };
  for (Entry* entry : *map->getEntryArray()) {
    const int ex = static_cast<int>(entry->tile.x), ey = static_cast<int>(entry->tile.y);
    const int tx = static_cast<int>(t.x), ty = static_cast<int>(t.y);
    for (int x = std::min(tx, ex); x <= std::max(tx, ex); ++x) open(x, ty);
    for (int y = std::min(ty, ey); y <= std::max(ty, ey); ++y) open(ex, y);
  }
  ASSERT_TRUE(allEntrancesReach());
  // A corridor cell that cuts, and a walled cell that cuts nothing.
  int cut = -1, spare = -1;
  for (int i = 0; i < static_cast<int>(kMapCells); ++i) {
    const int x = i / 7, y = i % 7;
    if (Vec2(static_cast<float>(x), static_cast<float>(y)) == t) continue;
    bool isEntrance = false;
    for (Entry* entry : *map->getEntryArray())
      isEntrance |= entry->tile == Vec2(static_cast<float>(x), static_cast<float>(y));
    if (isEntrance) continue;
    if (map->blockedGrid[i] == 0 && cut < 0) {
      map->blockedGrid[i] = 1;
      if (!allEntrancesReach()) cut = i;
      map->blockedGrid[i] = 0;
    } else if (map->blockedGrid[i] == 1 && spare < 0) {
      spare = i;
    }
  }
  ASSERT_GE(cut, 0);
  ASSERT_GE(spare, 0);
  for (int i : {cut, spare}) {
    map->occupiedGrid[i] = 0;
    map->propGrid[i] = 0;
    map->noPlaceGrid[i] = 0;
  }
  map->blockedGrid[spare] = 0;

  logic->selectedProp = Prop::kRoadblock;
  fx->tap(centreOf(cut / 7, cut % 7));
  EXPECT_EQ(map->blockedGrid[cut], 0);
  EXPECT_EQ(map->noPlaceGrid[cut], 1);
  EXPECT_EQ(logic->selectedProp, Prop::kRoadblock) << "refused: nothing spent";
  EXPECT_TRUE(allEntrancesReach());

  // With every wall gone a search would now allow the cell: the mark
  // refuses it without one.
  std::memset(map->blockedGrid, 0, kMapCells);
  fx->tap(centreOf(cut / 7, cut % 7));
  EXPECT_EQ(map->blockedGrid[cut], 0);
  EXPECT_EQ(logic->selectedProp, Prop::kRoadblock);

  fx->tap(centreOf(spare / 7, spare % 7));
  EXPECT_EQ(map->blockedGrid[spare], 1) << "the roadblock stays a wall";
  EXPECT_EQ(logic->selectedProp, -1);
}

// The body box grown by 30 px: +25 strikes, +35 swings at the point; of two
// overlapping monsters only the earlier; stun times by weapon.
TEST_F(BattleTouchTest, StrikesTheFirstMonsterUnderTheFinger) {
  openQuiet();
  Enemy* first = addMonster(Vec2(300, 200));
  Enemy* second = addMonster(Vec2(300, 200));
  const engine::Rect box = first->body->boundingBox();
  auto weaponSounds = [&] {
    int n = 0;
    for (const std::string& call : fx->audio().calls()) n += call.rfind("playEffect tone/weapon_", 0) == 0;
    return n;
  };
  fx->tap(Vec2(box.maxX() + 35, box.midY()));
  EXPECT_TRUE(weapon()->isSwinging) << "a miss swings";
  EXPECT_FALSE(first->isTapped);
  EXPECT_EQ(weaponSounds(), 0) << "a miss is silent";
  weapon()->isSwinging = false;

  fx->tap(Vec2(box.maxX() + 25, box.midY()));
  EXPECT_TRUE(first->isTapped);
  EXPECT_EQ(weaponSounds(), 1);
  EXPECT_FALSE(second->isTapped);
  EXPECT_FALSE(first->hitApplied);
  EXPECT_EQ(weapon()->tapPoint, Vec2(box.maxX() + 25, box.midY()));

  struct Case {
    int weaponId;
    float stun;
  } cases[] = {{3, 0.4f}, {5, 1.0f}, {0, 0.2f}, {7, 0.2f}, {10, 0.2f}};
  for (const Case& c : cases) {
    weapon()->isSwinging = false;
    weapon()->weaponId = c.weaponId;
    first->isTapped = false;
    fx->tap(Vec2(300, 200));
    EXPECT_TRUE(first->isTapped) << c.weaponId;
    EXPECT_FLOAT_EQ(first->stunTime, c.stun) << c.weaponId;
  }
  EXPECT_TRUE(first->weapon7Effect);
  EXPECT_FLOAT_EQ(first->bleedDuration, 6);
  EXPECT_TRUE(first->weapon10Effect);
  EXPECT_EQ(logic->areaHitMax, 5);
  EXPECT_EQ(first->areaRect.size.width, box.size.width + 200);

  // During a swing the map takes no tap, the HUD still does.
  first->isTapped = false;
  logic->pauseButton = button(Vec2(300, 200));
  fx->tap(Vec2(300, 200));
  EXPECT_FALSE(first->isTapped);
  EXPECT_TRUE(logic->isStopped) << "the pause toggle under the same point";
}

// The in-place pause halts and resumes; the menu button asks for the pause
// dialog; the weapon icon opens the mall.
TEST_F(BattleTouchTest, HudButtons) {
  openQuiet();
  Enemy* stunned = addMonster(Vec2(300, 200));
  logic->pauseButton = button(Vec2(740, 450));
  logic->descPanel = button(Vec2(400, 450));
  fx->audio().clearCalls();
  fx->tap(Vec2(740, 450));
  EXPECT_TRUE(logic->isStopped);
  EXPECT_EQ(fx->audio().calls(), std::vector<std::string>{"playEffect tone/btn.mp3"});
  EXPECT_EQ(logic->descPanel, nullptr);
  engine::Node* image = game->gameLayer->childWithTag(2200);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getPosition(), Vec2(400, 459));
  EXPECT_EQ(image->getZOrder(), 1);
  fx->tap(Vec2(300, 200));
  EXPECT_FALSE(stunned->isTapped) << "no strike while halted";

  stunned->isStunned = true;
  logic->pauseButton = button(Vec2(740, 450));
  fx->tap(Vec2(740, 450));
  EXPECT_FALSE(logic->isStopped);
  EXPECT_FALSE(stunned->isStunned);
  EXPECT_EQ(game->gameLayer->childWithTag(2200), nullptr);

  logic->menuButton = button(Vec2(40, 450));
  fx->tap(Vec2(40, 450));
  EXPECT_EQ(game->battleStatus, 3);
  EXPECT_FALSE(logic->savedStopped);
  EXPECT_TRUE(logic->isStopped);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  logic->menuButton->removeFromParent(true);
  logic->menuButton = nullptr;

  // The mall from the weapon icon, and the battle back when it closes.
  logic->resumeBattle();  // the pause dialog's resume
  EXPECT_FALSE(logic->isStopped);
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());
  quvora::qvScreens::install("Mall", [](const quvora::ScreenArgs& args) -> engine::Node* {
    EXPECT_EQ(args.code, 1);
    return quvora::qvLayer::create();
  });
  logic->weaponIcon = button(Vec2(560, 450));  // clear of the prop bar, which takes taps again
  const std::size_t children = game->gameLayer->getChildrenCount();
  fx->tap(Vec2(560, 450));
  EXPECT_EQ(game->screenId, 1);
  EXPECT_EQ(game->gameLayer->getChildrenCount(), children + 1);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  const float gauge = logic->rageGauge;
  fx->step(10, kFrame);
  EXPECT_FLOAT_EQ(logic->rageGauge, gauge) << "the battle node is paused";
  ASSERT_NE(quvora::qvMenuHost::forCode(1), nullptr);
  quvora::qvMenuHost::forCode(1)->enableMenu();
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());
  fx->step(10, kFrame);
  EXPECT_GT(logic->rageGauge, gauge);
  quvora::qvScreens::install("Mall", {});
}

// Level 3's corner by the wall at (2, 4): a monster at (1, 4) keeps (0, 4),
// (1, 5) and (1, 3) as its ways out. Roadblocks tapped on all three: the one
// that would wall it in is refused with the refusal marker, its hint is not
// offered, and the monster walks on without crossing a wall. A carrier
// heads home, a walker to the garden.
TEST_F(BattleTouchTest, ARoadblockNeverWallsAMonsterIn) {
  struct Case {
    const char* name;
    bool carrier;
  };
  for (Case c : {Case{"carrier going home", true}, Case{"walker going to the garden", false}}) {
    SCOPED_TRACE(c.name);
    openQuiet(3);
    ASSERT_EQ(map->blockedGrid[cellIndex(2, 4)], 1) << "level 3's wall beside the corner";
    game->propCount[Prop::kRoadblock] = 5;
    game->gold = 1000;
    const int vegetables = logic->vegetablesLeft;
    engine::RefPtr<Enemy> e(addMonster(waypointOf(Vec2(1, 4))));  // held past its escape
    e->hitPoints = 1e6f;
    e->speed = 60;
    if (c.carrier) {
      e->carrying = true;
      e->returning = 1;
      e->tilePath = shortestWayOut(map, map->getEntryArray(), Vec2(1, 4));
    } else {
      e->getPath(Vec2(1, 4), target());
    }
    ASSERT_FALSE(e->tilePath.empty());
    e->startOnPath();

    int placed = 0;
    for (Vec2 wall : {Vec2(0, 4), Vec2(1, 5), Vec2(1, 3)}) {
      const int x = static_cast<int>(wall.x), y = static_cast<int>(wall.y);
      logic->removeChildWithTag(GameLogic::kTagRefusalMarker);
      logic->selectedProp = Prop::kRoadblock;
      logic->propTipInfo();
      const bool hinted = logic->childWithTag(GameLogic::kTagPlaceHint + 10 * x + y) != nullptr;
      fx->tap(centreOf(x, y));
      const bool accepted = map->blockedGrid[cellIndex(x, y)] == 1;
      EXPECT_EQ(hinted, accepted) << "the hint follows the placement at (" << x << ", " << y << ")";
      placed += accepted;
      if (!accepted) {
        EXPECT_NE(logic->childWithTag(GameLogic::kTagRefusalMarker), nullptr) << "refusal shown";
        EXPECT_EQ(logic->selectedProp, Prop::kRoadblock) << "refused: the selection stays";
        EXPECT_EQ(map->noPlaceGrid[cellIndex(x, y)], 0) << "a monster moves on: not refused for good";
        logic->clearPropSelection();
      }
      EXPECT_TRUE(logic->monstersKeepTheirWays());
      fx->step(1, kFrame);  // the monsters re-route
    }
    EXPECT_EQ(placed, 2) << "the third wall would close the corner";
    EXPECT_EQ(map->blockedGrid[cellIndex(1, 3)], 0);

    // It walks on: never onto a wall, and out of the corner.
    bool crossedWall = false, leftCorner = false;
    for (int frame = 0; frame < 60 * 10 && !e->isDead; ++frame) {
      fx->step(1, kFrame);
      if (e->isDead || !e->body) break;
      const Vec2 tile = map->tileCoordForPosition(e->body->getPosition() - Vec2(100, 0));
      crossedWall |= map->blockedGrid[cellIndex(static_cast<int>(tile.x), static_cast<int>(tile.y))] == 1;
      leftCorner |= tile != Vec2(1, 4);
    }
    EXPECT_FALSE(crossedWall);
    EXPECT_TRUE(leftCorner) << "it does not stand for ever";
    if (c.carrier) {
      EXPECT_LE(logic->vegetablesLeft, vegetables) << "a carrier that got home took its vegetable";
    }
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// A tap strikes; once the swing has killed the monster its coins fly to the
// HUD and land in the gold and the store.
TEST_F(BattleTouchTest, ATapsKillPaysItsCoinsIntoTheGold) {
  openQuiet(3);
  game->gold = 50;
  Enemy* e = addMonster(Vec2(400, 250));
  fx->tap(Vec2(400, 250));
  ASSERT_TRUE(e->isTapped);
  // What the swing does to it when it lands.
  e->hitPoints = 0;
  e->isDead = true;
  fx->step(1, kFrame);
  ASSERT_NE(e->goldDrop, nullptr);
  const int pay = static_cast<int>(storyWaveTable[2][0][kWaveGold]);
  for (int frame = 0; frame < 300 && game->gold == 50; ++frame) fx->step(1, kFrame);
  EXPECT_EQ(game->gold, 50 + pay);
  engine::SettingsStore::reset();
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", -1), 50 + pay);
}

// Level 1 from the countdown to the win, by taps on the monsters. The swing
// that lands a tap belongs to the combat rules; here it fells the tapped
// monster the moment it is chosen.
TEST_F(BattleTouchTest, TheFirstLevelIsWonByTaps) {
  Global::instance()->initArrayInfo();
  GameLogic::setTutorialEnabled(false);  // its steps wait for their own taps
  open(0, 1);
  int taps = 0;
  for (int frame = 0; frame < 60 * 400 && game->battleStatus == 0; ++frame) {
    fx->step(1, kFrame);
    if (logic->countdownRunning || logic->isStopped) continue;
    for (Enemy* e : *logic->enemyArray) {
      if (e->isDead || !e->body || !GameLayer::inMapRect(e->body->getPosition())) continue;
      fx->tap(e->body->getPosition());
      ++taps;
      if (e->isTapped) {
        e->hitPoints = 0;
        e->isDead = true;
      }
      weapon()->isSwinging = false;
      break;
    }
  }
  EXPECT_EQ(game->battleStatus, 1) << "after " << taps << " taps";
  EXPECT_EQ(game->waveNumber, 6);
  PassInfo onDisk[kPassCount];
  ASSERT_TRUE(FileUtil::instance()->readPassInfo(FileUtil::kPassFile, onDisk, kPassCount));
  EXPECT_EQ(onDisk[1].unlocked, 1);
  EXPECT_EQ(onDisk[0].stars, 3) << "no vegetable lost";
  GameLogic::setTutorialEnabled(true);
}

}  // namespace
