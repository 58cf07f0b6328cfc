#include "extras/SigninScene.h"

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "extras/SigninLayer.h"
#include "framework/qvDevice.h"
#include "framework/qvPicturesAhead.h"

namespace quvora {

SigninScene* SigninScene::create() { return engine::createWithInit(new SigninScene()); }

SigninScene::~SigninScene() {
  // Base destructors run after this body, so the children go here, before the cache entries they
  // draw from.
  removeAllChildren(true);
  engine::TextureCache& cache = engine::TextureCache::instance();
  // "comm_icon_dir.png" stays: other screens share the arrow.
  for (const char* name : {"signin_bg_new.png", "signin_bg2.png", "signin_btn.png", "signin_effect.png",
                           "signin_money.png", "signin_title.png", "sign_light.png"})
    cache.remove(quvora::viewImagePath(name));
  for (const char* page : {"fnt/signin1.png", "fnt/signin2.png", "fnt/signin3.png"}) cache.remove(page);
}

std::vector<std::string> SigninScene::pictures() {
  const auto& fonts = SigninLayer::kFonts;
  return quvora::viewPictures({"signin_bg_new.png", "signin_title.png", "signin_btn.png", "comm_icon_dir.png",
                               "signin_effect.png", "sign_light.png", "signin_money.png", "signin_bg2.png"},
                              {fonts[0], fonts[1], fonts[2]});
}

bool SigninScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (SigninLayer* layer = SigninLayer::create())
    addChild(layer, 0);
  else
    engine::log(engine::LogLevel::kError, "sign-in: the sign-in page could not be built");
  return true;
}

}  // namespace quvora
