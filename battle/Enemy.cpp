#include "battle/Enemy.h"

#include <cstdlib>

#include "battle/AStar.h"
#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

// Waypoint of a tile: its corner + the map offset, half a tile and 20 up.
const engine::Vec2 kWaypointOffset(quvora::kMapOffsetX + quvora::kTileSize / 2, quvora::kTileSize / 2 + 20);
// No path to an entrance is this long; a found one always wins.
constexpr std::size_t kLongestHomePath = 70;

GameMap* battleMap() { return game ? game->gameMap : nullptr; }

engine::Texture* sheetOf(bool boss) { return quvora::loadViewImage(boss ? "boss.png" : "master.png"); }
int sheetRows(bool boss) { return boss ? 4 : 12; }

// Refills the animation with cells first to last, both included; a cell for which gridCellRect
// gives no rectangle is left out.
void setCells(engine::Animation* animation, bool boss, int first, int last) {
  engine::Texture* sheet = sheetOf(boss);
  animation->clearFrames();
  for (int cell = first; cell <= last; ++cell) {
    engine::Rect rect;
    if (gridCellRect(sheet, 6, sheetRows(boss), cell, rect)) animation->addFrameWithTexture(sheet, rect);
  }
}

}  // namespace

std::vector<engine::Vec2> shortestWayOut(GameMap* map, const RetainedArray<Entry>* entrances, engine::Vec2 from) {
  std::vector<engine::Vec2> best;
  if (!map || !entrances) return best;
  std::size_t bestLength = kLongestHomePath;
  for (Entry* entry : *entrances) {
    std::vector<engine::Vec2> path = AStar::pathOnMap(map, from, entry->tile);
    if (!path.empty() && path.size() < bestLength) {
      bestLength = path.size();
      best.swap(path);
    }
  }
  return best;
}

// The second half of the kinds takes the right half of the rows. Monster kind 13 gives 6 * (13 -
// 12) + 3 = 9, so it walks with cells 9 and 10 and is hit with 11, the last cell of the second
// row.
int monsterSheetCell(int kind, bool boss) {
  const int half = boss ? 4 : 12;
  return kind < half ? 6 * kind : 6 * (kind - half) + 3;
}

Enemy::Enemy() = default;

Enemy::~Enemy() {
  pathFinder.reset();
  goldDrop.reset();
  propDrop.reset();
  walkAnimate.reset();
  // A body still on the map when the wave lets its monster go leaves with it.
  // The monster keeps its body alive: the stun's end callback on the body
  // holds the monster, and may let it go only after the body left its parent.
  if (body && body->getParent()) body->removeFromParent(true);
  body.reset();
}

int Enemy::firstCell() const { return monsterSheetCell(kind, isBoss); }

void Enemy::initEnemy() {
  engine::Texture* blood = quvora::loadViewImage("blood.png");
  bloodFrame = spriteOrPlaceholder(createGridCellSprite(blood, 1, 2, 1));
  bloodFill = spriteOrPlaceholder(createGridCellSprite(blood, 1, 2, 0));
  bloodFrame->setVisible(false);
  bloodFill->setVisible(false);
  bloodSize = bloodFill->getContentSize();

  body = spriteOrPlaceholder(createGridCellSprite(sheetOf(isBoss), 6, sheetRows(isBoss), 0));

  Global* global = Global::instance();
  const float s = isBoss ? global->bossSpriteSize : global->monsterSpriteSize;
  bloodFrame->setAnchorPoint(engine::Vec2(0, 0));
  bloodFrame->setPosition(engine::Vec2((s - bloodSize.width) / 2, s));
  body->addChild(bloodFrame, 3);
  bloodFill->setAnchorPoint(engine::Vec2(0, 0));
  bloodFill->setPosition(engine::Vec2(0, 0));
  bloodFrame->addChild(bloodFill, 3);
}

// Needs a non-empty tilePath and a live map: posFromGid builds no waypoints without a map, and the
// first one is read at once.
void Enemy::startOnPath() {
  pathIndex = 0;
  posFromGid();
  currentPoint = waypoints[0];
  if (body) body->setPosition(currentPoint);
  const std::size_t n = tilePath.size();
  // A one-tile path has no segment: the facing stays.
  if (n >= 2) {
    // tilePath runs goal first, so n - 1 is the start tile and n - 2 the one after it.
    direction = getEnemyDirection(tilePath[n - 1], tilePath[n - 2]);
    setFaceDirection();
  }
}

