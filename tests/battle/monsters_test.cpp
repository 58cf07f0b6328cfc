#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/AStar.h"
#include "battle/Enemy.h"
#include "battle/Prop.h"
#include "battle_fixture.h"
#include "engine/assets/animation.h"
#include "engine/scene/sprite.h"

using quvora::AStar;
using quvora::Enemy;
using quvora::Entry;
using quvora::gridIndex;
using quvora::monsterSheetCell;
using quvora::Prop;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

class MonstersTest : public battle_testing::BattleFixture {
 protected:
  // A monster of kind 0 on the battle, not yet on a path.
  Enemy* addMonster(int speed = 60, bool boss = false) {
    auto* enemy = new Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->isBoss = boss;
    enemy->speed = speed;
    enemy->hitPoints = 1000;
    enemy->initEnemy();
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    return enemy;
  }

  std::vector<Vec2> search(Vec2 from, Vec2 to) const {
    AStar finder;
    finder.setMapHandler(map);
    finder.setStartPoint(from);
    finder.setEndPoint(to);
    finder.startSearch();
    std::vector<Vec2> path;
    finder.getPathList(path);
    return path;
  }

  // Length along the waypoints from the first one to the body.
  static float walked(const Enemy* e) {
    float length = 0;
    const Vec2 at = e->body->getPosition();
    for (std::size_t i = 0; i + 1 < e->waypoints.size(); ++i) {
      const Vec2 a = e->waypoints[i], b = e->waypoints[i + 1];
      const bool onSegment = (a.x == b.x && std::fabs(at.x - a.x) < 1e-3f && at.y >= std::min(a.y, b.y) - 1e-3f &&
                              at.y <= std::max(a.y, b.y) + 1e-3f) ||
                             (a.y == b.y && std::fabs(at.y - a.y) < 1e-3f && at.x >= std::min(a.x, b.x) - 1e-3f &&
                              at.x <= std::max(a.x, b.x) + 1e-3f);
      if (onSegment && static_cast<int>(i) == e->pathIndex)
        return length + std::fabs(at.x - a.x) + std::fabs(at.y - a.y);
      length += std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
    }
    return -1;  // off the path
  }
};

// On the level-1 map from entrance 2 to the garden at 60 points a second:
// a point a frame along the waypoints, corners included; the picture mirrors
// on every turn onto a vertical segment, and the walk stops just short of
// the last waypoint.
TEST_F(MonstersTest, WalksItsPathAtItsSpeedAndStopsShortOfTheEnd) {
  open(0, 1);
  for (int& count : logic->plotCounts) count = 0;  // nothing to steal: it stays at the garden
  Enemy* e = addMonster(60);
  e->getPath(entranceTile(2), target());
  ASSERT_GE(e->pathTileCount(), 3);
  EXPECT_EQ(e->tilePath.back(), entranceTile(2));
  EXPECT_EQ(e->tilePath.front(), target());
  EXPECT_EQ(e->body->getPosition(), waypointOf(entranceTile(2)));
  EXPECT_EQ(e->waypoints.size(), e->tilePath.size());

  const float total = 60.0f * static_cast<float>(e->pathTileCount() - 1);
  const int frames = static_cast<int>(total) + 30;
  bool expectFlip = e->flipped;
  int lastIndex = 0;
  float previous = 0;
  for (int k = 1; k <= frames; ++k) {
    logic->enemyMove(kFrame);
    const float now = walked(e);
    ASSERT_GE(now, 0) << "frame " << k << ": off the path";
    if (e->pathIndex != lastIndex) {
      lastIndex = e->pathIndex;
      if (e->direction == Enemy::kDown || e->direction == Enemy::kUp) {
        expectFlip = !expectFlip;
      } else {
        expectFlip = e->direction == Enemy::kLeft;
      }
    }
    EXPECT_EQ(e->flipped, expectFlip) << "frame " << k;
    EXPECT_EQ(e->body->isFlippedX(), e->flipped);
    if (now < total - 1.0f) {
      EXPECT_NEAR(now - previous, 1.0f, 1e-3f) << "frame " << k;
    }
    previous = now;
  }
  EXPECT_LE(previous, total + 1e-3f) << "it never passes the last waypoint";
  EXPECT_GT(previous, total - 1.001f);
  EXPECT_EQ(e->pathIndex, e->pathTileCount() - 2);
}

