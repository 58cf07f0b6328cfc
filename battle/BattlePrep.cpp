#include "battle/BattlePrep.h"

#include "engine/assets/sprite_frame_cache.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvPicturesAhead.h"
#include "state/TipLayerProp.h"

namespace quvora {

const char* const battleFrameLists[kBattleFrameListCount][2] = {{"game_texturePack.plist", "game_texturePack.png"},
                                                                {"propeffectcombin.plist", "propeffectcombin.png"},
                                                                {"mallTexture.plist", "mallTexture.png"},
                                                                {"effect.plist", "effect.png"}};

void addBattleFrameLists() {
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
  for (const auto& list : battleFrameLists) frames.addList(viewImagePath(list[0]), viewImagePath(list[1]));
}

namespace {

// The HUD (digits, the mall and pause buttons, the prop bar and its locks)
// and the countdown.
constexpr const char* kStartPictures[] = {"figure.png",        "game_setAndMall_btn.png", "game_menu.png", "prop2.png",
                                          "tollgate_lock.png", "startGame.png",           "game_force.png"};
// The font of a lesson's bubble (beside its bubble, hand, spotlight and
// prop icon), and the one of level 1's hail lesson.
constexpr const char* kLessonFont = "fnt/newGuide.fnt";
constexpr const char* kHailLessonFont = "fnt/showHail.fnt";

void append(std::vector<std::string>& to, const std::vector<std::string>& keys) {
  to.insert(to.end(), keys.begin(), keys.end());
}

}  // namespace

std::vector<std::string> battlePicturesAhead(int mode, int level) {
  std::vector<std::string> keys;
  for (const auto& list : battleFrameLists) keys.push_back(viewImagePath(list[1]));
  for (const char* name : kStartPictures) keys.push_back(viewImagePath(name));
  if (mode != 0) return keys;
  // Level 1 announces the roadblock once its countdown ends, while its
  // unlock tip is still to show.
  if (level == 1 && game && game->unlockProp[0]) append(keys, TipLayerProp::pictures());
  // Level 1 teaches at every play, level 2 until its lesson is done.
  if (level == 1 || (level == 2 && game && !game->newGuide[0])) {
    append(keys, viewPictures({"guide_dia1.png", "game_hand.png", "guideMask.png", "prop.png"}, {kLessonFont}));
    // Level 1's hail lesson has a font of its own and has the player cast
    // the hail.
    if (level == 1) append(keys, viewPictures({"game_delayBD_light.png"}, {kHailLessonFont}));
  }
  return keys;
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
