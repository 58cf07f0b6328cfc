#include "frontend/EntryScene.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/EntryLayer.h"

namespace quvora {

namespace {

// The images of the main menu and of the panels over it.
// clang-format off
constexpr const char* kViewImages[] = {
    "main_bg.png", "modelBtn.png", "cord.png", "cord2.png", "leave.png", "cloud.png", "cloud2.png", "cloud3.png",
    "mainbtn.png", "mainMall.png", "main_title.png", "main_weilan.png", "monster_yellow.png", "monster_blue.png",
    "monster_baozhatou.png", "monster_dinosauria.png", "monster_bluehair.png", "musicBg.png", "music.png", "horn.png",
    "musicalNote.png", "chart_bg.png", "about.png", "mallChildMap.png", "mallPage.png", "sweapon.png", "prop.png",
    "getProp.png", "weapon1.png", "weapon_get.png", "sureOrcancel.png", "tipWindow.png", "back.png", "help_bg.png",
    "help_btn.png", "help_monster.png", "startGameLight.png", "signin_bg.png", "modelBtn_light.png",
    "modelBtn_light2.png"};
// clang-format on
constexpr const char* kFontPages[] = {"fnt/brim.png", "fnt/chart.png"};

}  // namespace

EntryScene* EntryScene::create() { return engine::createWithInit(new EntryScene()); }

EntryScene::~EntryScene() {
  removeAllChildren(true);
  engine::TextureCache& cache = engine::TextureCache::instance();
  auto drop = [&cache](const std::string& name) { cache.remove(quvora::viewImagePath(name)); };
  for (const char* name : kViewImages) drop(name);
  for (int i = 1; i <= 3; ++i) drop(quvora::utilStringFormat(2048, 0, "help_intro%d.png", i));
  for (int i = 1; i <= 2; ++i) drop(quvora::utilStringFormat(2048, 0, "help_prop%d.png", i));
  for (int i = 1; i <= 11; ++i) drop(quvora::utilStringFormat(2048, 0, "help_%d.png", i));
  if (mallFramesLoaded) {
    drop("mallTexture.png");
    engine::SpriteFrameCache::instance().removeList(quvora::viewImagePath("mallTexture.plist"));
  }
  for (const char* page : kFontPages) cache.remove(page);
  // Somewhere other than the loading screen: what it would have shown goes.
  loadingAhead_.letGo();
}

std::vector<std::string> EntryScene::pictures() {
  // What the menu itself shows when it opens.
  return quvora::viewPictures({"main_bg.png", "modelBtn_light.png", "modelBtn.png", "main_title.png", "mainbtn.png"});
}

bool EntryScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (Game* g = Game::getInstance()) g->screenId = 2;
  mallFramesLoaded = false;
  // Without its layer the screen stays up empty; the back key still ends the
  // application.
  if (EntryLayer* menu = EntryLayer::create())
    addChild(menu, 0);
  else
    engine::log(engine::LogLevel::kError, "main menu: the menu layer could not be built");
  // Next frame: the screen before (the sign-in) drops the background they
  // share as it goes at the end of this one.
  loadingAhead_.requestNextFrame(quvora::qvScreens::pictures("LoadingScene"));
  return true;
}

}  // namespace quvora
