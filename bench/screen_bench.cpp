// Frames of the game's first screens as a player sees them: the logo screen
// with its channel logo up, and the main menu, each drawn by the software
// renderer at 800 × 480 from the generated resource tree (when it has been
// built; without it the pictures are placeholders and the figures say less).
// The clock stands still, so every frame draws the same picture.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/file_utils.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LogoScene.h"
#include "state/Global.h"

using quvora::EntryScene;
using quvora::Game;
using quvora::Global;
using quvora::LogoScene;
using quvora::Singleton;

namespace {

// A headless engine drawing through the software renderer, the game's stage
// opened on the logo screen of a distribution channel. The game's own channel
// shows a white screen for a single frame: `hold` pauses the screen before
// that frame, so that it stays up to be timed.
class ScreenStage {
 public:
  explicit ScreenStage(int channel, bool hold = false) {
    engine::testing::HeadlessFixture::Options options;
    options.captureLog = true;
    fx_ = std::make_unique<engine::testing::HeadlessFixture>(options);
    backend_ = engine::SdlRenderBackend::createHeadless(800, 480);
    fx_->director().setBackend(backend_.get());
    const std::string tree = QV_BENCH_RES_DIR "/";
    if (std::ifstream(tree + "v3/main_bg.png")) engine::FileUtils::instance().setResourceRoot(tree);
    quvora::setChannel(channel);
    quvora::qvDevice* device = quvora::qvDevice::getDevice();
    device->setScreenSize(800, 480);
    device->setViewSizeType(3, 0);
    Singleton<Global>::destroyInstance();
    Global::instance();
    quvora::qvScreens::clear();
    stage_ = engine::RefPtr<Game>::adopt(new Game());
    Game::setFirstScreenFactory([] { return LogoScene::create(); });
    stage_->open();
    if (hold)
      if (quvora::qvScene* logo = stage_->currentScene) logo->pauseTree();
    frame();
  }

  ~ScreenStage() {
    if (engine::Scene* running = fx_->director().runningScene()) running->removeAllChildren(true);
    fx_->step();
    Game::setFirstScreenFactory(nullptr);
    quvora::qvScreens::clear();
    stage_ = nullptr;
    fx_->director().setBackend(&fx_->backend());
    fx_.reset();
    backend_.reset();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
    quvora::resetChannel();
  }

  void openMainMenu() {
    stage_->relpaceScene(stage_->currentScene, EntryScene::create());
    frame();
  }

  void frame() {
    fx_->step(1, 0);
    SDL_RenderFlush(backend_->sdlRenderer());
  }

  std::size_t commands() const { return fx_->director().lastDrawList().size(); }

 private:
  std::unique_ptr<engine::testing::HeadlessFixture> fx_;
  std::unique_ptr<engine::SdlRenderBackend> backend_;
  engine::RefPtr<Game> stage_;
};

// The game's own channel: the full-screen white frame.
void BM_LogoScreenFrame(benchmark::State& state) {
  ScreenStage stage(2014, true);
  for (auto _ : state) stage.frame();
  state.counters["draw_commands"] = static_cast<double>(stage.commands());
}
BENCHMARK(BM_LogoScreenFrame)->Unit(benchmark::kMicrosecond);

// A channel with its own logo, fading in the middle of the screen.
void BM_ChannelLogoFrame(benchmark::State& state) {
  ScreenStage stage(1000);
  for (auto _ : state) stage.frame();
  state.counters["draw_commands"] = static_cast<double>(stage.commands());
}
BENCHMARK(BM_ChannelLogoFrame)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFrame(benchmark::State& state) {
  ScreenStage stage(2014);
  stage.openMainMenu();
  for (auto _ : state) stage.frame();
  state.counters["draw_commands"] = static_cast<double>(stage.commands());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