// A step that passes a corner is carried whole onto the next segment.
TEST_F(MonstersTest, TheStepIsCarriedRoundACorner) {
  open(0, 1);
  Enemy* e = addMonster(90);
  // Find a path with a corner: from entrance 0 to the garden.
  e->getPath(entranceTile(0), target());
  const int n = e->pathTileCount();
  int corner = -1;
  for (int i = 1; i + 1 < n && corner < 0; ++i)
    if (Enemy::getEnemyDirection(e->tilePath[n - i], e->tilePath[n - 1 - i]) !=
        Enemy::getEnemyDirection(e->tilePath[n - 1 - i], e->tilePath[n - 2 - i]))
      corner = i;
  ASSERT_GT(corner, 0);
  // Half a point before the corner on the segment that leads there.
  e->pathIndex = corner - 1;
  e->direction = Enemy::getEnemyDirection(e->tilePath[n - corner], e->tilePath[n - 1 - corner]);
  const Vec2 w = e->waypoints[static_cast<std::size_t>(corner)];
  const Vec2 back = e->direction == Enemy::kDown   ? Vec2(0, 0.5f)
                    : e->direction == Enemy::kUp   ? Vec2(0, -0.5f)
                    : e->direction == Enemy::kLeft ? Vec2(0.5f, 0)
                                                   : Vec2(-0.5f, 0);
  e->currentPoint = w + back;
  logic->enemyMove(kFrame);
  const int turned = Enemy::getEnemyDirection(e->tilePath[n - 1 - corner], e->tilePath[n - 2 - corner]);
  EXPECT_EQ(e->pathIndex, corner);
  EXPECT_EQ(e->direction, turned);
  const Vec2 dir = turned == Enemy::kDown   ? Vec2(0, -1)
                   : turned == Enemy::kUp   ? Vec2(0, 1)
                   : turned == Enemy::kLeft ? Vec2(-1, 0)
                                            : Vec2(1, 0);
  const Vec2 expected = w + dir * 1.5f;
  EXPECT_NEAR(e->body->getPositionX(), expected.x, 1e-3f);
  EXPECT_NEAR(e->body->getPositionY(), expected.y, 1e-3f);
}

// Leaving needs `returning` and a body within 4 points of an entrance's
// waypoint; a carrier takes a vegetable off the map, but the first level
// always keeps one.
TEST_F(MonstersTest, ExitTable) {
  struct Case {
    int level;
    int returning;
    bool carrying;
    int vegetablesBefore;
    Vec2 offset;
    bool leaves;
    int vegetablesAfter;
  } cases[] = {
      {3, 0, false, 6, {0, 0}, false, 6},                                      // just spawned on its entrance
      {3, 1, false, 6, {4, -4}, true, 6},                                      // an empty-handed walker home
      {3, 1, false, 6, {5, 0}, false, 6},                                      // not near enough yet
      {3, 1, true, 6, {-4.9f, 0}, true, 5},                                    // truncated toward zero: 4
      {3, 1, true, 1, {0, 0}, true, 0},     {1, 1, true, 1, {0, 0}, true, 1},  // the first level keeps one
  };
  for (const Case& c : cases) {
    open(0, c.level);
    Enemy* e = addMonster(0);
    e->getPath(entranceTile(0), target());
    e->currentPoint = waypointOf(entranceTile(0)) + c.offset;
    e->body->setPosition(e->currentPoint);
    e->returning = c.returning;
    e->carrying = c.carrying;
    logic->vegetablesLeft = c.vegetablesBefore;
    logic->enemyMove(kFrame);
    EXPECT_EQ(e->isDead, c.leaves) << c.level << " " << c.offset.x;
    EXPECT_EQ(e->escaped, c.leaves);
    EXPECT_EQ(logic->vegetablesLeft, c.vegetablesAfter) << c.level;
  }
}

