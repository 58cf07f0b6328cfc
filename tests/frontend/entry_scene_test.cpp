#include <gtest/gtest.h>

#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "frontend/EntryScene.h"

namespace {

TEST(EntrySceneTest, MainMenuTellsThePanelsAndHoldsItsLayer) {
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  fx.runScene();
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

}  // namespace