void Enemy::getPath(engine::Vec2 start, engine::Vec2 goal) {
  tilePath.clear();
  waypoints.clear();
  pathFinder = std::make_unique<AStar>();
  pathFinder->setMapHandler(battleMap());
  pathFinder->setStartPoint(start);
  pathFinder->setEndPoint(goal);
  pathFinder->startSearch();
  pathFinder->getPathList(tilePath);
  if (!tilePath.empty()) startOnPath();
}

void Enemy::setPath() {
  GameMap* map = battleMap();
  if (!map || !map->targetEntry) return;
  std::vector<engine::Vec2> home = shortestWayOut(map, map->getEntryArray(), map->targetEntry->tile);
  // Without a way out the old path stays, and so does the monster's place.
  if (home.empty()) return;
  tilePath.swap(home);
  startOnPath();
}

void Enemy::posFromGid() {
  waypoints.clear();
  GameMap* map = battleMap();
  if (!map) return;
  // Walks tilePath backwards, so waypoint i belongs to tile n - 1 - i.
  for (auto it = tilePath.rbegin(); it != tilePath.rend(); ++it)
    waypoints.push_back(map->positionForTileCoord(*it) + kWaypointOffset);
}

void Enemy::move(float step) {
  const int n = pathTileCount();
  // n tiles make n - 1 segments. With 5 tiles pathIndex runs from 0 to 3, and on 3 the call
  // changes nothing; this also covers an empty path, where n - 2 is -2.
  if (pathIndex >= n - 2) return;  // the last segment: stop just short of its end
  pathIndex += 1;
  direction = getEnemyDirection(tilePath[n - 1 - pathIndex], tilePath[n - 2 - pathIndex]);
  // The axis across the new segment snaps to the waypoint, which drops any overshoot from before
  // the corner, while the step is added along the new direction. Without the snap the monster
  // would drift off the tile centres turn by turn.
  const engine::Vec2 w = waypoints[pathIndex];
  switch (direction) {
    case kDown:
      currentPoint.x = w.x;
      currentPoint.y -= step;
      break;
    case kLeft:
      currentPoint.y = w.y;
      currentPoint.x -= step;
      break;
    case kRight:
      currentPoint.y = w.y;
      currentPoint.x += step;
      break;
    default:
      currentPoint.x = w.x;
      currentPoint.y += step;
      break;
  }
  setFaceDirection();
}

// Tile y grows downwards, so a larger y means down. Equal or diagonal tiles fall through to kUp.
int Enemy::getEnemyDirection(engine::Vec2 a, engine::Vec2 b) {
  if (a.x == b.x && a.y < b.y) return kDown;
  if (a.x > b.x && a.y == b.y) return kLeft;
  if (a.x < b.x && a.y == b.y) return kRight;
  return kUp;
}

// The sheet has no up or down view: a vertical segment mirrors the body anew at each call, and a
// horizontal one mirrors it just for left.
void Enemy::setFaceDirection() {
  if (direction == kDown || direction == kUp)
    flipped = !flipped;
  else
    flipped = direction == kLeft;
  if (body) body->setFlippedX(flipped);
}

// Goes through the props until the monster dies or is caught in a trap. A consumed prop is
// skipped, so it cannot act twice while it is still in the array.
void Enemy::collsion(engine::Vec2 tile) {
  if (isDead || !logic || !logic->propArray) return;
  RetainedArray<Prop>* props = logic->propArray;
  for (std::size_t i = 0; i < props->count() && !isDead; ++i) {
    Prop* prop = props->at(i);
    if (prop->isConsumed) continue;
    if (prop->tile != tile) {
      // onSpikes makes one visit cost one hit: it holds while the monster stays on spikeTile and
      // drops here once it stands on another tile.
      if (onSpikes && tile != spikeTile) onSpikes = false;
      continue;
    }
    switch (prop->kind) {
      case Prop::kTrap: {
        // The body stands 20 points above the middle of the tile, so the feet are 20 below it. The
        // trap closes when they are within 2 points of its position on both axes, not as soon as
        // the tile is entered.
        const engine::Vec2 feet(body->getPositionX(), body->getPositionY() - 20);
        const engine::Vec2 corner = prop->position - engine::Vec2(2, 2);
        const bool inside =
            feet.x >= corner.x && feet.x <= corner.x + 4 && feet.y >= corner.y && feet.y <= corner.y + 4;
        if (inside && !prop->isSprung && !isTrapped) {
          isTrapped = true;
          prop->isSprung = true;
          // startMove uses this index to consume the trap when the monster is released.
          trapPropIndex = static_cast<int>(i);
          return;
        }
        break;
      }
      case Prop::kSpikes:
        if (!onSpikes) {
          prop->uses -= 1;
          onSpikes = true;
          spikeTile = tile;
          if (prop->uses <= 0) {
            prop->isSprung = true;
            prop->isConsumed = true;
          }
          hitPoints -= static_cast<float>(prop->damage);
          justHurt = true;
          if (hitPoints <= 0) isDead = true;
        }
        break;
      case Prop::kBomb:
        if (!prop->isSprung) {
          engine::AudioEngine::instance().playEffect("tone/bomb.mp3");
          prop->isSprung = true;
          prop->isConsumed = true;
          hitPoints -= static_cast<float>(prop->damage);
          justHurt = true;
          if (hitPoints <= 0) isDead = true;
        }
        break;
      default:
        break;
    }
  }
}

