// The desktop stand-in for the phone's activity: opens the window (or, with
// --headless, a software surface), hands the host bridge and the surface
// size to the game, then runs frames at the director's animation interval,
// feeding it window events between frames, until the game ends.
#pragma once

#include "host/game_hooks.h"
#include "host/host_options.h"

namespace desktop {

// Exit codes.
enum : int {
  kHostExitClean = 0,
  kHostExitStartFailed = 1,
  kHostExitBadOptions = 2,
};

int runHost(const HostOptions& options, const GameHooks& hooks);

}  // namespace desktop
