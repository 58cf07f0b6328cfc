// A player who plays a battle as a skilled person would, for the battle
// simulator's "good" policy. Each frame it:
// - strikes only monsters that are not stunned (a swing at a stunned one is
//   lost: its tap mark goes when the stun ends), carriers by their steps to
//   the exit and walkers by their steps to the garden plus their way back,
//   each as time at the monster's speed (weapon 7 favours one not bleeding
//   yet, weapons 8..10 one with others around it), at a point of its box
//   where no stunned monster takes the tap instead;
// - keeps its target while it can still kill it before it gets away, and
//   otherwise takes the most urgent one it can still kill;
// - builds a roadblock maze: each roadblock goes on the free tile that
//   lengthens the entrances' ways to the garden the most while every
//   entrance still reaches it (the game's own rule), then spikes, bombs
//   and traps on the tile the most ways share nearest the garden;
// - casts the spells it holds when enough monsters are out (hail, rain of
//   fire, lightning) or a boss is (lightning, the rage potion).
#pragma once

#include <vector>

#include "engine/base/geometry.h"

namespace quvora {
class Enemy;
class GameLogic;
class GameMap;
}  // namespace quvora
namespace engine::testing {
class HeadlessFixture;
}

namespace battlesim {

// Every entrance's way to the garden as the map's walls stand (goal first,
// as the path finder gives it); nothing when one entrance has none.
std::vector<std::vector<engine::Vec2>> waysToGarden(quvora::GameMap* map);

class GoodPlayer {
 public:
  explicit GoodPlayer(engine::testing::HeadlessFixture& fx) : fx_(fx) {}

  // One frame's play; call once a frame before the step.
  void play();

  // Seconds before the monster does harm that cannot be undone: a carrier
  // reaches its exit, a walker reaches the garden and walks back out.
  static float secondsLeft(const quvora::Enemy& e);
  // Swings (hits) that kill it at the damage of a hit now.
  static int hitsToKill(const quvora::Enemy& e, const quvora::GameLogic& logic);

 private:
  bool strike(quvora::GameLogic& logic);
  bool build(quvora::GameLogic& logic);
  // Spikes, bombs and traps on the busiest tile near the garden.
  bool setTraps(quvora::GameLogic& logic);
  // Selects the bar's ground prop and taps its tile.
  bool place(quvora::GameLogic& logic, quvora::GameMap& map, int kind, int x, int y);
  bool cast(quvora::GameLogic& logic);
  bool holds(quvora::GameLogic& logic, const quvora::Enemy* e) const;

  engine::testing::HeadlessFixture& fx_;
  const quvora::Enemy* target_ = nullptr;  // compared with the battle's list before use
  int frame_ = 0;
  int nextBuild_ = 0;
  int nextTrap_ = 0;
  int nextCast_ = 0;
};

}  // namespace battlesim
