#include "app/Replay.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "battle/GameRandom.h"
#include "engine/director/director.h"
#include "framework/qvDevice.h"

namespace quvora::app {
namespace {

long g_seed = 0;

// The same mix as the battle simulator's: a reseed from the clock with
// another run seed gives another battle.
void mixedSeed(long s) { srand48(s ^ (g_seed * 2654435761L)); }

}  // namespace

void setReplay(const ReplaySetup& setup) {
  const bool dated = setup.year > 0;
  g_seed = setup.seed;
  GameRandomHooks hooks;
  if (setup.seeded) hooks.seed = mixedSeed;
  setGameRandomHooks(hooks);
  if (setup.seeded) mixedSeed(setup.seed);
  if (!setup.seeded && !dated) {
    setTimeSource(nullptr);
    return;
  }
  std::tm noon{};
  if (dated) {
    noon.tm_year = setup.year - 1900;
    noon.tm_mon = setup.month - 1;
    noon.tm_mday = setup.day;
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &noon);
  }
  noon.tm_hour = 12;
  noon.tm_min = 0;
  noon.tm_sec = 0;
  noon.tm_isdst = -1;
  const int64_t baseMs = static_cast<int64_t>(std::mktime(&noon)) * 1000;
  // The clock runs with the director's: on the fixed frame clock a frame is
  // always the same time of day. Counted from the first reading.
  setTimeSource([baseMs, start = std::nan("")]() mutable {
    const engine::Clock* clock = engine::Director::instance().clock();
    const double now = clock ? clock->now() : 0;
    if (std::isnan(start)) start = now;
    return baseMs + static_cast<int64_t>(std::floor((now - start) * 1000));
  });
}

}  // namespace quvora::app
