// The real application started and ended on a headless engine the way the
// host does it: for the end-to-end runs and the benchmarks that play them.
#pragma once

#include "app/BattleLink.h"
#include "app/GameApplication.h"
#include "app/entry.h"
#include "engine/director/application.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvStage.h"
#include "state/Global.h"

namespace qvtest {

// The host's start: the library-load hook, then what the renderer
// initialisation does on a fresh 800 × 480 view. `renderer` (may be null)
// draws the frames.
inline void bootApp(engine::testing::HeadlessFixture& fx, engine::SdlRenderBackend* renderer) {
  if (renderer) fx.director().setBackend(renderer);
  quvora::app::onLibraryLoad(&fx.bridge());
  quvora::setChannel(2014);
  quvora::qvDevice* device = quvora::qvDevice::getDevice();
  device->setScreenSize(800, 480);
  device->setViewSizeType(3, 1);
  device->applyToView();
  auto* app = new GameApplication();
  app->run();
}

// The application gone, as at the end of a process; the data folder stays.
inline void shutdownApp(engine::testing::HeadlessFixture& fx) {
  fx.director().setBackend(&fx.backend());
  BattleLink::setCurrent(nullptr);
  delete engine::Application::instance();
  quvora::qvStage::destroy();
  Game::setFirstScreenFactory(nullptr);
  Singleton<Global>::destroyInstance();
  quvora::qvDevice::purgeDevice();
  quvora::resetChannel();
}

}  // namespace qvtest
