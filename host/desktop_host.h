// The desktop stand-in for the phone's activity: opens the window (or, with
// --headless, a software surface), hands the host bridge and the surface
// size to the game, then runs frames at the director's animation interval,
// feeding it window events between frames, until the game ends. At the end
// it writes the state file when asked, lets the game stop its workers
// (GameHooks::shutdown), and only then takes the director down.
#pragma once

#include "engine/platform/game_hooks.h"
#include "host/host_options.h"

namespace desktop {

using GameHooks = engine::GameHooks;

// Exit codes.
enum : int {
  kHostExitClean = 0,
  kHostExitStartFailed = 1,  // also: no display for a window
  kHostExitBadOptions = 2,   // also: --resources names no resource tree
  kHostExitNotWritten = 3,   // a screenshot or the state file asked for was not written
};

int runHost(const HostOptions& options, const GameHooks& hooks);

}  // namespace desktop
