/*
 * Checks how layers, menus and scenes take part in touch and key handling. Layers register with
 * the director's touch dispatcher under a priority, smaller values are served first, and a
 * swallowing layer ends the round. Most tests add nodes to the root scene and send touches through
 * the dispatcher, but some call the touch handlers directly to look at one node alone. The scene
 * tests cover the back key and how a layer is attached to the stage's current scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menu/menu_item.h"
#include "framework/qvMenu.h"
#include "tests/framework/framework_fixture.h"

using quvora::qvLayer;
using quvora::qvMenu;

namespace {

class LayerTest : public fw_test::FrameworkTest {};

// Records which handler saw a touch began.
struct Recorder : qvLayer {
  // Sets priority and swallowing while the touch is still off, because both are meant to be in
  // place when the caller enables it.
  static Recorder* make(std::vector<int>* log, int priority, bool swallows) {
    auto* r = engine::createWithInit(new Recorder());
    r->log = log;
    r->setTouchPriority(priority);
    r->setIsTouchSwallows(swallows);
    return r;
  }
  bool onTouchBegan(engine::Touch* t) override {
    // The priority doubles as the recorder's identity, so the log shows the order of dispatch. The
    // base call then decides whether the touch is claimed.
    log->push_back(getTouchPriority());
    return qvLayer::onTouchBegan(t);
  }
  std::vector<int>* log = nullptr;
};

TEST_F(LayerTest, StartsWithPriorityZeroSwallowingAndKeysOff) {
  qvLayer* l = qvLayer::create();
  EXPECT_EQ(l->getTouchPriority(), 0);
  EXPECT_TRUE(l->getIsTouchSwallows());
  EXPECT_FALSE(l->isTouchEnabled());
  EXPECT_FALSE(l->isKeysEnabled());
  EXPECT_TRUE(quvora::qvScene::create()->isKeysEnabled());
}

TEST_F(LayerTest, ClaimsEveryTouchOnlyWhileItAndItsAncestorsAreVisible) {
  engine::Node* parent = engine::Node::create();
  root()->addChild(parent);
  qvLayer* layer = qvLayer::create();
  layer->setContentSize(engine::Size(10, 10));
  parent->addChild(layer);
  // The hand-made touch below goes straight to the layer, so the dispatcher does not filter it.
  // Hiding the parent is enough to refuse it, although the layer itself stays visible and
  // registered.
  layer->enableTargetedTouch(0, true);
  parent->setVisible(false);
  engine::Touch far(1, engine::Vec2(790, 10));
  EXPECT_FALSE(layer->onTouchBegan(&far));
  parent->setVisible(true);
  EXPECT_TRUE(layer->onTouchBegan(&far));  // far outside its 10 x 10 box
  EXPECT_TRUE(director().touchDispatcher().hasHandler(layer));
}

TEST_F(LayerTest, PriorityOrderAndSwallowing) {
  std::vector<int> seen;
  // Deliberately unsorted, so that the expected order cannot come from the order of adding.
  const int priorities[] = {1, -127, 0, -144, -129};
  std::vector<Recorder*> layers;
  for (int p : priorities) {
    Recorder* r = Recorder::make(&seen, p, false);
    root()->addChild(r);
    r->setTouchEnabled(true);
    layers.push_back(r);
  }
  // The menu has no items and therefore claims nothing: -127, 0 and 1 still see the touch,
  // although -128 is served before them.
  qvMenu* menu = qvMenu::create(-128);
  root()->addChild(menu);
  tap(400, 240);
  EXPECT_EQ(seen, (std::vector<int>{-144, -129, -127, 0, 1}));
  // A swallowing -129 layer keeps the touch from every larger value.
  seen.clear();
  // layers[4] is the -129 one. It is switched off, changed and switched on again so that its new
  // registration carries the swallow flag.
  layers[4]->setTouchEnabled(false);
  layers[4]->setIsTouchSwallows(true);
  layers[4]->setTouchEnabled(true);
  tap(400, 240);
  EXPECT_EQ(seen, (std::vector<int>{-144, -129}));
  EXPECT_EQ(director().touchDispatcher().priorityOf(menu), -128);
}

TEST_F(LayerTest, PriorityChangeTakesEffectAtTheNextRegistration) {
  qvLayer* l = qvLayer::create();
  l->setTouchPriority(-127);
  root()->addChild(l);
  l->setTouchEnabled(true);
  auto& td = director().touchDispatcher();
  EXPECT_EQ(td.priorityOf(l), -127);
  // The dispatcher keeps the value from registration. A caller that changes the priority of an
  // enabled layer has to switch the touch off and on, as below.
  l->setTouchPriority(5);
  EXPECT_EQ(td.priorityOf(l), -127);
  l->setTouchEnabled(false);
  l->setTouchEnabled(true);
  EXPECT_EQ(td.priorityOf(l), 5);
}

TEST_F(LayerTest, MenuSitsAtTheOriginAndActivatesOnTouchEnd) {
  qvMenu* menu = qvMenu::create(-128);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
  EXPECT_EQ(menu->getTouchPriority(), -128);
  int hits = 0;
  engine::Node* img = engine::Node::create();
  img->setContentSize(engine::Size(40, 40));
  engine::TwoImageMenuItem* item = engine::TwoImageMenuItem::create(img, nullptr, [&](engine::Ref*) { ++hits; });
  item->setPosition(740, 130);
  menu->addChild(item);
  root()->addChild(menu);
  // The middle of the 40 × 40 item lands on its position, and with the menu at the origin the
  // item's coordinates are those of the scene.
  EXPECT_EQ(item->toWorld(engine::Vec2(20, 20)), engine::Vec2(740, 130));
  // Ending without a selected item only resets the menu.
  tap(100, 100);
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(menu->getState(), engine::Menu::State::Waiting);
  tap(740, 130);
  EXPECT_EQ(hits, 1);
  // A touch handed on by a scroll layer: began and ended fed directly.
  engine::Touch t(9, engine::Vec2(740, 480 - 130));
  // The touch holds view coordinates, so design y = 130 becomes 350. The began has to come first,
  // since it selects the item that the ended then activates.
  ASSERT_TRUE(menu->onTouchBegan(&t));
  menu->onTouchEnded(&t);
  EXPECT_EQ(hits, 2);
}

TEST_F(LayerTest, BackKeyOnAnyScreenCallsDestroyApp) {
  std::vector<std::string> calls;
  host.registerStatic(quvora::kActivityClass, "destroyApp", quvora::kSigVoid, [&](const engine::HostArgs&) {
    calls.push_back("destroyApp");
    return std::string();
  });
  quvora::qvScene* s = quvora::qvScene::create();
  root()->addChild(s);
  EXPECT_TRUE(director().keyDispatcher().dispatch(engine::Key::Back));
  EXPECT_EQ(calls, (std::vector<std::string>{"destroyApp"}));
  // The key is handed to the host and nothing else happens: the director keeps running and the
  // scene stays in place.
  EXPECT_FALSE(director().isEnding());
  EXPECT_EQ(root()->getChildrenCount(), 1u);
}

TEST_F(LayerTest, ShowInCurrSceneAddsToTheCurrentScreen) {
  quvora::qvScene* s = quvora::qvScene::create();
  root()->addChild(s);
  stage->currentScene = s;
  qvLayer* l = qvLayer::create();
  l->showInCurrScene(3, 44);
  EXPECT_EQ(l->getParent(), s);
  EXPECT_EQ(l->getZOrder(), 3);
  EXPECT_EQ(l->getTag(), 44);
  // A scene is not nested in the current scene: the same call leaves it without a parent.
  quvora::qvScene* other = quvora::qvScene::create();
  other->showInCurrScene(1);
  EXPECT_EQ(other->getParent(), nullptr);
}

}  // namespace