// The whole visit: walk to the garden, take a vegetable from a plot, walk to
// the nearest entrance (ties keep the earlier one) and leave with it.
TEST_F(MonstersTest, StealsAtTheGardenAndLeavesByTheNearestEntrance) {
  open(0, 3);
  Enemy* e = addMonster(60);
  e->getPath(entranceTile(1), target());
  const int toGarden = e->pathTileCount();

  // The nearest entrance from the garden, by an independent search.
  std::size_t best = 70;
  int nearest = -1;
  for (int i = 0; i < static_cast<int>(map->getEntryArray()->count()); ++i) {
    const std::size_t length = search(target(), entranceTile(i)).size();
    if (length > 0 && length < best) {
      best = length;
      nearest = i;
    }
  }
  ASSERT_GE(nearest, 0);

  int frames = 0;
  while (!e->carrying && frames < 3000) {
    logic->enemyMove(kFrame);
    ++frames;
  }
  ASSERT_TRUE(e->carrying);
  EXPECT_EQ(e->returning, 1);
  // It stops short of the garden's waypoint, standing on the garden tile.
  EXPECT_NEAR(static_cast<float>(frames), 60.0f * static_cast<float>(toGarden - 1) - 30.0f, 31.0f);
  EXPECT_EQ(logic->plotCounts[e->stolenPlot], 1);
  EXPECT_EQ(logic->plotKeptCounts[e->stolenPlot], 1);
  EXPECT_EQ(e->tilePath.front(), entranceTile(nearest));
  EXPECT_EQ(e->tilePath.back(), target());
  EXPECT_EQ(e->tilePath.size(), best);
  EXPECT_EQ(e->body->getPosition(), waypointOf(target()));

  int home = 0;
  while (!e->isDead && home < 3000) {
    logic->enemyMove(kFrame);
    ++home;
  }
  EXPECT_TRUE(e->escaped);
  EXPECT_EQ(logic->vegetablesLeft, 5);
  EXPECT_NEAR(static_cast<float>(home), 60.0f * static_cast<float>(best - 1), 5.0f);
}

