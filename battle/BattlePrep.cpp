#include "battle/BattlePrep.h"

#include "engine/assets/sprite_frame_cache.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"

namespace quvora {

const char* const battleFrameLists[kBattleFrameListCount][2] = {{"game_texturePack.plist", "game_texturePack.png"},
                                                                {"propeffectcombin.plist", "propeffectcombin.png"},
                                                                {"mallTexture.plist", "mallTexture.png"},
                                                                {"effect.plist", "effect.png"}};

void addBattleFrameLists() {
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
  for (const auto& list : battleFrameLists) frames.addList(viewImagePath(list[0]), viewImagePath(list[1]));
}

void prepareBattle(int mode, int level) {
  addBattleFrameLists();
  if (!game) return;
  game->gameMode = mode != 0 ? 1 : 0;
  game->level = level;
  game->waveNumber = 1;
  game->screenId = 1;
}

}  // namespace quvora
