#include <gtest/gtest.h>

#include <vector>

#include "battle/GameRandom.h"

using quvora::gameRandom;
using quvora::GameRandomHooks;
using quvora::gameSeed;
using quvora::gameTime;
using quvora::ScopedFixedRandom;
using quvora::setGameRandomHooks;

namespace {

std::vector<long> draws(int n) {
  std::vector<long> v;
  for (int i = 0; i < n; ++i) v.push_back(gameRandom());
  return v;
}

TEST(GameRandom, FixedRunsRepeatEvenWhenReseededFromTheClock) {
  std::vector<long> runs[2];
  for (auto& run : runs) {
    ScopedFixedRandom fixed(7, 1000);
    EXPECT_EQ(gameTime(), 1000);
    gameSeed(static_cast<long>(gameTime()));  // the game's srand48(time(0))
    run = draws(5);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(gameTime(), 1000);  // the real clock is back
}

TEST(GameRandom, HooksReplaceDrawsAndSeeds) {
  // Static, because the hook lambda captures nothing and can still write to it.
  static long lastSeed = 0;
  GameRandomHooks hooks;
  hooks.draw = [] { return 42L; };
  hooks.seed = [](long s) { lastSeed = s; };
  GameRandomHooks old = setGameRandomHooks(hooks);
  gameSeed(9);
  EXPECT_EQ(lastSeed, 9);
  EXPECT_EQ(gameRandom(), 42);
  // Hooks are shared by the whole process, so the old ones go back for later tests.
  setGameRandomHooks(old);
}

}  // namespace
