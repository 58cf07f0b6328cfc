// What a scripted run reads of the game to aim its taps: the live monsters
// of the battle, what covers the battle, the tagged nodes of the running
// screen, all in window pixels.
#pragma once

#include <string>

#include "engine/base/geometry.h"

namespace quvora::app {

// The state fields that follow the game's records in the state file (a run
// of ",\"name\":value" pairs):
//   "battle": null outside a battle, else {"monsters":[{"index","kind",
//     "boss","x","y","hp","carrying","stunned"}...],"vegetables","rage",
//     "rageLevel","wave","round","tutorialStep","cover"}
//   "touchable": some layer of the running screen takes touches now
//   "nodes": [{"tag","x","y","visible"}...] every tagged node on the stage
std::string scriptStateFields();

// The centre (window pixels) of the live monster nearest the garden: a
// walker by the steps left to the garden, a carrier by the steps it has
// walked away from it. False when no monster lives.
bool monsterNearestGarden(engine::Vec2& at);

// What covers the battle now: "none", "countdown", "lesson", "message box",
// "mall", "pause dialog" or "result"; "" outside a battle.
std::string battleCover();

}  // namespace quvora::app
