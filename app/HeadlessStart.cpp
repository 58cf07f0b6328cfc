#include "app/HeadlessStart.h"

#include "app/BattleLink.h"
#include "app/GameApplication.h"
#include "app/entry.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/StartupState.h"
#include "state/Global.h"

namespace quvora::app {

void startOnHeadlessView(engine::HostBridge* bridge) {
  onLibraryLoad(bridge);
  setChannel(2014);
  qvDevice* device = qvDevice::getDevice();
  device->setScreenSize(800, 480);
  device->setViewSizeType(3, 1);
  device->applyToView();
  auto* app = new GameApplication();
  app->run();
}

void endApplication() {
  BattleLink::setCurrent(nullptr);
  delete engine::Application::instance();
  qvStage::destroy();
  Game::setFirstScreenFactory(nullptr);
  Singleton<Global>::destroyInstance();
  forgetScoreInfoRead();  // the top five went with Global: the next process reads it again
  qvDevice::purgeDevice();
  resetChannel();
}

}  // namespace quvora::app
