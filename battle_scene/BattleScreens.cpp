/*
 * Registers a factory that makes the battle scene on request, and offers a direct route that fills
 * the global game state before building the same scene.
 */
#include "battle_scene/BattleScreens.h"

#include "battle_scene/GameScene.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "state/Global.h"

namespace quvora {

void installBattleScreens() {
  qvScreens::install("GameScene", [](const ScreenArgs&) -> engine::Node* { return GameScene::create(); });
}

qvScene* openBattleStraight(int mode, int level) {
  if (!game) return nullptr;
  Global* global = Global::instance();
  global->init();
  // Any non-zero mode is stored as 1, the endless mode. GameLayer::init picks its map and ground
  // from mode and level, so both are set before the scene is created.
  game->gameMode = mode != 0 ? 1 : 0;
  game->level = level;
  game->waveNumber = 1;
  game->screenId = 1;
  static const char* const kLists[][2] = {{"game_texturePack.plist", "game_texturePack.png"},
                                          {"propeffectcombin.plist", "propeffectcombin.png"},
                                          {"mallTexture.plist", "mallTexture.png"},
                                          {"effect.plist", "effect.png"}};
  for (const auto& list : kLists)
    engine::SpriteFrameCache::instance().addList(viewImagePath(list[0]), viewImagePath(list[1]));
  // Null is logged and passed on, so the caller has to check it.
  GameScene* scene = GameScene::create();
  if (!scene) engine::log("battle: level %d (mode %d) cannot be opened", level, mode);
  return scene;
}

}  // namespace quvora
