/*
 * Maps six screen names to factory functions in the qvScreens registry, so a screen can be opened
 * by name without its class being known.
 */
#include "selection/SelectionScreens.h"

#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/SelectWeapon.h"
#include "selection/TollScene.h"
#include "selection/WeaponPage.h"

namespace quvora {

void installSelectionScreens() {
  qvScreens::install("TollScene", [](const ScreenArgs&) -> engine::Node* { return TollScene::create(); });
  qvScreens::install("ModelScene", [](const ScreenArgs&) -> engine::Node* { return ModelScene::create(); });
  qvScreens::install("WeaponPage", [](const ScreenArgs&) -> engine::Node* { return WeaponPage::create(); });
  qvScreens::install("PropPage", [](const ScreenArgs&) -> engine::Node* { return PropPage::create(); });
  qvScreens::install("SelectWeapon", [](const ScreenArgs&) -> engine::Node* { return SelectWeapon::create(); });
  qvScreens::install("Mall", [](const ScreenArgs& a) -> engine::Node* {
    // The code is stored before Mall::create() runs, so it is in place while the mall builds;
    // without a game object the mall is created all the same.
    if (game) game->screenId = a.code;
    return Mall::create();
  });
}

}  // namespace quvora
