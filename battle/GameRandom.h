// The battle's randomness and clock. Every draw goes through gameRandom()
// (lrand48), every reseed through gameSeed() (srand48) and every "now" through
// gameTime() (time of day), so a test or a simulation can fix them. The game
// itself runs on the real functions.
#pragma once

#include <ctime>

namespace quvora {

struct GameRandomHooks {
  long (*draw)() = nullptr;      // null: lrand48
  void (*seed)(long) = nullptr;  // null: srand48
  time_t (*now)() = nullptr;     // null: the game's clock (currentTimeMillis)
};

long gameRandom();
void gameSeed(long seed);
time_t gameTime();

// Installs hooks (all null restores the real functions); returns the old ones.
GameRandomHooks setGameRandomHooks(const GameRandomHooks& hooks);

// While it lives, gameTime() answers `fixedNow` and draws come from lrand48
// reseeded with `seed`, so a run repeats exactly.
class ScopedFixedRandom {
 public:
  ScopedFixedRandom(long seed, time_t fixedNow);
  ~ScopedFixedRandom();
  ScopedFixedRandom(const ScopedFixedRandom&) = delete;
  ScopedFixedRandom& operator=(const ScopedFixedRandom&) = delete;

 private:
  GameRandomHooks previous_;
};

}  // namespace quvora
