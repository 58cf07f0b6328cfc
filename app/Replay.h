// An exactly repeatable run of the game: the battle's random draws start
// from a seed and every reseed (the battle's and the loading screen's, from
// the clock) is mixed with it, and the time of day the game reads (the
// sign-in's day, the score chart's dates, the reseeds) comes from one clock
// that starts on a given date and runs with the director's frame clock.
// The host and the runner set it from --seed and --date before the first
// renderer initialisation; with a seed they also run on a fixed frame time.
#pragma once

namespace quvora::app {

struct ReplaySetup {
  bool seeded = false;
  long seed = 0;
  // 0: today. The game's day starts at 12:00 local time on it.
  int year = 0, month = 0, day = 0;
};

// Installs the seed and the clock for the rest of the process; neither a
// seed nor a date gives the real clock and the plain reseeds back.
void setReplay(const ReplaySetup& setup);

}  // namespace quvora::app
