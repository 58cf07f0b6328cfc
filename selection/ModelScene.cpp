#include "selection/ModelScene.h"

#include "engine/assets/texture_cache.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "selection/StroyLayer.h"

namespace quvora {

namespace {

// "digtal.png" stays: most screens draw the gold with it.
constexpr const char* kPictures[] = {"signin_bg_new.png",       "map_cspring.png", "map_csummer.png",
                                     "map_cautumn.png",         "map_cwinter.png", "comm_icon_dir.png",
                                     "title_season.png",        "back.png",        "story_prize.png",
                                     "game_setAndMall_btn.png", "game_gold.png"};

}  // namespace

ModelScene::~ModelScene() {
  // The children go first, so the sprites of this screen are detached before their textures leave
  // the cache.
  removeAllChildren(true);
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const char* name : kPictures) cache.remove(quvora::viewImagePath(name));
}

ModelScene* ModelScene::create() { return engine::createWithInit(new ModelScene()); }

bool ModelScene::init() {
  if (!quvora::qvScene::init()) return false;
  StroyLayer* seasons = StroyLayer::create();
  // Without the season layer init fails, and the game's pointer keeps its earlier value.
  if (!seasons) return false;
  if (game) game->stroyLayer = seasons;
  addChild(seasons);
  return true;
}

}  // namespace quvora
