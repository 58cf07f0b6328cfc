// Monsters: their walk along their paths, the tile checks on the way (the
// exit, the props, the theft) and the re-planning round new roadblocks.
#include <cstdlib>

#include "battle/AStar.h"
#include "battle/GameLogic.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"

namespace quvora {

namespace {

const engine::Vec2 kWaypointOffset(kMapOffsetX + quvora::kTileSize / 2, quvora::kTileSize / 2 + 20);
constexpr float kTrapHold = 3.0f;

engine::Vec2 tileUnder(GameMap* map, engine::Sprite* body) {
  return map->tileCoordForPosition(body->getPosition() - engine::Vec2(kMapOffsetX, 0));
}

}  // namespace

void GameLogic::enemyMove(float dt) {
  noteStep("enemyMove");
  GameMap* map = game->gameMap;
  if (!map) return;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* enemy = enemyArray->at(i);
    if (enemy->isDead || !enemy->body) continue;

    // 1. One step along the current segment; an overshoot turns the corner.
    if (!isStopped && !enemy->isStunned && !enemy->isTrapped && !enemy->isFrozen) {
      const int n = enemy->pathTileCount();
      if (enemy->pathIndex + 1 < n) {
        const float step = static_cast<float>(enemy->speed) * dt;
        const engine::Vec2 next = enemy->waypoints[static_cast<std::size_t>(enemy->pathIndex + 1)];
        engine::Vec2& at = enemy->currentPoint;
        switch (enemy->direction) {
          case Enemy::kDown:
            if (at.y - step < next.y)
              enemy->move(step);
            else
              at.y -= step;
            break;
          case Enemy::kLeft:
            if (at.x - step < next.x)
              enemy->move(step);
            else
              at.x -= step;
            break;
          case Enemy::kRight:
            if (at.x + step > next.x)
              enemy->move(step);
            else
              at.x += step;
            break;
          default:
            if (at.y + step > next.y)
              enemy->move(step);
            else
              at.y += step;
            break;
        }
        enemy->body->setPosition(at);
      }
    }

    // 2. The tile checks, also for a stunned monster.
    if (enemy->isDead || isStopped) continue;
    const engine::Vec2 tile = tileUnder(map, enemy->body);
    if (entryArray) {
      for (Entry* entry : *entryArray) {
        if (entry->tile != tile) continue;
        const engine::Vec2 w = map->positionForTileCoord(entry->tile) + kWaypointOffset;
        const engine::Vec2 body = enemy->body->getPosition();
        const bool near =
            std::abs(static_cast<int>(body.x - w.x)) <= 4 && std::abs(static_cast<int>(body.y - w.y)) <= 4;
        if (!near) continue;
        if (!enemy->isDead && enemy->returning) {
          enemy->isDead = true;
          enemy->escaped = true;
          if (enemy->carrying) {
            vegetablesLeft -= 1;
            if (vegetablesLeft == 0 && game->level == 1) vegetablesLeft = 1;
          }
        }
        break;
      }
    }
    enemy->collsion(tile);
    enemy->moveDone(tile);

    // 3. A trap holds for 3 s.
    if (!enemy->isDead && !isStopped && enemy->isTrapped) {
      enemy->trapTime += dt;
      if (enemy->trapTime >= kTrapHold) enemy->startMove();
    }
  }
}

bool GameLogic::monstersKeepTheirWays() {
  GameMap* map = game->gameMap;
  if (!map || !map->targetEntry) return true;
  const engine::Vec2 target = map->targetEntry->tile;
  for (Enemy* enemy : *enemyArray) {
    if (enemy->isDead || !enemy->body) continue;
    const engine::Vec2 tile = tileUnder(map, enemy->body);
    // A wall dropped on a monster would leave it standing inside it.
    if (map->isBlockedPoint(static_cast<unsigned>(tile.x), static_cast<unsigned>(tile.y))) return false;
    if (enemy->carrying) {
      bool onEntrance = false;
      if (entryArray)
        for (Entry* entry : *entryArray) onEntrance |= entry->tile == tile;
      if (!onEntrance && shortestWayOut(map, entryArray, tile).empty()) return false;
    } else if (tile != target) {
      if (AStar::pathOnMap(map, tile, target).empty()) return false;
    }
  }
  return true;
}

void GameLogic::setEnemyPath() {
  noteStep("setEnemyPath");
  GameMap* map = game->gameMap;
  if (!map || !map->targetEntry) return;
  const engine::Vec2 target = map->targetEntry->tile;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* enemy = enemyArray->at(i);
    if (enemy->isDead || !enemy->body) continue;
    const engine::Vec2 tile = tileUnder(map, enemy->body);

    // Is anything ahead of it, from its current tile to the goal, walled up?
    bool blocked = false;
    const int n = enemy->pathTileCount();
    for (int k = n - 1 - enemy->pathIndex; k >= 0 && !blocked; --k) {
      const engine::Vec2& t = enemy->tilePath[static_cast<std::size_t>(k)];
      blocked = map->isBlockedPoint(static_cast<unsigned>(t.x), static_cast<unsigned>(t.y)) != 0;
    }

    if (blocked && !enemy->carrying) {
      enemy->getPath(tile, target);
    } else if (blocked) {
      std::vector<engine::Vec2> best = shortestWayOut(map, entryArray, tile);
      if (!best.empty()) {
        // A carrier sprung in a trap leaves it used up, as at the end of its hold.
        if (enemy->isTrapped) enemy->startMove();
        enemy->isTrapped = false;
        enemy->isStunned = false;
        enemy->tilePath.swap(best);
        enemy->startOnPath();
      } else {
        // No way home: it stands rather than walk through the wall.
        engine::log("battle: a carrier at (%g, %g) has no way out; it stands", tile.x, tile.y);
        enemy->tilePath.clear();
        enemy->waypoints.clear();
      }
    } else if (enemy->returning && tile == target) {
      enemy->setPath();
    }
  }
}

}  // namespace quvora
