#include "battle_scene/GameScene.h"

#include "battle/BattlePrep.h"
#include "battle_scene/GameLayer.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/save_writer.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "state/Global.h"

namespace quvora {

namespace {

const char* const kBattleImages[] = {
    // weapons, monster effects and digits
    "allweapon1.png", "allweapon2.png", "allweapon3.png", "blood.png", "figure.png", "digtal.png", "vertigo.png",
    "magic_boss.png", "DJ_boss.png", "dunt.png", "blood_drop.png",
    // shop and message boxes
    "mallChildMap.png", "mallPage.png", "getProp.png", "weapon_get.png", "sureOrcancel.png", "tipWindow.png",
    "tipWindow_new_bk.png", "tipWindow_top.png", "tipWindow_top_prop.png", "tipWindow_top_weapon.png", "back.png",
    // props, HUD, guides, monster sheets and others
    "guide_dia1.png", "prop.png", "prop2.png", "sweapon.png", "lockSure.png", "master.png", "boss.png", "signin_bg.png",
    "object.png", "objects.png", "game_talk.png", "game_desc_1.png", "game_desc_2.png"};

const char* const kSheetsAndOthers[] = {
    "game_texturePack.png", "propeffectcombin.png",     "mallTexture.png",
    "effect.png",           "tollgate_lock.png",        "bossgoldback.png",
    "bossgoldnum.png",      "game_hand2.png",           "game_hand2_light.png",
    "game_preparepadd.png", "experiencepropsLight.png", "game_wrathOfHeaven.png",
    "guideMask.png",        "game_setAndMall_btn.png",  "game_menu.png"};  // the HUD's menu and pause buttons

const char* const kSeasonNames[] = {"spring", "summer", "autumn", "winter"};
// The map sheet released with each season, in this order.
const char* const kSeasonMapSheets[] = {"map/map_spring.png", "map/map_winter.png", "map/map_autumn.png",
                                        "map/map_summer.png"};

// Used as cache keys just as they stand, without viewImagePath(), like the season map sheets.
const char* const kPlainKeys[] = {"map/map_spring.png", "map/map_summer.png", "map/meta_tiles.png", "map/objects.png",
                                  "fnt/brim.png",       "fnt/newGuide.png",   "fnt/chart.png"};

// Also loaded by every battle, and named by no list above: the countdown's
// pictures and the map sheet of the later seasons.
const char* const kCountdownImages[] = {"startGame.png", "startGameLight.png"};
const char* const kLaterSeasonObjects = "map/object.png";

}  // namespace

GameScene* GameScene::create() { return engine::createWithInit(new GameScene()); }

GameScene::~GameScene() {
  // init() sets this to 0, so a scene that nobody marks releases its textures. The pause dialog
  // and the result overlay set it to 1 when they go straight into a new battle.
  if (keepTextures) return;
  releaseBattleTextures();
}

bool GameScene::init() {
  if (!qvScene::init()) return false;
  removeAllChildren(true);
  keepTextures = 0;
  if (game) {
    // Set before the layer is created, so the flags are in place while the battle is being built.
    // If that fails, inBattle and battleActive are taken back and init() reports failure.
    game->inBattle = 1;
    game->battleActive = true;
    game->screenId = 1;
  }
  GameLayer* layer = GameLayer::create();
  if (!layer) {
    if (game) {
      game->inBattle = 0;
      game->battleActive = false;
    }
    return false;
  }
  addChild(layer);
  return true;
}

void GameScene::onExit() {
  qvScene::onExit();
  engine::SaveWriter::instance().waitAll();
}

std::vector<std::string> GameScene::releasedTextureKeys() {
  std::vector<std::string> keys;
  for (const char* name : kBattleImages) keys.push_back(quvora::viewImagePath(name));
  for (const char* name : kSheetsAndOthers) keys.push_back(quvora::viewImagePath(name));
  for (int s = 0; s < quvora::kSeasons; ++s) {
    keys.push_back(quvora::viewImagePath("game_bg_" + std::to_string(s + 1) + ".png"));
    keys.push_back(quvora::viewImagePath(std::string("game_") + kSeasonNames[s] + "_sve.png"));
    keys.push_back(quvora::viewImagePath(std::string("game_") + kSeasonNames[s] + "_vegetable.png"));
    keys.push_back(kSeasonMapSheets[s]);
  }
  for (const char* name : kPlainKeys) keys.push_back(name);
  for (const char* name : kCountdownImages) keys.push_back(quvora::viewImagePath(name));
  keys.push_back(kLaterSeasonObjects);
  return keys;
}

std::vector<std::string> GameScene::releasedFrameLists() {
  std::vector<std::string> lists;
  for (const auto& list : quvora::battleFrameLists) lists.push_back(quvora::viewImagePath(list[0]));
  return lists;
}

void GameScene::releaseBattleTextures() {
  engine::TextureCache& textures = engine::TextureCache::instance();
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
  Global::instance()->releaseTexture(kPageBattle);
  for (const char* name : kBattleImages) textures.remove(quvora::viewImagePath(name));
  for (const auto& list : quvora::battleFrameLists) frames.removeList(quvora::viewImagePath(list[0]));
  for (const char* name : kSheetsAndOthers) textures.remove(quvora::viewImagePath(name));
  for (int s = 0; s < quvora::kSeasons; ++s) {
    textures.remove(quvora::viewImagePath("game_bg_" + std::to_string(s + 1) + ".png"));
    textures.remove(quvora::viewImagePath(std::string("game_") + kSeasonNames[s] + "_sve.png"));
    textures.remove(quvora::viewImagePath(std::string("game_") + kSeasonNames[s] + "_vegetable.png"));
    textures.remove(kSeasonMapSheets[s]);
  }
  for (const char* name : kPlainKeys) textures.remove(name);
  for (const char* name : kCountdownImages) textures.remove(quvora::viewImagePath(name));
  textures.remove(kLaterSeasonObjects);
}

}  // namespace quvora
