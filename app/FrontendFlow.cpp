#include "app/FrontendFlow.h"

#include "app/OnlineWiring.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/LogoScene.h"

namespace quvora::app {

void installFrontendFlow() {
  LogoScene::setLoginHandOver(startOnlineLogin);
  Game::setFirstScreenFactory([]() { return qvScreens::create<qvScene>("LogoScene"); });
}

void removeFrontendFlow() {
  Game::setFirstScreenFactory(nullptr);
  LogoScene::setLoginHandOver(nullptr);
}

}  // namespace quvora::app
