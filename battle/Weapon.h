// The held weapon's record and the weapon tables are game data, kept in
// state/ beside the weapon records; the battle's swing rules are GameLogic's.
#pragma once

#include "state/Weapon.h"
