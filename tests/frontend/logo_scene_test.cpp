// The logo screen: what it shows by channel kind, when it moves on and to
// which screen, the sound preloads, the login hand-over and its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/scene/layer.h"
#include "frontend/EntryScene.h"
#include "tests/frontend/frontend_fixture.h"

using quvora::EntryScene;
using quvora::Game;
using quvora::game;
using quvora::LogoScene;

namespace {

using fetest::FrontendTest;
using fetest::StubScreen;

class LogoSceneTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    logins = 0;
    ruleInputs.clear();
    LogoScene::setLoginHandOver([this] { ++logins; });
  }
  // The sign-in screen's wiring as the application installs it.
  void installSignin() {
    LogoScene::setSigninRule([this](bool signedInBefore) {
      ruleInputs.push_back(signedInBefore);
      return !signedInBefore;
    });
    quvora::qvScreens::install("SigninScene",
                               [](const quvora::ScreenArgs& a) -> engine::Node* { return StubScreen::create(a); });
  }
  // The logo images are optional assets: a missing one is asked for (and
  // logged) and shown as the placeholder.
  bool loaded(const char* name) const {
    const std::string path = quvora::viewImagePath(name);
    return engine::TextureCache::instance().contains(path) || fx->log().contains(path);
  }
  bool onLogo() const { return dynamic_cast<LogoScene*>(stage->currentScene) != nullptr; }
  bool onMainMenu() const { return dynamic_cast<EntryScene*>(stage->currentScene) != nullptr; }

  int logins = 0;
  std::vector<bool> ruleInputs;
};

TEST_F(LogoSceneTest, OwnChannelShowsOneWhiteFrameThenTheSigninScreen) {
  installSignin();
  Game::setFirstScreenFactory([] { return LogoScene::create(); });
  stage->open();
  // Built, but not yet running: nothing preloaded, nothing moved on.
  EXPECT_TRUE(onLogo());
  fx->step(2);
  EXPECT_NE(dynamic_cast<StubScreen*>(stage->currentScene), nullptr);
  EXPECT_EQ(screensOnStage(), 1u);
  EXPECT_EQ(game->channelKind, 0);
  EXPECT_EQ(ruleInputs, std::vector<bool>{false});  // "firstSignin" missing
  EXPECT_EQ(logins, 1);

  std::vector<std::string> expected;
  for (const std::string& path : LogoScene::preloadedEffects()) expected.push_back("preloadEffect " + path);
  EXPECT_EQ(expected.size(), 46u);
  EXPECT_EQ(expected.front(), "preloadEffect tone/btn.mp3");
  EXPECT_EQ(expected[3], "preloadEffect tone/monster_1.mp3");
  EXPECT_EQ(expected[26], "preloadEffect tone/monster_24.mp3");
  EXPECT_EQ(expected.back(), "preloadEffect tone/di_start.mp3");
  EXPECT_EQ(audioCalls("preloadEffect"), expected);
  EXPECT_TRUE(audioCalls("playBackgroundMusic").empty());

  engine::TextureCache& cache = engine::TextureCache::instance();
  EXPECT_FALSE(cache.contains(quvora::viewImagePath("cnl_logo.png")));
  EXPECT_FALSE(cache.contains(quvora::viewImagePath("com_logo.png")));

  fx->step(200);
  EXPECT_EQ(logins, 1);  // once per process
}

TEST_F(LogoSceneTest, MainMenuFollowsWhenTheSigninIsNotDueOrNotInstalled) {
  struct Case {
    const char* name;
    bool rule, factory, signedInBefore;
    const char* logLine;
  } cases[] = {
      {"signed in before", true, true, true, nullptr},
      {"no sign-in screen", true, false, false, "logo: no sign-in screen installed; going to the main menu"},
      {"no sign-in rule", false, true, false, "logo: no sign-in day rule installed; going to the main menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.rule || c.factory) installSignin();
    if (!c.rule) LogoScene::setSigninRule(nullptr);
    if (!c.factory) quvora::qvScreens::install("SigninScene", nullptr);
    store().setBool("firstSignin", c.signedInBefore);
    boot();
    fx->step();
    EXPECT_TRUE(onMainMenu());
    EXPECT_EQ(screensOnStage(), 1u);
    EXPECT_EQ(logins, 1);
    if (c.logLine) {
      EXPECT_TRUE(fx->log().contains(c.logLine));
    }
  }
}

TEST_F(LogoSceneTest, ChannelKindsAndWhereTheStartupRoutinesRun) {
  struct Case {
    int channel;
    int kind;
    float logoSeconds;  // until the next screen
  } cases[] = {{2014, 0, 0}, {2001, 0, 0}, {2000, 1, 1.5f}, {1999, 2, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    TearDown();
    SetUp();
    quvora::setChannel(c.channel);
    store().setInt("wid", 6);
    boot();
    EXPECT_EQ(game->channelKind, c.kind);
    if (c.kind == 0) {
      fx->step();
      EXPECT_TRUE(onMainMenu());
      continue;
    }
    // Kinds 1 and 2 read the settings on the logo screen; kind 1 leaves the
    // state load to the main menu.
    EXPECT_EQ(game->weaponPageIndex, 6);
    EXPECT_FALSE(store().hasKey("gameFirst"));
    auto* logo = dynamic_cast<LogoScene*>(stage->currentScene);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->logoSprite, nullptr);
    EXPECT_EQ(logo->logoSprite->getPosition(), engine::Vec2(400, 240));
    EXPECT_TRUE(loaded("cnl_logo.png"));
    EXPECT_FALSE(loaded("com_logo.png"));
    const int frames = static_cast<int>(c.logoSeconds * 64);  // the fixture steps 1/64 s
    fx->step(frames - 3);
    EXPECT_TRUE(onLogo());
    if (c.kind == 2) {
      // The company logo is up: the state is loaded, once, from here.
      EXPECT_TRUE(loaded("com_logo.png"));
      EXPECT_EQ(game->gold, 100);
      store().setInt("gold", 999);
      store().setInt("wid", 2);
    }
    fx->step(5);
    ASSERT_TRUE(onMainMenu());
    EXPECT_EQ(screensOnStage(), 1u);
    EXPECT_EQ(logins, 1);
    // Kind 1: the main menu loaded the state; kind 2: it left it alone.
    EXPECT_EQ(game->gold, 100);
    EXPECT_EQ(game->weaponPageIndex, 6);
    // The logo screen is gone, and with it its textures.
    fx->step();
    EXPECT_FALSE(engine::TextureCache::instance().contains(quvora::viewImagePath("cnl_logo.png")));
    EXPECT_FALSE(engine::TextureCache::instance().contains(quvora::viewImagePath("com_logo.png")));
  }
}

TEST_F(LogoSceneTest, KeysAndTapsOnTheStartupScreens) {
  struct Case {
    const char* name;
    bool mainMenu;
  } cases[] = {{"logo", false}, {"main menu", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    quvora::setChannel(2000);  // the logo stays 1.5 s
    boot();
    if (c.mainMenu) fx->step(100);
    ASSERT_EQ(c.mainMenu, onMainMenu());
    quvora::qvScene* screen = stage->currentScene;
    fx->tap(engine::Vec2(400, 240));
    fx->key(engine::Key::Menu);
    fx->step();
    EXPECT_EQ(stage->currentScene, screen);
    EXPECT_EQ(fx->bridge().exitRequests(), 0);
    fx->key(engine::Key::Back);
    EXPECT_EQ(fx->bridge().exitRequests(), 1);
  }
}

}  // namespace
