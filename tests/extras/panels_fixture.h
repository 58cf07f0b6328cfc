// Shared set-up of the extra panels' tests: a headless engine on the
// generated resource tree when there is one, the Game stage with a plain root
// scene, a fresh Global, the extras installed in the registry, and a stand-in
// opener layer with the three screens the panels give control back to
// registered under their opener codes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/menu/menu_item.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "extras/ExtrasScreens.h"
#include "extras/PanelSupport.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"

namespace panels {

using engine::Vec2;

inline std::string resourceTree() { return qvtest::resourceTree("v3/tipWindow.png"); }

using qvtest::all;
using qvtest::collect;

struct CountingHost : quvora::qvMenuHost {
  int enabled = 0;
  void enableMenu() override { ++enabled; }
  void disEnableMenu() override {}
};

// The screen under a panel: it switches the panel's menu on when the panel
// has slid in, as the main menu and the pause dialog do.
class Opener : public quvora::qvLayer {
 public:
  static Opener* create() { return engine::createWithInit(new Opener()); }
  void panelArrived(engine::Node* panel) { quvora::extras::setMenuTouch(panel, 100, true); }
};

class PanelTest : public ::testing::Test {
 protected:
  static constexpr int kMainMenu = 2, kBattleHud = 1, kPauseDialog = 3;

  void SetUp() override {
    tree = resourceTree();
    stage = qvtest::newStage(tree);
    global = quvora::Global::instance();
    root = fx.runScene();
    quvora::qvScreens::clear();
    quvora::installExtrasScreens();
    quvora::qvMenuHost::setForCode(kMainMenu, &mainMenu);
    quvora::qvMenuHost::setForCode(kBattleHud, &battleHud);
    quvora::qvMenuHost::setForCode(kPauseDialog, &pauseDialog);
    opener = Opener::create();
    root->addChild(opener);
  }
  void TearDown() override {
    for (int code : {kMainMenu, kBattleHud, kPauseDialog}) quvora::qvMenuHost::setForCode(code, nullptr);
    quvora::qvScreens::clear();
    root->removeAllChildren(true);
    fx.step();
    stage = nullptr;
    quvora::Singleton<quvora::Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // The panel `name` made through the registry and added to the opener at
  // z 2, with the main menu's dim layer under it when `dim` is set. With
  // `slide` it slides in as the openers slide it (menu off until it rests).
  template <class T>
  T* open(const char* name, int code, bool dim, bool slide) {
    stage->screenId = code;
    if (dim) opener->addChild(engine::ColorLayer::create(global->maskColor), 2, 1000);
    T* panel = quvora::qvScreens::create<T>(name, {.code = code});
    EXPECT_NE(panel, nullptr) << name;
    if (!panel) return nullptr;
    if (slide) {
      quvora::extras::setMenuTouch(panel, 100, false);
      quvora::Global::moveToObject(opener, panel, &Opener::panelArrived, 0.2f, Vec2(0, 480), Vec2(0, 0));
    }
    opener->addChild(panel, 2);
    fx.step();
    return panel;
  }

  engine::MenuItem* item(engine::Node* panel, int tag) {
    engine::Node* menu = panel ? panel->childWithTag(100) : nullptr;
    return menu ? dynamic_cast<engine::MenuItem*>(menu->childWithTag(tag)) : nullptr;
  }
  // A tap on the middle of a node as it stands on the screen now.
  void tapOn(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Size s = node->getContentSize();
    fx.tap(node->toWorld(Vec2(s.width / 2, s.height / 2)));
    fx.step();
  }
  int played(const std::string& path) const {
    const auto& calls = const_cast<engine::testing::HeadlessFixture&>(fx).audio().calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "playEffect " + path));
  }
  bool onStage(const engine::Node* panel) const {
    const auto& kids = opener->getChildren();
    return std::any_of(kids.begin(), kids.end(), [panel](const auto& c) { return c.get() == panel; });
  }

  // Writes the frame of `panel` over a plain scene to <build>/<file>, then
  // hands it to `check` with the capture that drew it.
  using Check = std::function<void(qvtest::ScreenCapture&)>;
  void screenshot(const char* file, const std::function<void()>& show, const Check& check) {
    qvtest::ScreenCapture capture(fx, !tree.empty());
    if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
    opener->addChild(engine::ColorLayer::create(engine::Rgba(70, 120, 80, 255)), -1);
    show();
    fx.advance(0.5);
    const engine::formats::Image frame = capture.grab();
    ASSERT_TRUE(frame.valid());
    EXPECT_TRUE(capture.write(frame, file));
    check(capture);
  }
  static engine::Node* childAt(engine::Node* panel, size_t i) { return qvtest::childAt(panel, i); }

  engine::testing::HeadlessFixture fx;
  std::string tree;
  quvora::Global* global = nullptr;
  engine::RefPtr<quvora::Game> stage;
  engine::RefPtr<engine::Scene> root;
  Opener* opener = nullptr;
  CountingHost mainMenu, battleHud, pauseDialog;
};

}  // namespace panels