// Runs the theft once per monster: returning and carrying are both set at the end and bar a second
// one.
void Enemy::moveDone(engine::Vec2 tile) {
  GameMap* map = battleMap();
  if (returning || carrying || !logic || !map || !map->targetEntry || tile != map->targetEntry->tile) return;
  int* counts = logic->plotCounts;
  int* order = logic->plotOrder;
  if (counts[0] > 0 || counts[1] > 0 || counts[2] > 0) {
    // Plots that still hold vegetables first, in their previous order.
    for (int i = 0; i < 3; ++i) {
      // Swaps each empty plot with the next stocked one. With counts 0, 2, 1 and order 0, 1, 2 the
      // order becomes 1, 0, 2 and then 1, 2, 0, so the first plotsLeft entries are the stocked
      // plots.
      if (counts[order[i]] > 0) continue;
      for (int j = i + 1; j < 3; ++j) {
        if (counts[order[j]] > 0) {
          std::swap(order[i], order[j]);
          break;
        }
      }
    }
  }
  logic->plotsLeft = (counts[0] > 0) + (counts[1] > 0) + (counts[2] > 0);
  if (logic->plotsLeft == 0) return;  // nothing left: it waits at the garden

  gameSeed(static_cast<long>(gameTime()));
  // The remainder stays below plotsLeft, so the draw falls in the stocked front part of order, and
  // the count taken from is above zero.
  stolenPlot = order[gameRandom() % logic->plotsLeft];
  counts[stolenPlot] -= 1;
  logic->plotKeptCounts[stolenPlot] -= 1;
  // The first level never empties the middle plot.
  if (counts[1] == 0 && game->level == 1) {
    counts[1] = 1;
    logic->plotKeptCounts[1] = 1;
  }
  if (!(game->gameMode == 0 && (game->level == 1 || game->level == 2))) logic->decide_vegetable();
  carrying = true;
  returning = 1;
  logic->setEnemyPath();
}

void Enemy::startMove() {
  trapTime = 0;
  // trapPropIndex is -1 until a trap has caught the monster, so a release without one consumes
  // nothing.
  if (logic && logic->propArray && trapPropIndex >= 0 &&
      static_cast<std::size_t>(trapPropIndex) < logic->propArray->count())
    logic->propArray->at(static_cast<std::size_t>(trapPropIndex))->isConsumed = true;
  isTrapped = false;
  isTapped = false;
  isStunned = false;
}

// A hit during a stun starts the stun anew: stopAllActions also drops the pending hitDone, so the
// earlier delay cannot end the later stun. A boss is held for 0.1 seconds whatever stunTime was
// set before.
void Enemy::hitState() {
  if (isBoss) stunTime = 0.1f;
  if (!body) return;
  body->stopAllActions();
  // A repeated hit finds the hit frame already on the body and leaves the cells alone.
  if (!hitFrameShown && walkAnimate) {
    setCells(walkAnimate, isBoss, firstCell() + 2, firstCell() + 2);
    body->runAction(engine::Animate::create(walkAnimate));
  }
  isStunned = true;
  justHurt = true;
  stunOver = false;
  hitFrameShown = true;
  body->runAction(engine::Sequence::create(
      {engine::DelayTime::create(stunTime), engine::CallFuncN::create(this, &Enemy::hitDone)}));
}

void Enemy::hitDone(engine::Node* /*node*/) {
  stunTime = 0;
  stunOver = true;
  isTapped = false;
  isStunned = false;
  hitFrameShown = false;
  if (!body) return;
  body->stopAllActions();
  if (!walkAnimate) return;
  // walkAnimate serves both the hit frame and the walk, so its two walking cells must be put back
  // before the new Animate is made from it.
  setCells(walkAnimate, isBoss, firstCell(), firstCell() + 1);
  engine::Action* walk = engine::RepeatForever::create(engine::Animate::create(walkAnimate));
  walk->setTag(0);
  body->runAction(walk);
}

void Enemy::dead() {
  walkAnimate.reset();
  if (body) {
    body->stopAllActions();
    body->removeFromParent(true);
    body.reset();
  }
}

}  // namespace quvora
