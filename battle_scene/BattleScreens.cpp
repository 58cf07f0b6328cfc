#include "battle_scene/BattleScreens.h"

#include "battle_scene/GameScene.h"
#include "framework/qvScreens.h"

namespace quvora {

void installBattleScreens() {
  qvScreens::install("GameScene", [](const ScreenArgs&) -> engine::Node* { return GameScene::create(); });
}

}  // namespace quvora
