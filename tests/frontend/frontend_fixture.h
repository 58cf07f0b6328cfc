// Shared set-up of the front-end tests: a headless engine on the generated
// resource tree when there is one, the game's channel and an 800 × 480
// surface, a fresh Global, an empty screen registry and the Game stage, which
// boot() opens on the logo screen as the application does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LogoScene.h"
#include "frontend/StartupState.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"

namespace fetest {

// "<build>/res/" when the generated tree is there, else "".
inline std::string resourceTree() { return qvtest::resourceTree("v3/main_bg.png"); }

// A screen a test installs under another folder's name.
class StubScreen : public quvora::qvScene {
 public:
  static StubScreen* create(const quvora::ScreenArgs& a) {
    StubScreen* s = engine::createWithInit(new StubScreen());
    if (s) s->args = a;
    return s;
  }
  quvora::ScreenArgs args;
};

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    tree = resourceTree();
    quvora::setChannel(2014);
    quvora::qvDevice::getDevice()->setScreenSize(800, 480);
    quvora::forgetScoreInfoRead();
    quvora::qvScreens::clear();
    stage = qvtest::newStage(tree);
    global = quvora::Global::instance();
  }

  void TearDown() override {
    if (engine::Scene* running = fx->director().runningScene()) running->removeAllChildren(true);
    fx->step();
    quvora::LogoScene::setLoginHandOver(nullptr);
    quvora::LogoScene::setSigninRule(nullptr);
    quvora::Game::setFirstScreenFactory(nullptr);
    quvora::qvScreens::clear();
    stage = nullptr;
    fx.reset();
    quvora::Singleton<quvora::Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
    quvora::resetChannel();
  }

  // The stage opened on the logo screen, one frame run.
  void boot() {
    quvora::Game::setFirstScreenFactory([] { return quvora::LogoScene::create(); });
    stage->open();
    fx->step();
  }

  // Builds the main menu as the current screen of a running root scene.
  quvora::qvScene* openMainMenu() {
    if (!fx->director().runningScene()) fx->runScene();
    quvora::qvScene* menu = quvora::EntryScene::create();
    stage->relpaceScene(stage->currentScene, menu);
    fx->step();
    return menu;
  }

  static engine::SettingsStore& store() { return engine::SettingsStore::instance(); }
  // The store as the next launch reads it from disk.
  static engine::SettingsStore& reopenedStore() {
    engine::SettingsStore::reset();
    return engine::SettingsStore::instance();
  }
  // Screens directly under the root scene.
  std::size_t screensOnStage() const {
    engine::Scene* root = fx->director().runningScene();
    return root ? root->getChildren().size() : 0;
  }
  // The audio calls of one kind ("preloadEffect", "playEffect", ...).
  std::vector<std::string> audioCalls(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& c : fx->audio().calls())
      if (c.rfind(kind + " ", 0) == 0 || c == kind) out.push_back(c);
    return out;
  }

  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::string tree;
  quvora::Global* global = nullptr;
  engine::RefPtr<quvora::Game> stage;
};

}  // namespace fetest
