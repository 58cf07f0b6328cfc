#include <gtest/gtest.h>

#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/FrontendScreens.h"
#include "frontend/LoadScene.h"
#include "frontend/LogoScene.h"

using quvora::EntryScene;
using quvora::Game;
using quvora::game;
using quvora::LoadScene;
using quvora::LogoScene;

namespace {

TEST(EntrySceneTest, MainMenuTellsThePanelsAndHoldsItsLayer) {
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  fx.runScene();
  // Starts from a value other than 2, so the check below proves that creating the menu writes the
  // screen id.
  game->screenId = 1;
  EntryScene* menu = EntryScene::create();
  ASSERT_NE(menu, nullptr);
  fx.scene()->addChild(menu);
  EXPECT_EQ(game->screenId, 2);
  EXPECT_FALSE(menu->mallFramesLoaded);
  EXPECT_NE(game->entryLayer, nullptr);
  fx.scene()->removeChild(menu, true);
  fx.step();
  EXPECT_EQ(game->entryLayer, nullptr);
}

// The registry builds the front end's screens by their class names.
TEST(EntrySceneTest, RegistryBuildsTheFrontEndsScreens) {
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  fx.runScene();
  quvora::qvScreens::clear();
  quvora::installFrontendScreens();
  engine::RefPtr<quvora::qvScene> menu(quvora::qvScreens::create<quvora::qvScene>("EntryScene"));
  EXPECT_NE(dynamic_cast<EntryScene*>(menu.get()), nullptr);
  engine::RefPtr<quvora::qvScene> logo(quvora::qvScreens::create<quvora::qvScene>("LogoScene"));
  EXPECT_NE(dynamic_cast<LogoScene*>(logo.get()), nullptr);
  engine::RefPtr<quvora::qvScene> loading(quvora::qvScreens::create<quvora::qvScene>("LoadingScene"));
  // The registered name and the class name differ for this screen.
  EXPECT_NE(dynamic_cast<LoadScene*>(loading.get()), nullptr);
  quvora::qvScreens::clear();
}

}  // namespace
