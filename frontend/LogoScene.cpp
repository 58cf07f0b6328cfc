#include "frontend/LogoScene.h"

#include "engine/actions/action.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/StartupState.h"

namespace quvora {

namespace {

constexpr const char* kChannelLogo = "cnl_logo.png";
constexpr const char* kCompanyLogo = "com_logo.png";

LogoScene::LoginHandOver g_loginHandOver;
LogoScene::SigninRule g_signinRule;

std::vector<std::string> makeEffectList() {
  std::vector<std::string> list = {"tone/btn.mp3", "tone/scroll.mp3", "tone/toll_boom.mp3"};
  for (int i = 1; i <= 24; ++i) list.push_back(quvora::utilStringFormat(2048, 0, "tone/monster_%d.mp3", i));
  for (const char* name :
       {"tone/weapon_11.mp3", "tone/weapon_10.mp3", "tone/weapon_9.mp3", "tone/weapon_8.mp3", "tone/weapon_67.mp3",
        "tone/weapon_3.mp3", "tone/weapon_1245.mp3", "tone/gold.mp3", "tone/bomb.mp3", "tone/wOfh.mp3",
        "tone/rainOfFire.mp3", "tone/hail.mp3", "tone/fail.mp3", "tone/success.mp3", "tone/suc_star_3.mp3",
        "tone/suc_star_2.mp3", "tone/suc_star_1.mp3", "tone/di.mp3", "tone/di_start.mp3"})
    list.push_back(name);
  return list;
}

}  // namespace

LogoScene* LogoScene::create() { return engine::createWithInit(new LogoScene()); }

// Both keys are removed whatever the channel kind, although kind 0 loads neither logo and kind 1
// just the first.
LogoScene::~LogoScene() {
  engine::TextureCache& cache = engine::TextureCache::instance();
  cache.remove(quvora::viewImagePath(kChannelLogo));
  cache.remove(quvora::viewImagePath(kCompanyLogo));
}

// The boundary is exact: 2001 gives 0, 2000 gives 1, 1999 gives 2, and so does a zero or negative
// id.
int LogoScene::channelKindOf(int id) { return id > 2000 ? 0 : id == 2000 ? 1 : 2; }

void LogoScene::setLoginHandOver(LoginHandOver handOver) { g_loginHandOver = std::move(handOver); }

void LogoScene::setSigninRule(SigninRule rule) { g_signinRule = std::move(rule); }

const std::vector<std::string>& LogoScene::preloadedEffects() {
  static const std::vector<std::string> list = makeEffectList();
  return list;
}

bool LogoScene::init() {
  quvora::qvScene::init();  // cannot fail in a way this screen could mend
  const engine::Size win = engine::Director::instance().winSize();
  const int id = quvora::getChannel();
  const int kind = channelKindOf(id);
  if (Game* g = Game::getInstance()) g->channelKind = kind;
  // Decoded on the loader's thread while the logo shows, however short.
  signinAhead_.request(quvora::qvScreens::pictures("SigninScene"));
  menuAhead_.request(EntryScene::pictures());

  if (kind == 0) {
    // One white frame, no logo.
    engine::ColorLayer* white = engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255), win.width, win.height);
    addChild(white, -2);
    white->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0), engine::CallFunc::create(this, &LogoScene::toComLogo)}));
    return true;
  }

  loadStartupSettings();
  logoSprite = engine::Sprite::createWithTexture(quvora::loadViewImage(kChannelLogo));
  logoSprite->runAction(engine::Sequence::create(
      {engine::FadeTo::create(kLogoSeconds, kLogoEndOpacity), engine::CallFunc::create(this, &LogoScene::toComLogo)}));
  logoSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  logoSprite->setPosition(engine::Vec2(win.width / 2, win.height / 2));
  addChild(logoSprite, 0);
  return true;
}

void LogoScene::onEnter() {
  quvora::qvScene::onEnter();
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  for (const std::string& path : preloadedEffects()) audio.preloadEffect(path);
}

void LogoScene::toComLogo() {
  Game* g = Game::getInstance();
  // A missing Game record or sprite takes the short way too, so the code below can use logoSprite
  // unchecked.
  if (!g || g->channelKind != 2 || !logoSprite) {
    toEntryScene();
    return;
  }
  loadStartupState();
  logoSprite->setTexture(quvora::loadViewImage(kCompanyLogo));
  // The first fade ended at 192; without this reset the second would run from 192 to 192 and show
  // no change.
  logoSprite->setOpacity(255);
  logoSprite->runAction(engine::Sequence::create({engine::FadeTo::create(kLogoSeconds, kLogoEndOpacity),
                                                  engine::CallFunc::create(this, &LogoScene::toEntryScene)}));
}

void LogoScene::toEntryScene() {
  if (g_loginHandOver)
    g_loginHandOver();
  else
    engine::log("logo: no online hand-over installed; no login is sent");

  const bool signedInBefore = engine::SettingsStore::instance().getBool("firstSignin", false);
  quvora::qvScene* next = nullptr;
  if (!g_signinRule) {
    engine::log("logo: no sign-in day rule installed; going to the main menu");
  } else if (g_signinRule(signedInBefore)) {
    if (quvora::qvScreens::has("SigninScene")) {
      // The screen follows on this frame: what the loader has not decoded
      // yet is waited for here rather than decoded again on this thread.
      signinAhead_.finishNow();
      next = quvora::qvScreens::create<quvora::qvScene>("SigninScene");
    } else {
      engine::log("logo: no sign-in screen installed; going to the main menu");
    }
  }
  if (!next) {
    // The sign-in's pictures stay only where something holds them.
    signinAhead_.letGo();
    menuAhead_.finishNow();
    next = EntryScene::create();
  }
  if (next) next->showInNewScene(0, 0);
}

}  // namespace quvora
