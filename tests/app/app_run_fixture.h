// The real application booted on a headless engine the way the host boots
// it, with the software renderer for screenshots, for the end-to-end runs:
// taps on nodes or design points, frames until a screen comes, and the
// shutdown and second boot of a relaunch on the same data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/BattleLink.h"
#include "app/GameApplication.h"
#include "app/HeadlessStart.h"
#include "app/entry.h"
#include "app/game_hooks.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_entries.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "frontend/LoadScene.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"

namespace qvtest {

class AppRunFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    tree = resourceTree("v3/tollgate_frame_bg.png");
    if (tree.empty() || !std::ifstream(tree + "map/map1.tmx")) GTEST_SKIP() << "no generated resource tree";
    quvora::Singleton<quvora::Global>::destroyInstance();  // a new process: no records in memory
    engine::testing::HeadlessFixture::Options options;
    options.dt = kFrame;
    fx = std::make_unique<engine::testing::HeadlessFixture>(options);
    engine::FileUtils::instance().setResourceRoot(tree);
    renderer = engine::SdlRenderBackend::createHeadless(800, 480);
    boot();
  }

  void TearDown() override {
    if (!fx) return;
    shutdown();
    fx.reset();
  }

  // The host's start: the library-load hook, then what the renderer
  // initialisation does on a fresh view.
  void boot() {
    if (renderer) fx->director().setBackend(renderer.get());
    quvora::app::startOnHeadlessView(&fx->bridge());
  }

  // The application gone, as at the end of a process; the data folder stays.
  void shutdown() {
    // As the host ends a run: the game's workers stop, and the texture
    // loader, while the director they deliver to is still there.
    quvora::app::gameHooks().shutdown();
    engine::TextureCache::shutdown();
    fx->director().setBackend(&fx->backend());
    quvora::app::endApplication();
  }

  // A second process on the same data folder: the settings are read back
  // from their file.
  void relaunch() {
    engine::SettingsStore::instance().flush();
    shutdown();
    // The director and the settings go as with the process, with no frame in
    // between (as the host ends one: a frame then would find the game's stage
    // gone under a running battle); the data folder and the resource tree stay.
    engine::Director::reset();
    engine::host::ensureView(800, 480);
    engine::Director::instance().setClock(&fx->clock());
    engine::SettingsStore::reset();
    boot();
  }

  static engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
  }

  template <class T>
  T* current() const {
    return quvora::game ? dynamic_cast<T*>(quvora::game->currentScene) : nullptr;
  }
  std::string currentName() const {
    return quvora::game && quvora::game->currentScene ? typeid(*quvora::game->currentScene).name() : "none";
  }
  // Frames (with the texture loader finishing its work) until screen T is
  // the current one, at most `frames`. The frames taken, or -1.
  template <class T>
  int stepUntil(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (current<T>()) return i;
      engine::TextureCache::instance().waitForLoader();
      fx->step(1, kFrame);
    }
    return current<T>() ? frames : -1;
  }
  void tapOn(const engine::Node* node, int frames = 2) {
    ASSERT_NE(node, nullptr);
    fx->tap(centreOf(node));
    fx->step(frames, kFrame);
  }
  void tapAt(engine::Vec2 p, int frames = 2) {
    fx->tap(p);
    fx->step(frames, kFrame);
  }
  void shot(const std::string& name) {
    if (!renderer) return;
    const char* root = std::getenv("QV_TEST_ROOT");
    if (!root) return;
    EXPECT_TRUE(renderer->screenshot(std::string(root) + "/" + shotPrefix + name + ".png")) << name;
  }
  // The screenshot, and the nodes of `nodes` shown where they are placed.
  void shot(const std::string& name, const std::vector<Placed>& nodes) {
    shot(name);
    if (!renderer || !std::getenv("QV_TEST_ROOT")) return;
    SCOPED_TRACE(name);
    expectPlaced(*renderer, nodes);
  }
  bool savedFile(const char* name) const {
    engine::SaveWriter::instance().waitAll();  // what was handed over is on the disk
    return std::filesystem::exists(engine::FileUtils::instance().getWritablePath() + name);
  }
  static engine::Node* mainMenuItem(int tag) {
    if (!quvora::game || !quvora::game->entryLayer) return nullptr;
    engine::Node* menu = quvora::game->entryLayer->childWithTag(quvora::EntryLayer::kTagModeMenu);
    return menu ? menu->childWithTag(tag) : nullptr;
  }

  // Launch to the main menu: the first day's sign-in and its claim.
  void launchToMainMenu() {
    ASSERT_NE(quvora::game, nullptr);
    ASSERT_GE(stepUntil<quvora::SigninScene>(10), 0) << currentName();
    fx->step(30, kFrame);
    std::vector<quvora::SigninLayer*> pages = all<quvora::SigninLayer>(quvora::game->currentScene);
    ASSERT_EQ(pages.size(), 1u);
    tapOn(pages[0]->childWithTag(quvora::SigninLayer::kTagMenu)->childWithTag(quvora::SigninLayer::kTagClaim), 30);
    ASSERT_GE(stepUntil<quvora::EntryScene>(400), 0) << currentName();
    fx->step(30, kFrame);
  }

  // The first story start from the main menu: level 1 at once, through the
  // loading screen. `logic` gets the battle's logic (null on a failure).
  void openFirstStoryBattle(quvora::GameLogic*& logic) {
    logic = nullptr;
    tapOn(mainMenuItem(quvora::EntryLayer::kTagStory));
    ASSERT_NE(current<quvora::LoadScene>(), nullptr) << currentName();
    ASSERT_GE(stepUntil<quvora::GameScene>(900), 0) << currentName();
    ASSERT_EQ(quvora::game->level, 1);
    logic = quvora::game->gameLayer ? quvora::game->gameLayer->gameLogic : nullptr;
    ASSERT_NE(logic, nullptr);
  }

  std::string tree;
  std::string shotPrefix;  // before every screenshot's name
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::unique_ptr<engine::SdlRenderBackend> renderer;
};

}  // namespace qvtest
