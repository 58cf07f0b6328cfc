#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/SelectionScreens.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "selection/WeaponPage.h"
#include "state/TipHosts.h"
#include "widgets/ScrollView.h"

using quvora::Game;
using quvora::game;
using quvora::ModelScene;
using quvora::PropPage;
using quvora::TipPage;
using quvora::TollScene;
using quvora::WeaponPage;

namespace {

class SelectionScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = engine::RefPtr<Game>::adopt(new Game());
    fx.runScene();
  }
  // Screens leave the scene while the Game is still held. Members are destroyed in reverse order
  // afterwards, so stage lets go of the Game before fx goes.
  void TearDown() override {
    fx.scene()->removeAllChildren(true);
    fx.step();
  }
  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage;
};

// Each screen is in its Game field while it lives, and only then.
TEST_F(SelectionScreensTest, ScreensRegisterWhileTheyLive) {
  struct Case {
    const char* name;
    std::function<engine::Node*()> make;
    // Called anew for each check, so it reads the field's current value. Returning const void*
    // lets one table cover fields of different pointer types.
    std::function<const void*()> field;
  } cases[] = {
      {"level grid", [] { return TollScene::create(); }, [] { return game->tollgate; }},
      {"season picker", [] { return ModelScene::create(); }, [] { return game->stroyLayer; }},
      {"weapon page", [] { return WeaponPage::create(); }, [] { return game->weaponPage; }},
      {"prop page", [] { return PropPage::create(); }, [] { return game->propPage; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node* screen = c.make();
    ASSERT_NE(screen, nullptr);
    fx.scene()->addChild(screen);
    EXPECT_NE(c.field(), nullptr);
    fx.scene()->removeChild(screen, true);
    fx.step();
    EXPECT_EQ(c.field(), nullptr);
  }
  // Starts from a non-zero value, so the 0 below must come from creating or adding the level grid.
  game->screenId = 5;
  fx.scene()->addChild(TollScene::create());
  EXPECT_EQ(game->screenId, 0);
}

// The mall pages' menu (tag 100) and carousel are what a message box
// switches off and on again.
TEST_F(SelectionScreensTest, MallPagesSwitchTheirMenu) {
  WeaponPage* weapons = WeaponPage::create();
  PropPage* props = PropPage::create();
  fx.scene()->addChild(weapons);
  fx.scene()->addChild(props);
  EXPECT_EQ(game->mallPageKind, 2);
  ASSERT_NE(weapons->scrollView, nullptr);
  ASSERT_NE(props->scrollView, nullptr);
  // Yields null if the page has no child with tag 100 or that child is no Layer, so call it only
  // while the menu is in place.
  auto menuOf = [](engine::Node* page) { return dynamic_cast<engine::Layer*>(page->childWithTag(100)); };
  weapons->disEnableMenu();
  props->disEnableMenu();
  EXPECT_FALSE(menuOf(weapons)->isTouchEnabled());
  EXPECT_FALSE(menuOf(props)->isTouchEnabled());
  weapons->enableMenu();
  props->enableMenu();
  EXPECT_TRUE(menuOf(weapons)->isTouchEnabled());
  EXPECT_TRUE(menuOf(props)->isTouchEnabled());
  // A prop page without its menu takes the call quietly.
  props->removeChildWithTag(100);
  // Nothing is asserted here: the test passes if the call returns.
  props->enableMenu();
}

// While they live, the mall pages are the pages the message boxes hand
// touch back to: the box sees the page, its menu and its carousel.
TEST_F(SelectionScreensTest, MallPagesAreTheBoxesPagesWhileTheyLive) {
  for (TipPage::Kind kind : {TipPage::kWeaponPage, TipPage::kPropPage}) {
    SCOPED_TRACE(kind);
    // On the second pass this also needs the first page to have gone completely.
    EXPECT_EQ(TipPage::current(kind), nullptr);
    engine::Node* page = kind == TipPage::kWeaponPage ? static_cast<engine::Node*>(WeaponPage::create())
                                                      : static_cast<engine::Node*>(PropPage::create());
    fx.scene()->addChild(page);
    TipPage* seen = TipPage::current(kind);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->pageNode(), page);
    EXPECT_EQ(TipPage::current(kind == TipPage::kWeaponPage ? TipPage::kPropPage : TipPage::kWeaponPage), nullptr);
    ASSERT_NE(seen->carousel(), nullptr);
    EXPECT_EQ(seen->carousel()->getParent(), page);
    auto* menu = dynamic_cast<engine::Layer*>(page->childWithTag(100));
    // Switched off by hand first, so the true below can only come from enableMenu().
    menu->setTouchEnabled(false);
    seen->enableMenu();
    EXPECT_TRUE(menu->isTouchEnabled());
    fx.scene()->removeChild(page, true);
    fx.step();
    EXPECT_EQ(TipPage::current(kind), nullptr);
  }
  EXPECT_EQ(TipPage::current(static_cast<TipPage::Kind>(7)), nullptr);
}

// The registry builds each selection screen by its class name.
TEST_F(SelectionScreensTest, RegistryBuildsEachScreenByName) {
  // Starts empty, so a name that builds a screen below was registered by
  // installSelectionScreens().
  quvora::qvScreens::clear();
  quvora::installSelectionScreens();
  // The null pointer only carries the type to cast to and is never dereferenced. An unbuilt node
  // gives false.
  auto is = [](const char* name, auto* typed) {
    engine::RefPtr<engine::Node> node(quvora::qvScreens::createNode(name));
    return node && dynamic_cast<decltype(typed)>(node.get()) != nullptr;
  };
  EXPECT_TRUE(is("TollScene", static_cast<TollScene*>(nullptr)));
  EXPECT_TRUE(is("ModelScene", static_cast<ModelScene*>(nullptr)));
  EXPECT_TRUE(is("WeaponPage", static_cast<WeaponPage*>(nullptr)));
  EXPECT_TRUE(is("PropPage", static_cast<PropPage*>(nullptr)));
  quvora::qvScreens::clear();
}

}  // namespace
