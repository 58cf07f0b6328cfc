// Story mode the way a player walks it, with every screen installed as the
// application installs them: main menu, season picker, level grid, a level,
// and back out again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ScreenWiring.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "selection/ModelScene.h"
#include "selection/SelectWeapon.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"
#include "tests/support/stage_setup.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::Game;
using quvora::game;
using quvora::GameScene;
using quvora::Global;
using quvora::ModelScene;
using quvora::SelectWeapon;
using quvora::Singleton;
using quvora::StroyLayer;
using quvora::Tollgate;
using quvora::TollScene;

namespace {

using engine::Vec2;

std::string resourceTree() { return qvtest::resourceTree("v3/tollgate_frame_bg.png"); }

Vec2 centreOf(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->toWorld(Vec2(s.width / 2, s.height / 2));
}

TEST(StoryFlowTest, FromTheMainMenuToALevelAndBack) {
  engine::testing::HeadlessFixture fx;
  const std::string tree = resourceTree();
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  quvora::setChannel(2014);
  qvtest::useTree(tree);
  Singleton<Global>::destroyInstance();
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  fx.runScene();
  quvora::qvScreens::clear();
  quvora::app::installScreenWiring();
  // Not the very first story start, which goes straight to level 1.
  engine::SettingsStore::instance().setInt("isfirstplay", 0);
  engine::SettingsStore::instance().setBool("firstEntryScene", false);

  stage->relpaceScene(stage->currentScene, EntryScene::create());
  fx.step();
  auto tapOn = [&fx](const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    fx.tap(centreOf(node));
    fx.step(2);
  };
  auto mainMenuItem = [](int tag) {
    return game->entryLayer->childWithTag(EntryLayer::kTagModeMenu)->childWithTag(tag);
  };

  // Story: the season picker.
  tapOn(mainMenuItem(EntryLayer::kTagStory));
  ASSERT_NE(dynamic_cast<ModelScene*>(stage->currentScene), nullptr);
  ASSERT_NE(game->stroyLayer, nullptr);
  EXPECT_EQ(game->seasonPage, 0);

  // Spring: its level grid, level 1 opened on the way.
  tapOn(game->stroyLayer->scrollLayer->childWithTag(StroyLayer::kTagCardMenu)->childWithTag(0));
  ASSERT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  ASSERT_NE(game->tollgate, nullptr);
  EXPECT_EQ(Global::instance()->passInfos[0].opened, 1);

  // Back to the picker, back to the main menu, and the same way in again.
  engine::Node* back = nullptr;
  for (const auto& c : game->tollgate->childWithTag(Tollgate::kTagMenu)->getChildren())
    if (c->getPositionX() == 20) back = c.get();
  tapOn(back);
  ASSERT_NE(dynamic_cast<ModelScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 0);
  back = nullptr;
  for (const auto& c : game->stroyLayer->childWithTag(StroyLayer::kTagTopMenu)->getChildren())
    if (c->getPositionX() == 20) back = c.get();
  tapOn(back);
  ASSERT_NE(dynamic_cast<EntryScene*>(stage->currentScene), nullptr);
  tapOn(mainMenuItem(EntryLayer::kTagStory));
  ASSERT_NE(game->stroyLayer, nullptr);
  tapOn(game->stroyLayer->scrollLayer->childWithTag(StroyLayer::kTagCardMenu)->childWithTag(0));
  ASSERT_NE(game->tollgate, nullptr);

  // Level 1: the weapon choice over the grid; its start goes through the
  // loading screen into the battle.
  tapOn(game->tollgate->cells->at(0));
  ASSERT_NE(game->selectWeapon, nullptr);
  engine::Node* choice = game->selectWeapon;
  tapOn(choice->childWithTag(SelectWeapon::kTagMenu)->childWithTag(SelectWeapon::kStart));
  for (int i = 0; i < 600 && !dynamic_cast<GameScene*>(stage->currentScene); ++i) {
    engine::TextureCache::instance().waitForLoader();
    fx.step();
  }
  EXPECT_NE(dynamic_cast<GameScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 1);

  stage->currentScene->getParent()->removeAllChildren(true);
  fx.step();
  quvora::qvScreens::clear();
  stage = nullptr;
  Singleton<Global>::destroyInstance();
  quvora::qvDevice::purgeDevice();
  quvora::resetChannel();
}

}  // namespace
