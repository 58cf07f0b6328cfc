// Shared set-up of the message-box tests: a headless engine on the generated
// resource tree when there is one, the Game stage with a plain root scene,
// a fresh Global, the screens the boxes open installed as the application
// installs them, and on request a battle screen (GameScene > GameLayer >
// GameLogic with a prop-bar menu) as the current screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameLogic.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/menu/menu.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/FrontendScreens.h"
#include "selection/SelectionScreens.h"
#include "state/Global.h"
#include "state/TipLayerSingle.h"
#include "tests/support/scene_queries.h"
#include "tests/support/stage_setup.h"

namespace tiptest {

// "<build>/res/" when the generated tree is there, else "".
inline std::string resourceTree() { return qvtest::resourceTree("v3/tipWindow.png"); }

// Every node below `node` (itself included) for which `keep` holds.
inline void collect(engine::Node* node, const std::function<bool(engine::Node*)>& keep,
                    std::vector<engine::Node*>& out) {
  if (keep(node)) out.push_back(node);
  for (const auto& c : node->getChildren()) collect(c.get(), keep, out);
}

template <class T>
std::vector<T*> all(engine::Node* node) {
  std::vector<engine::Node*> found;
  collect(
      node, [](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }, found);
  std::vector<T*> out;
  for (engine::Node* n : found) out.push_back(static_cast<T*>(n));
  return out;
}

inline std::vector<std::string> labelTexts(engine::Node* node) {
  std::vector<std::string> out;
  for (auto* l : all<engine::BitmapLabel>(node)) out.push_back(l->getString());
  return out;
}

class TipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    tree = resourceTree();
    stage = qvtest::newStage(tree);
    global = quvora::Global::instance();
    root = fx->runScene();
    quvora::qvScreens::clear();
    quvora::installFrontendScreens();
    quvora::installSelectionScreens();
    quvora::installBattleScreens();
    quvora::GameLogic::setStepObserver(&TipTest::noteStep, this);
  }

  void TearDown() override {
    quvora::GameLogic::setStepObserver(nullptr, nullptr);
    battle = nullptr;
    root->removeAllChildren(true);
    fx->step();
    stage = nullptr;
    fx.reset();
    quvora::Singleton<quvora::Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
    quvora::qvScreens::clear();
  }

  // Back to a plain root scene and a fresh Game record.
  void restart() {
    battle = nullptr;
    layer = nullptr;
    logic = nullptr;
    propBar = nullptr;
    root->removeAllChildren(true);
    fx->step();
    stage = nullptr;
    stage = engine::RefPtr<quvora::Game>::adopt(new quvora::Game());
    steps.clear();
    fx->audio().clearCalls();
    fx->log().clear();
  }

  // A running battle as the current screen: input on, not stopped.
  void startBattle(int level = 5) {
    quvora::game->level = level;
    battle = quvora::GameScene::create();
    root->addChild(battle.get());
    stage->currentScene = battle.get();
    layer = quvora::GameLayer::create();
    battle->addChild(layer, 0);
    logic = new quvora::GameLogic();
    layer->addChild(logic, 1);
    logic->release();
    layer->gameLogic = logic;
    logic->countdownRunning = false;  // past the start countdown
    // The battle's own prop bar menu when it has one.
    propBar = dynamic_cast<engine::Menu*>(logic->childWithTag(quvora::GameLogic::kTagPropBarMenu));
    if (!propBar) {
      propBar = engine::Menu::create();
      logic->addChild(propBar, 3, quvora::GameLogic::kTagPropBarMenu);
    }
    logic->enableMenu();
    layer->setTouchEnabled(true);
  }

  // The items of a box's button menu (tag 10), in drawing order.
  static std::vector<engine::MenuItem*> buttons(engine::Node* box) { return all<engine::MenuItem>(box); }
  static engine::MenuItem* button(engine::Node* box, int tag, int nth = 0) {
    for (engine::MenuItem* item : buttons(box))
      if (item->getTag() == tag && nth-- == 0) return item;
    return nullptr;
  }
  // Taps the middle of a button, then lets a frame pass.
  void press(engine::MenuItem* item) {
    ASSERT_NE(item, nullptr);
    const engine::Size s = item->getContentSize();
    fx->tap(item->toWorld(engine::Vec2(s.width / 2, s.height / 2)));
    fx->step();
  }
  // Long enough for the slide-in and the bounce.
  void settle() { fx->advance(0.8); }
  bool called(const char* step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
  bool played(const std::string& call) const {
    const auto& c = fx->audio().calls();
    return std::find(c.begin(), c.end(), call) != c.end();
  }

  static void noteStep(const char* step, void* self) { static_cast<TipTest*>(self)->steps.push_back(step); }

  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::string tree;
  quvora::Global* global = nullptr;
  engine::RefPtr<quvora::Game> stage;
  engine::Scene* root = nullptr;
  engine::RefPtr<quvora::GameScene> battle;
  quvora::GameLayer* layer = nullptr;  // owned by the battle screen
  quvora::GameLogic* logic = nullptr;
  engine::Menu* propBar = nullptr;
  std::vector<std::string> steps;
};

}  // namespace tiptest
