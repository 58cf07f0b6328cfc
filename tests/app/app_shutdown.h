// The end of a test that booted the game through the host's hooks: the
// application, its stage and the engine's singletons gone, as the next
// process finds them.
#pragma once

#include "app/game_hooks.h"
#include "engine/assets/texture_cache.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/host_bridge.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvStage.h"

namespace qvtest {

inline void closeApplication() {
  quvora::app::gameHooks().shutdown();
  engine::TextureCache::shutdown();
  delete engine::Application::instance();
  quvora::qvStage::destroy();
  quvora::Game::setFirstScreenFactory(nullptr);
  engine::Director::reset();
  engine::HostBridge::setCurrent(nullptr);
  engine::AudioEngine::setInstance(nullptr);
  quvora::qvDevice::purgeDevice();
  quvora::resetChannel();
}

}  // namespace qvtest
