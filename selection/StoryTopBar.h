// What the season picker and the level grid show alike along their top
// edge: the back and mall buttons and the gold counter. Each screen copies
// these rows into its own layout table.
#pragma once

#include "framework/qvPlace.h"

namespace quvora {

// Both buttons hang 3 pt under the top edge by the back button's height,
// which the screens take off where they place them.
constexpr Placement kStoryBackButton{"back button", "back.png", {0, 0}, {20, 480 - 3}, 1, 0};
constexpr Placement kStoryMallButton{"mall button", "game_setAndMall_btn.png", {0, 0}, {90, 480 - 3}, 1, 0};
constexpr Placement kStoryGoldIcon{"gold icon", "game_gold.png", {0, 0}, {575, 430}, 0};
// The digits' top left; their tags count up from 2000.
constexpr Placement kStoryGoldDigits{"gold digits", "digtal.png", {0, 0}, {612, 460}, 0, 2000};

}  // namespace quvora
