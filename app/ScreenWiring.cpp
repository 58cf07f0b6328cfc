/*
 * Runs the installers of the four screen folders in one call, so their screens can be opened by
 * name.
 */
#include "app/ScreenWiring.h"

#include "battle_scene/BattleScreens.h"
#include "extras/ExtrasScreens.h"
#include "frontend/FrontendScreens.h"
#include "selection/SelectionScreens.h"

namespace quvora::app {

void installScreenWiring() {
  installFrontendScreens();
  installSelectionScreens();
  installBattleScreens();
  installExtrasScreens();
}

}  // namespace quvora::app
