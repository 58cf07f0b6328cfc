// Shared set-up of the season-picker and level-grid tests: a headless engine
// on the generated resource tree, the Game stage over a running root scene,
// a fresh Global, the selection screens installed and stand-ins for the
// screens they open from other folders (each remembers what it found).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "selection/SelectionScreens.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"

namespace seltest {

// "<build>/res/" when the generated tree is there, else "".
inline std::string resourceTree() { return qvtest::resourceTree("v3/tollgate_frame_bg.png"); }

// What a stand-in screen found when it was built.
struct Opened {
  std::string name;
  quvora::ScreenArgs args;
  int level = -1;
  int screenId = -1;
};

// A stand-in whole screen.
class StubScene : public quvora::qvScene {
 public:
  static StubScene* create() { return engine::createWithInit(new StubScene()); }
};

// A stand-in panel (the mall, the weapon choice).
class StubPanel : public quvora::qvLayer {
 public:
  static StubPanel* create() { return engine::createWithInit(new StubPanel()); }
};

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    tree = resourceTree();
    if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
    stage = qvtest::newStage(tree);
    global = quvora::Global::instance();
    fx->runScene();
    quvora::qvScreens::clear();
    quvora::installSelectionScreens();
  }

  void TearDown() override {
    if (engine::Scene* running = fx->director().runningScene()) running->removeAllChildren(true);
    fx->step();
    quvora::qvScreens::clear();
    stage = nullptr;
    fx.reset();
    quvora::Singleton<quvora::Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // Installs a stand-in under `name`: a whole screen, or a panel.
  void stub(const std::string& name, bool panel = false) {
    quvora::qvScreens::install(name, [this, name, panel](const quvora::ScreenArgs& a) -> engine::Node* {
      opened.push_back({name, a, quvora::game->level, quvora::game->screenId});
      if (panel) return StubPanel::create();
      return StubScene::create();
    });
  }
  bool wasOpened(const std::string& name) const {
    return std::any_of(opened.begin(), opened.end(), [&name](const Opened& o) { return o.name == name; });
  }

  // Makes `screen` the current screen and runs a frame.
  template <class T>
  T* show(T* screen) {
    stage->relpaceScene(stage->currentScene, screen);
    fx->step();
    return screen;
  }

  // The centre of a node on screen.
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
  }
  void tapOn(const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    fx->tap(centreOf(node));
    fx->step();
  }

  // The number drawn by Global::showFigure under `parent` from tag `tag` up
  // ("digtal.png" has 13 cells of 24 pixels).
  static long shownNumber(const engine::Node* parent, int tag) {
    long value = 0, place = 1;
    for (int t = tag; const engine::Node* n = parent->childWithTag(t); ++t, place *= 10) {
      auto* digit = dynamic_cast<const engine::Sprite*>(n);
      if (!digit) return -1;
      value += place * static_cast<long>(digit->getTextureRect().origin.x / 24);
    }
    return value;
  }

  // Sound effects played so far.
  std::vector<std::string> effects() const {
    std::vector<std::string> out;
    for (const std::string& c : fx->audio().calls())
      if (c.rfind("playEffect ", 0) == 0) out.push_back(c.substr(11));
    return out;
  }

  // Two frames side by side as the file `name` in the build folder: the
  // screen after `first` (drawn, not black in the middle), then after
  // `second`. `checkFirst` looks at the screen as `first` left it.
  void screenshotPair(const std::string& name, const std::function<void()>& first, const std::function<void()>& second,
                      const std::function<void(qvtest::ScreenCapture&)>& checkFirst = {}) {
    qvtest::ScreenCapture capture(fx);
    if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
    engine::formats::Image sheet(1600, 480);
    first();
    engine::formats::Image frame = capture.grab();
    ASSERT_TRUE(frame.valid());
    EXPECT_NE(frame.pixel(400, 240), engine::Rgba(0, 0, 0, 255));
    sheet.blit(frame, 0, 0);
    if (checkFirst) checkFirst(capture);
    second();
    sheet.blit(capture.grab(), 800, 0);
    EXPECT_TRUE(capture.write(sheet, name));
  }

  static engine::SettingsStore& store() { return engine::SettingsStore::instance(); }
  static engine::SettingsStore& reopenedStore() {
    engine::SettingsStore::reset();
    return engine::SettingsStore::instance();
  }

  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::string tree;
  quvora::Global* global = nullptr;
  engine::RefPtr<quvora::Game> stage;
  std::vector<Opened> opened;
};

// Every node below a node (itself included) that is a T.
using qvtest::all;
using qvtest::collect;

}  // namespace seltest
