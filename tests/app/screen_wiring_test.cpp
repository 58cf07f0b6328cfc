#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/ScreenWiring.h"
#include "battle_scene/GameScene.h"
#include "engine/platform/file_utils.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LogoScene.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/TollScene.h"
#include "selection/WeaponPage.h"
#include "state/Global.h"

using quvora::EntryScene;
using quvora::Game;
using quvora::game;
using quvora::GameScene;
using quvora::Global;
using quvora::LogoScene;
using quvora::ModelScene;
using quvora::PropPage;
using quvora::SigninScene;
using quvora::Singleton;
using quvora::TollScene;
using quvora::WeaponPage;

namespace {

template <class T>
bool builds(const char* name) {
  engine::RefPtr<engine::Node> node(quvora::qvScreens::createNode(name));
  return dynamic_cast<T*>(node.get()) != nullptr;
}

// Start-up installs every screen folder's screens, each under its class name.
TEST(ScreenWiringTest, EveryScreenIsInstalledUnderItsClassName) {
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  fx.runScene();
  quvora::qvScreens::clear();
  quvora::app::installScreenWiring();
  EXPECT_TRUE(builds<LogoScene>("LogoScene"));
  EXPECT_TRUE(builds<EntryScene>("EntryScene"));
  EXPECT_TRUE(builds<TollScene>("TollScene"));
  EXPECT_TRUE(builds<ModelScene>("ModelScene"));
  EXPECT_TRUE(builds<WeaponPage>("WeaponPage"));
  EXPECT_TRUE(builds<PropPage>("PropPage"));
  // The battle screen needs a playable map; without one there is no screen.
  EXPECT_FALSE(builds<GameScene>("GameScene"));
  if (const char* root = std::getenv("QV_TEST_ROOT")) {
    engine::FileUtils::instance().setResourceRoot(std::string(root) + "/res/");
    game->level = 1;
    EXPECT_TRUE(builds<GameScene>("GameScene"));
  }
  EXPECT_TRUE(builds<SigninScene>("SigninScene"));
  fx.step();
  quvora::qvScreens::clear();
  // The screens built here loaded the records: later tests start without them.
  Singleton<Global>::destroyInstance();
}

}  // namespace
