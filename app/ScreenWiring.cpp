#include "app/ScreenWiring.h"

#include "battle_scene/BattleScreens.h"
#include "frontend/FrontendScreens.h"
#include "selection/SelectionScreens.h"

namespace quvora::app {

void installScreenWiring() {
  installFrontendScreens();
  installSelectionScreens();
  installBattleScreens();
}

}  // namespace quvora::app
