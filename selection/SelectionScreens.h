// The selection screens in the screen registry: "TollScene" (the level
// grid), "ModelScene" (the season picker), the "Mall" (its ScreenArgs::code,
// the opener's code, goes to Game::screenId) and the mall's "WeaponPage" and
// "PropPage". The application installs them at start-up.
#pragma once

namespace quvora {

void installSelectionScreens();

}  // namespace quvora
