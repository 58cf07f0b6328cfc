// The story levels as the good player meets them: every level played with
// the weapon its player holds by then (the newest one unlocked by an earlier
// level) and the starting props, by the good policy and, for comparison, by
// the simple one.
#pragma once

#include <cstdio>

namespace battlesim {

// The newest weapon a player has when story level `level` opens.
int weaponForLevel(int level);

// One line a level to `out`; the number of levels the good policy lost.
int printStoryReport(std::FILE* out, long seed);

}  // namespace battlesim
