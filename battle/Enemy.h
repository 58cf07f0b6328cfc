// One monster or boss of a wave. Not a node: its body sprite lives in
// GameLogic at z 2; GameLogic::enemyArray holds the only lasting reference.
//
// A monster walks from waypoint to waypoint of its tile path. tilePath runs
// goal first, start last (as the path finder gives it); waypoints run start
// first, one pixel point per tile: the tile's corner + (130, 50), that is the
// map offset of 100, half a tile and 20 points up.
#pragma once

#include <memory>
#include <vector>

#include "battle/AStar.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {
class Animation;
class Node;
class Sprite;
}  // namespace engine

namespace quvora {

class Entry;
class GameLogic;
class GameMap;
template <class T>
class RetainedArray;

class Enemy : public engine::Ref {
 public:
  // Directions of a segment.
  static constexpr int kDown = 0;
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kUp = 3;

  Enemy();
  ~Enemy() override;

  // The body (cell 0 of its sheet) and the blood bar.
  void initEnemy();
  // Plans a new path between two tiles and places the body on its first
  // waypoint.
  void getPath(engine::Vec2 start, engine::Vec2 goal);
  // The way home: from the garden tile to the nearest entrance.
  void setPath();
  // Rebuilds waypoints from tilePath.
  void posFromGid();
  // Turns onto the next segment, carrying the step over the corner.
  void move(float step);
  static int getEnemyDirection(engine::Vec2 from, engine::Vec2 to);
  void setFaceDirection();
  // What the props of this tile do to the monster.
  void collsion(engine::Vec2 tile);
  // The theft at the garden tile.
  void moveDone(engine::Vec2 tile);
  // Release from a trap.
  void startMove();
  // The stun after a weapon hit.
  void hitState();
  void hitDone(engine::Node* node);
  // Removes the body.
  void dead();

  // The sheet cells of the kind: first walking cell, the second follows, the
  // hit frame is first + 2.
  int firstCell() const;
  int pathTileCount() const { return static_cast<int>(tilePath.size()); }
  // Puts the body, currentPoint, direction and facing on the first waypoint
  // of a freshly planned tilePath.
  void startOnPath();

  // The battle the monster walks in (not owned; set when it spawns).
  GameLogic* logic = nullptr;

  bool isStunned = false;
  std::unique_ptr<AStar> pathFinder;
  std::vector<engine::Vec2> tilePath;
  std::vector<engine::Vec2> waypoints;
  engine::Vec2 currentPoint;
  engine::RefPtr<engine::Ref> goldDrop;
  engine::RefPtr<engine::Ref> propDrop;
  float lightningTimer = 0;
  int lightningFrame = 0;
  bool isTapped = false;
  bool justHurt = false;
  bool carrying = false;
  bool isDead = true;
  bool flipped = false;
  bool isTrapped = false;
  bool onSpikes = false;
  bool escaped = false;
  bool lightningMarked = false;
  bool hitApplied = false;
  bool weapon7Effect = false;
  bool weapon8Effect = false;
  bool weapon9Effect = false;
  bool weapon9Active = false;
  bool weapon8Active = false;
  bool weapon10Effect = false;
  bool weapon10Active = false;
  float dropTimer = 0;
  bool isFrozen = false;
  float frozenTime = 0;
  float frozenDuration = 0;
  bool isBoss = false;
  engine::RefPtr<engine::Animation> walkAnimate;
  engine::RefPtr<engine::Sprite> body;  // set by initEnemy
  engine::Sprite* vegetableIcon = nullptr;
  engine::Sprite* bloodFrame = nullptr;
  engine::Sprite* bloodFill = nullptr;
  engine::Size bloodSize;
  engine::Rect areaRect;
  int kind = 0;
  int speed = 0;
  int stolenPlot = 0;
  int returning = 0;
  float hitPoints = 0;
  float trapTime = 0;
  float bloodTimer = 0;
  float stunTime = 0;
  float bleedDuration = 0;
  float bleedTimer = 0;
  float burnDuration = 0;
  float burnTimer = 0;
  float areaDistance = 0;
  int bleedTicks = 0;
  int burnTicks = 0;
  int direction = 0;
  int pathIndex = 0;
  int entrance = 0;
  int trapPropIndex = -1;
  bool stunOver = false;
  engine::Vec2 spikeTile;
  bool hitFrameShown = false;
  int dropRoll = 0;
  float talkAge = 0;
  bool talked = false;
  int talkIndex = 0;
};

// The first sheet cell of monster kind k ("master.png", 6 x 12) or boss kind
// b ("boss.png", 6 x 4): two kinds share a row of six cells.
int monsterSheetCell(int kind, bool boss);

// The shortest non-empty path from `from` to any of `entrances`, in their
// order; ties keep the earlier entrance. Empty when none is reachable.
std::vector<engine::Vec2> shortestWayOut(GameMap* map, const RetainedArray<Entry>* entrances, engine::Vec2 from);

}  // namespace quvora
