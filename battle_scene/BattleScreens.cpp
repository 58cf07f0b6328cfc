#include "battle_scene/BattleScreens.h"

#include "battle/BattlePrep.h"
#include "battle_scene/GameScene.h"
#include "engine/base/log.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "state/Global.h"

namespace quvora {

void installBattleScreens() {
  qvScreens::install("GameScene", [](const ScreenArgs&) -> engine::Node* { return GameScene::create(); });
}

qvScene* openBattleStraight(int mode, int level) {
  if (!game) return nullptr;
  // What the start-up gives the screens before the first battle.
  Global::instance()->init();
  prepareBattle(mode, level);
  GameScene* scene = GameScene::create();
  if (!scene) engine::log("battle: level %d (mode %d) cannot be opened", level, mode);
  return scene;
}

}  // namespace quvora
