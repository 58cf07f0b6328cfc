// The game's entries in the form a host calls them (the desktop window and
// the headless runner take the same hooks).
#pragma once

#include <string>

#include "engine/platform/game_hooks.h"

namespace quvora::app {

engine::GameHooks gameHooks();

// Stops the online client: no more deliveries, every worker joined. Safe to
// call when it never started, and more than once.
void stopOnlineClient();
// The class of the running screen ("LogoScene"), empty before the stage opens.
std::string runningScreenName();
// The game's state as one JSON object, as the game holds it now:
//   {"screen":"LogoScene","mode":0,"level":0,"battleStatus":0,"gold":0,
//    "props":[8 counts],"levels":[{"level":1,"stars":0,"locked":false},...32],
//    "battle":null,"touchable":true,"nodes":[...]}
// "screen" is empty once the stage has closed; app/ScriptProbe.h gives the
// fields from "battle" on.
std::string gameStateJson();

}  // namespace quvora::app
