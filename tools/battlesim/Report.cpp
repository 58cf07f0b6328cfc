#include "tools/battlesim/Report.h"

#include "framework/GameConstants.h"
#include "state/Weapon.h"
#include "tools/battlesim/BattleSim.h"

using quvora::kWeaponCount;
using quvora::weaponUnlockLevelTable;

namespace battlesim {
namespace {

BattleResult play(int level, BattleSetup::Policy policy, long seed) {
  BattleSetup setup;
  setup.level = level;
  setup.weaponId = weaponForLevel(level);
  setup.seed = seed;
  setup.policy = policy;
  setup.autoBox = 30;
  setup.autoStrike = 20;
  if (level == 1) {  // level 1 teaches at every play
    setup.guidesDone = false;
    setup.autoTutorial = true;
  }
  BattleSim sim(setup);
  return sim.run();
}

}  // namespace

int weaponForLevel(int level) {
  int weapon = 0;
  for (int w = 0; w < kWeaponCount; ++w)
    if (weaponUnlockLevelTable[w] < level) weapon = w;
  return weapon;
}

int printStoryReport(std::FILE* out, long seed) {
  std::fprintf(out, "level weapon | good: outcome stars vegetables seconds | simple: outcome stars\n");
  int lost = 0;
  for (int level = 1; level <= quvora::kStoryLevels; ++level) {
    const BattleResult good = play(level, BattleSetup::Policy::Good, seed);
    const BattleResult simple = play(level, BattleSetup::Policy::Simple, seed);
    if (good.outcome != BattleResult::Outcome::Win) ++lost;
    std::fprintf(out, "%5d %6d | %-7s %d %d %5.0f | %-7s %d\n", level, weaponForLevel(level), outcomeName(good.outcome),
                 good.stars, good.vegetablesLeft, good.frames / 60.0, outcomeName(simple.outcome), simple.stars);
    std::fflush(out);
  }
  std::fprintf(out, "good policy: %d of 32 story levels won\n", 32 - lost);
  return lost;
}

}  // namespace battlesim
