// Ground props on the map: placement, what they do to monsters, removal, the
// garden and entrance marks, roadblocks and the level-1 demonstration.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/Enemy.h"
#include "battle/Prop.h"
#include "battle_fixture.h"
#include "engine/scene/sprite.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Prop;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

class GroundPropsTest : public battle_testing::BattleFixture {
 protected:
  int cell(const uint8_t* grid, Vec2 t) const { return grid[static_cast<int>(t.x) * 7 + static_cast<int>(t.y)]; }

  Vec2 centreOf(Vec2 tile) const { return map->positionForTileCoord(tile) + Vec2(130, 30); }

  // A free cell (no wall, nothing on it), searching from `from` onwards.
  Vec2 freeCell(int from = 0) const {
    for (int i = from; i < 70; ++i)
      if (!map->occupiedGrid[i] && !map->blockedGrid[i] && !map->noPlaceGrid[i])
        return Vec2(static_cast<float>(i / 7), static_cast<float>(i % 7));
    return Vec2(-1, -1);
  }

  // What the battle touch does on a free cell with a prop selected.
  void place(int kind, Vec2 tile) {
    game->propCount[kind] += 1;
    logic->selectedProp = kind;
    logic->initProp(tile);
    logic->drawPropInMap(centreOf(tile));
    logic->selectedProp = -1;
  }

  Enemy* monsterAt(Vec2 tile, float hp = 1000) {
    auto* enemy = new Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->speed = 60;
    enemy->hitPoints = hp;
    enemy->initEnemy();
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    enemy->currentPoint = waypointOf(tile);
    enemy->body->setPosition(enemy->currentPoint);
    return enemy;
  }

  void moveTo(Enemy* e, Vec2 tile) {
    e->currentPoint = waypointOf(tile);
    e->body->setPosition(e->currentPoint);
  }
};

