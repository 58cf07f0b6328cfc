#include "battle/GameRandom.h"

#include <cstdlib>

#include "framework/qvDevice.h"

namespace quvora {

namespace {

GameRandomHooks g_hooks;
time_t g_fixedNow = 0;

time_t fixedNow() { return g_fixedNow; }

}  // namespace

long gameRandom() { return g_hooks.draw ? g_hooks.draw() : lrand48(); }

void gameSeed(long seed) {
  if (g_hooks.seed) {
    g_hooks.seed(seed);
  } else {
    srand48(seed);
  }
}

// The game's one clock of day (a replay sets it), unless a test fixes it.
time_t gameTime() { return g_hooks.now ? g_hooks.now() : static_cast<time_t>(quvora::currentTimeMillis() / 1000); }

GameRandomHooks setGameRandomHooks(const GameRandomHooks& hooks) {
  GameRandomHooks old = g_hooks;
  g_hooks = hooks;
  return old;
}

ScopedFixedRandom::ScopedFixedRandom(long seed, time_t now) {
  g_fixedNow = now;
  // The draw and seed hooks stay null, so gameSeed() called within the scope still restarts
  // lrand48.
  GameRandomHooks hooks;
  hooks.now = fixedNow;
  previous_ = setGameRandomHooks(hooks);
  srand48(seed);
}

ScopedFixedRandom::~ScopedFixedRandom() { setGameRandomHooks(previous_); }

}  // namespace quvora
