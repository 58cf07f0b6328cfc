#include "selection/TollScene.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "selection/Tollgate.h"

namespace quvora {

namespace {

// clang-format off
constexpr const char* kPictures[] = {
    "particleTexture.png", "tollgate_frame_bg.png", "tollgate_title_bg.png", "tollgate_title.png",
    "tollgate_lock.png", "tollgate_mask.png", "tollgate_star.png", "sureOrcancel.png", "tipWindow.png",
    "weapon_get.png", "weapon_start_btn.png", "weapon_name.png", "weapon_frame.png", "weapon_bg.png",
    "weapon_money_bg.png", "weapon_scroll_bg.png", "mallChildMap.png", "back.png", "digtal.png", "getProp.png",
    "sweapon.png", "startGameLight.png", "mallTexture.png"};
// Font pages are removed under these paths as written, while the two picture lists hold bare names
// that go through viewImagePath first.
constexpr const char* kFontPages[] = {"fnt/brim.png", "fnt/chart.png", "fnt/tollgate1.png", "fnt/tollgate2.png"};
constexpr const char* kLastPictures[] = {
    "game_setAndMall_btn.png", "game_gold.png", "sureOrcancel.png", "tipWindow.png", "game_hand.png",
    "signin_bg_new.png", "guideMask.png"};
// clang-format on

}  // namespace

TollScene::~TollScene() {
  removeAllChildren(true);
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const char* name : kPictures) cache.remove(quvora::viewImagePath(name));
  engine::SpriteFrameCache::instance().removeList(quvora::viewImagePath("mallTexture.plist"));
  for (const char* page : kFontPages) cache.remove(page);
  for (const char* name : kLastPictures) cache.remove(quvora::viewImagePath(name));
}

TollScene* TollScene::create() { return engine::createWithInit(new TollScene()); }

bool TollScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (game) game->screenId = 0;
  if (Tollgate* grid = Tollgate::create())
    addChild(grid);
  else
    engine::log(engine::LogLevel::kError, "level grid: the grid layer could not be built");
  return true;
}

}  // namespace quvora