TEST_F(GroundPropsTest, PlacementMarksTheGridsByKind) {
  struct Case {
    int kind;
    bool inArray, prop, occupied, blocked, dirty;
  };
  const Case cases[] = {{0, true, true, true, false, false},    {1, true, true, true, false, false},
                        {2, true, true, true, false, false},    {3, false, false, true, true, true},
                        {4, false, false, false, false, false}, {6, false, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    open(0, 2);
    const Vec2 t = freeCell();
    const bool wasBlocked = cell(map->blockedGrid, t);
    game->propCount[c.kind] = 2;
    logic->selectedProp = c.kind;
    logic->initProp(t);
    EXPECT_EQ(logic->propArray->count(), c.inArray ? 1u : 0u);
    EXPECT_EQ(cell(map->propGrid, t) != 0, c.prop);
    EXPECT_EQ(cell(map->occupiedGrid, t) != 0, c.occupied);
    EXPECT_EQ(cell(map->blockedGrid, t) != 0, c.blocked || wasBlocked);
    EXPECT_EQ(logic->pathsDirty, c.dirty);
    if (c.kind <= 3) {
      ASSERT_NE(logic->currentProp, nullptr);
      logic->drawPropInMap(centreOf(t));
      EXPECT_EQ(logic->currentProp, nullptr);
      EXPECT_EQ(game->propCount[c.kind], 1) << "one spent and stored";
      if (c.kind == 1) {
        EXPECT_EQ(logic->propArray->at(0)->damage, 350);
        EXPECT_EQ(logic->propArray->at(0)->uses, 3);
      }
      if (c.kind == 2) {
        EXPECT_EQ(logic->propArray->at(0)->damage, 251);
      }
      if (c.inArray) {
        EXPECT_EQ(logic->propArray->at(0)->position, centreOf(t));
      }
    } else {
      EXPECT_EQ(logic->currentProp, nullptr);
    }
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// Two monsters reach a bomb in the same frame: only the first is hurt, the
// blast plays 60 px above the cell's centre and the cell is free again.
TEST_F(GroundPropsTest, BombHurtsOnlyTheFirstMonster) {
  open(0, 2);
  const Vec2 t = freeCell();
  place(Prop::kBomb, t);
  Enemy* first = monsterAt(t);
  Enemy* second = monsterAt(t);
  const std::size_t children = logic->getChildrenCount();
  logic->enemyMove(0);
  logic->removeProp();
  EXPECT_EQ(first->hitPoints, 1000 - 251);
  EXPECT_TRUE(first->justHurt);
  EXPECT_EQ(second->hitPoints, 1000);
  Prop* bomb = logic->propArray->at(0);
  EXPECT_TRUE(bomb->isConsumed && bomb->isRemoved && bomb->explosionShown);
  EXPECT_EQ(bomb->sprite, nullptr);
  EXPECT_EQ(cell(map->occupiedGrid, t), 0);
  EXPECT_EQ(cell(map->propGrid, t), 0);
  EXPECT_EQ(logic->getChildrenCount(), children) << "the bomb's picture gives way to the blast";
  bool blast = false;
  for (const auto& child : logic->getChildren()) blast = blast || child->getPosition() == centreOf(t) + Vec2(0, 60);
  EXPECT_TRUE(blast);
  EXPECT_EQ(logic->propArray->count(), 1u) << "the record stays until the battle ends";
}

// Spikes: each entry into the cell costs a use and 350 hit points, whoever
// enters; after three they are gone.
TEST_F(GroundPropsTest, SpikesLastThreeEntries) {
  open(0, 2);
  const Vec2 t = freeCell();
  const Vec2 away = freeCell(static_cast<int>(t.x) * 7 + static_cast<int>(t.y) + 1);
  place(Prop::kSpikes, t);
  place(Prop::kTrap, freeCell(60));  // another live prop elsewhere lets the monsters leave the spikes
  Enemy* a = monsterAt(away);
  Enemy* b = monsterAt(away);
  Prop* spikes = logic->propArray->at(0);
  auto step = [&](Enemy* who, Vec2 tile, int usesAfter) {
    moveTo(who, tile);
    logic->enemyMove(0);
    logic->removeProp();
    EXPECT_EQ(spikes->uses, usesAfter);
  };
  step(a, t, 2);     // a enters
  step(a, t, 2);     // and stays: no second use
  step(a, away, 2);  // leaves
  step(b, t, 1);     // b enters
  step(b, away, 1);
  step(a, t, 0);  // a comes back: the third entry
  EXPECT_EQ(a->hitPoints, 1000 - 2 * 350) << "standing on the cell hurts once";
  EXPECT_EQ(b->hitPoints, 1000 - 350);
  EXPECT_TRUE(spikes->isConsumed && spikes->isRemoved);
  EXPECT_EQ(cell(map->occupiedGrid, t), 0);
}

// A trap holds the first monster for 3 s, not a second one, then it is gone.
TEST_F(GroundPropsTest, TrapHoldsTheFirstMonsterForThreeSeconds) {
  open(0, 2);
  const Vec2 t = freeCell();
  place(Prop::kTrap, t);
  Enemy* held = monsterAt(t);
  Enemy* other = monsterAt(t);
  logic->enemyMove(0);
  EXPECT_TRUE(held->isTrapped);
  EXPECT_FALSE(other->isTrapped);
  for (int i = 0; i < 179; ++i) logic->enemyMove(kFrame);
  EXPECT_TRUE(held->isTrapped);
  for (int i = 0; i < 3; ++i) logic->enemyMove(kFrame);
  EXPECT_FALSE(held->isTrapped);
  EXPECT_FALSE(other->isTrapped);
  logic->removeProp();
  EXPECT_TRUE(logic->propArray->at(0)->isRemoved);
  EXPECT_EQ(cell(map->occupiedGrid, t), 0);
}

// A roadblock on a walking monster's path: it takes a new way from the next
// frame, and the wall stays for the rest of the battle.
TEST_F(GroundPropsTest, RoadblockReroutesWalkersAndStays) {
  open(0, 1);
  runCountdown();
  fx->step(1, kFrame);  // the first wave starts; its own monsters stay away
  logic->spawnEnabled = false;
  logic->deleteArrayOfObject();
  Enemy* e = monsterAt(entranceTile(2));
  e->getPath(entranceTile(2), target());
  ASSERT_GE(e->pathTileCount(), 4);
  Vec2 wall(-1, -1);
  for (int k = e->pathTileCount() - 3; k >= 1 && wall.x < 0; --k) {
    const Vec2 t = e->tilePath[static_cast<std::size_t>(k)];
    if (logic->roadblockFits(static_cast<int>(t.x), static_cast<int>(t.y))) wall = t;
  }
  ASSERT_GE(wall.x, 0) << "a path cell that can take a roadblock";
  place(Prop::kRoadblock, wall);
  EXPECT_TRUE(logic->pathsDirty);
  fx->step(1, kFrame);
  EXPECT_FALSE(logic->pathsDirty);
  EXPECT_EQ(std::find(e->tilePath.begin(), e->tilePath.end(), wall), e->tilePath.end());
  fx->step(600, kFrame);
  EXPECT_EQ(cell(map->blockedGrid, wall), 1);
  EXPECT_EQ(cell(map->occupiedGrid, wall), 1);
  EXPECT_EQ(logic->currentProp, nullptr);
}

TEST_F(GroundPropsTest, GardenBlockInACornerMarksOnlyCellsOnTheGrid) {
  open(0, 2);
  for (int i = 0; i < 70; ++i) map->occupiedGrid[i] = map->noPlaceGrid[i] = 0;
  const Vec2 saved = map->targetEntry->tile;
  map->targetEntry->tile = Vec2(9, 6);
  logic->initArray();
  map->targetEntry->tile = saved;
  std::vector<Vec2> expected = {Vec2(8, 5), Vec2(8, 6), Vec2(9, 5), Vec2(9, 6)};
  for (std::size_t i = 0; i < logic->entryArray->count(); ++i) expected.push_back(logic->entryArray->at(i)->tile);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 7; ++y) {
      const bool marked = std::find(expected.begin(), expected.end(), Vec2(x, y)) != expected.end();
      EXPECT_EQ(map->occupiedGrid[x * 7 + y] != 0, marked) << x << "," << y;
      EXPECT_EQ(map->noPlaceGrid[x * 7 + y] != 0, marked) << x << "," << y;
    }
  }
}

TEST_F(GroundPropsTest, IsInScopeIncludesTheEdges) {
  EXPECT_TRUE(GameLogic::isInScope(Vec2(10, 20), Vec2(10, 20), 5, 5));
  EXPECT_TRUE(GameLogic::isInScope(Vec2(15, 25), Vec2(10, 20), 5, 5));
  EXPECT_FALSE(GameLogic::isInScope(Vec2(15.5f, 25), Vec2(10, 20), 5, 5));
  EXPECT_FALSE(GameLogic::isInScope(Vec2(12, 19), Vec2(10, 20), 5, 5));
}

// The level-1 demonstration: nine props fall, hidden until the drop ends, and
// cost nothing.
TEST_F(GroundPropsTest, DemonstrationDropsNineFreeProps) {
  open(0, 1);
  const std::vector<int> counts(game->propCount, game->propCount + 8);
  logic->showWaveDemonstration();
  fx->step(306, kFrame);  // banner 2.0 s, light 2.9 s: the drop runs from 4.9 s
  ASSERT_NE(logic->childWithTag(GameLogic::kTagDemoIcon + 8), nullptr) << "the drop has begun";
  for (int i = 0; i <= 8; ++i) {
    engine::Node* prop = logic->childWithTag(GameLogic::kTagDemoProp + i);
    ASSERT_NE(prop, nullptr) << i;
    EXPECT_FALSE(prop->isVisible()) << i;
  }
  EXPECT_EQ(logic->propArray->count(), 9u);
  fx->step(30, kFrame);
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(logic->childWithTag(GameLogic::kTagDemoIcon + i), nullptr) << i;
    ASSERT_NE(logic->childWithTag(GameLogic::kTagDemoProp + i), nullptr) << i;
    EXPECT_TRUE(logic->childWithTag(GameLogic::kTagDemoProp + i)->isVisible()) << i;
  }
  EXPECT_EQ(std::vector<int>(game->propCount, game->propCount + 8), counts);
  for (const Prop* p : *logic->propArray) EXPECT_EQ(cell(map->occupiedGrid, p->tile), 1);
}

// A demonstration prop never lands on a taken cell, and the player's
// selection with its marker and hints survives the show.
TEST_F(GroundPropsTest, DemonstrationKeepsThePlayersPropAndSelection) {
  open(0, 1);
  place(Prop::kTrap, Vec2(5, 2));
  game->propCount[Prop::kBomb] = 1;
  logic->pressProp(Prop::kBomb);
  ASSERT_EQ(logic->selectedProp, Prop::kBomb);
  logic->waveMonsterback2();
  EXPECT_EQ(logic->selectedProp, Prop::kBomb);
  EXPECT_NE(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);
  EXPECT_EQ(logic->propArray->count(), 1u + 8u) << "the spikes of (5, 2) are left out";
  int onCell = 0;
  for (const Prop* p : *logic->propArray) onCell += p->tile == Vec2(5, 2);
  EXPECT_EQ(onCell, 1);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagDemoProp + 4), nullptr);
  fx->step(40, kFrame);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagDemoIcon + 4), nullptr) << "its icon still falls and goes";
}

}  // namespace