// Thefts: plots that still hold vegetables come first, the plot is drawn
// among them, the first level never empties the middle plot, and with every
// plot empty the monster waits at the garden.
TEST_F(MonstersTest, TheftTable) {
  struct Case {
    int level;
    int counts[3];
    int order[3];
    int left;
    int orderAfter[3];
  } cases[] = {
      {3, {0, 2, 0}, {0, 1, 2}, 1, {1, 0, 2}}, {3, {0, 0, 1}, {0, 1, 2}, 1, {2, 1, 0}},
      {3, {2, 0, 2}, {0, 1, 2}, 2, {0, 2, 1}}, {1, {0, 1, 0}, {0, 1, 2}, 1, {1, 0, 2}},
      {3, {0, 0, 0}, {0, 1, 2}, 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    open(0, c.level);
    Enemy* e = addMonster(0);
    for (int i = 0; i < 3; ++i) {
      logic->plotCounts[i] = logic->plotKeptCounts[i] = c.counts[i];
      logic->plotOrder[i] = c.order[i];
    }
    e->getPath(entranceTile(0), target());
    e->moveDone(target());
    EXPECT_EQ(logic->plotsLeft, c.left) << c.level;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(logic->plotOrder[i], c.orderAfter[i]) << i;
    if (c.left == 0) {
      EXPECT_FALSE(e->carrying) << "nothing to take";
      continue;
    }
    EXPECT_TRUE(e->carrying);
    EXPECT_GT(c.counts[e->stolenPlot], 0) << "taken from a plot that held one";
    if (c.level == 1) {
      EXPECT_EQ(logic->plotCounts[1], 1) << "the first level keeps the middle plot";
      EXPECT_EQ(logic->plotKeptCounts[1], 1);
    } else {
      EXPECT_EQ(logic->plotCounts[e->stolenPlot], c.counts[e->stolenPlot] - 1);
    }
  }
}

// A roadblock placed mid-walk: walkers whose way ahead is walled up re-plan
// round it from the tile they stand on (jumping to its waypoint); the others
// keep their paths.
TEST_F(MonstersTest, ARoadblockMidWalkReplansTheWalkers) {
  open(0, 3);
  runCountdown();
  logic->waveState = 10;  // no wave of its own in the way
  logic->spawnEnabled = false;
  Enemy* walker = addMonster(60);
  walker->getPath(entranceTile(0), target());
  Enemy* other = addMonster(60);
  other->getPath(entranceTile(2), target());
  for (int k = 0; k < 90; ++k) logic->enemyMove(kFrame);  // a tile and a half

  // A wall on the first walker's way ahead, not on the other's way.
  const int n = walker->pathTileCount();
  Vec2 ahead(-1, -1);
  for (int k = n - 1 - walker->pathIndex - 2; k > 0 && ahead.x < 0; --k) {
    const Vec2 t = walker->tilePath[static_cast<std::size_t>(k)];
    bool onOther = false;
    for (const Vec2& o : other->tilePath) onOther = onOther || o == t;
    if (!onOther) ahead = t;
  }
  ASSERT_GE(ahead.x, 0) << "pick other walkers for this map";
  const std::vector<Vec2> otherPath = other->tilePath;
  const Vec2 otherAt = other->body->getPosition();
  const Vec2 standing = map->tileCoordForPosition(walker->body->getPosition() - Vec2(100, 0));
  map->blockedGrid[gridIndex(static_cast<unsigned>(ahead.x), static_cast<unsigned>(ahead.y))] = 1;
  logic->pathsDirty = true;
  fx->step(1, kFrame);
  EXPECT_FALSE(logic->pathsDirty);

  for (const Vec2& t : walker->tilePath) EXPECT_FALSE(t == ahead) << "routes round the roadblock";
  EXPECT_EQ(walker->tilePath.back(), standing);
  EXPECT_EQ(walker->tilePath.front(), target());
  const Vec2 jumped = waypointOf(standing);
  EXPECT_LE(std::fabs(walker->body->getPositionX() - jumped.x) + std::fabs(walker->body->getPositionY() - jumped.y),
            1.001f)
      << "from its current tile's waypoint, one step walked since";
  EXPECT_EQ(other->tilePath, otherPath);
  EXPECT_NE(other->body->getPosition(), otherAt) << "the other walks on";
}

// A carrier walled in re-plans to the nearest entrance; a trap that held it
// is then used up, not left sprung and catching nobody.
TEST_F(MonstersTest, ABlockedCarrierReplansHomeAndLeavesItsTrapUsedUp) {
  open(0, 3);
  Enemy* e = addMonster(60);
  e->getPath(entranceTile(1), target());
  e->currentPoint = waypointOf(target());
  e->body->setPosition(e->currentPoint);
  e->moveDone(target());  // takes a vegetable and heads home
  ASSERT_TRUE(e->carrying);
  ASSERT_EQ(e->tilePath.back(), target());
  for (int k = 0; k < 65; ++k) logic->enemyMove(kFrame);
  auto* trap = new Prop();
  trap->init(Prop::kTrap);
  trap->isSprung = true;
  logic->propArray->append(trap);
  trap->release();
  e->isTrapped = true;
  e->trapPropIndex = 0;

  const int n = e->pathTileCount();
  const Vec2 ahead = e->tilePath[static_cast<std::size_t>(n - 1 - e->pathIndex - 1)];
  map->blockedGrid[gridIndex(static_cast<unsigned>(ahead.x), static_cast<unsigned>(ahead.y))] = 1;
  const Vec2 standing = map->tileCoordForPosition(e->body->getPosition() - Vec2(100, 0));
  logic->setEnemyPath();

  EXPECT_FALSE(e->isTrapped);
  EXPECT_TRUE(trap->isConsumed);
  EXPECT_EQ(e->tilePath.back(), standing);
  bool toEntrance = false;
  for (Entry* entry : *map->getEntryArray()) toEntrance = toEntrance || entry->tile == e->tilePath.front();
  EXPECT_TRUE(toEntrance);
  for (const Vec2& t : e->tilePath) EXPECT_FALSE(t == ahead);
}

// Props where a monster walks: the trap holds the first monster for 3 s and
// is then used up; spikes hurt 350 once per visit, three times; a bomb hurts
// only the first monster that reaches it.
TEST_F(MonstersTest, TrapSpikesAndBomb) {
  open(0, 3);
  const Vec2 tile = target();
  const Vec2 centre = map->positionForTileCoord(tile) + Vec2(130, 30);
  auto place = [&](int kind) {
    auto* prop = new Prop();
    prop->init(kind);
    prop->tile = tile;
    prop->position = centre;
    logic->propArray->append(prop);
    prop->release();
    return prop;
  };
  auto standOn = [&](Enemy* e) {
    e->tilePath = {tile, tile};
    e->posFromGid();
    e->pathIndex = 0;
    e->currentPoint = e->waypoints[0];
    e->body->setPosition(e->currentPoint);
    e->returning = 1;  // no theft in the way
  };

  Prop* trap = place(Prop::kTrap);
  Enemy* first = addMonster(60);
  Enemy* second = addMonster(60);
  standOn(first);
  standOn(second);
  int frames = 0;
  logic->enemyMove(kFrame);
  EXPECT_TRUE(first->isTrapped);
  EXPECT_FALSE(second->isTrapped) << "one trap, one monster";
  while (first->isTrapped && frames < 400) {
    logic->enemyMove(kFrame);
    ++frames;
  }
  EXPECT_NEAR(frames, 180, 1);
  EXPECT_TRUE(trap->isConsumed);
  logic->propArray->removeAll();

  Prop* spikes = place(Prop::kSpikes);
  first->hitPoints = 2000;
  logic->enemyMove(kFrame);
  logic->enemyMove(kFrame);
  EXPECT_FLOAT_EQ(first->hitPoints, 1650) << "once per visit";
  EXPECT_EQ(spikes->uses, 1) << "both monsters stepped on them";
  // Off the tile and back: hurt again, and the spikes are used up.
  first->collsion(tile + Vec2(1, 0));
  first->collsion(tile);
  EXPECT_FLOAT_EQ(first->hitPoints, 1300);
  EXPECT_TRUE(spikes->isConsumed);
  logic->propArray->removeAll();

  place(Prop::kBomb);
  const float before = second->hitPoints;
  first->hitPoints = 200;
  logic->enemyMove(kFrame);
  EXPECT_TRUE(first->isDead) << "251 takes its last 200";
  EXPECT_FLOAT_EQ(second->hitPoints, before) << "the bomb went off on the first";
}

// The sheet cells: two kinds a row of six, the second kind from cell 3.
TEST(MonsterSheet, CellTable) {
  for (int k = 0; k < 24; ++k) EXPECT_EQ(monsterSheetCell(k, false), k < 12 ? 6 * k : 6 * (k - 12) + 3) << k;
  const int bosses[8] = {0, 6, 12, 18, 3, 9, 15, 21};
  for (int b = 0; b < 8; ++b) EXPECT_EQ(monsterSheetCell(b, true), bosses[b]) << b;
}

// A hit holds the monster on its hit frame; a boss only 0.1 s.
TEST_F(MonstersTest, AHitStunsThenTheWalkResumes) {
  open(0, 3);
  Enemy* boss = addMonster(60, true);
  boss->kind = 5;
  boss->walkAnimate = engine::Animation::create(0.2f);
  boss->getPath(entranceTile(0), target());
  boss->stunTime = 2.0f;
  boss->hitState();
  EXPECT_FLOAT_EQ(boss->stunTime, 0.1f);
  EXPECT_TRUE(boss->isStunned);
  EXPECT_TRUE(boss->hitFrameShown);
  ASSERT_EQ(boss->walkAnimate->frameCount(), 1u);
  const Vec2 at = boss->body->getPosition();
  for (int k = 0; k < 5; ++k) logic->enemyMove(kFrame);
  EXPECT_EQ(boss->body->getPosition(), at) << "a stunned monster does not walk";
  fx->step(7, kFrame);
  EXPECT_FALSE(boss->isStunned);
  EXPECT_TRUE(boss->stunOver);
  EXPECT_EQ(boss->walkAnimate->frameCount(), 2u) << "the two walking cells again";
}

}  // namespace
