/*
 * Makes the logo screen the first screen and gives it its login hand-over and sign-in rule. The
 * factory opens it by name, so "LogoScene" must be registered before the factory runs.
 */
#include "app/FrontendFlow.h"

#include "app/OnlineWiring.h"
#include "extras/SigninLayer.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/LogoScene.h"

namespace quvora::app {

void installFrontendFlow() {
  LogoScene::setLoginHandOver(startOnlineLogin);
  LogoScene::setSigninRule(&SigninLayer::isEntrySignin);
  Game::setFirstScreenFactory([]() { return qvScreens::create<qvScene>("LogoScene"); });
}

void removeFrontendFlow() {
  Game::setFirstScreenFactory(nullptr);
  LogoScene::setLoginHandOver(nullptr);
  LogoScene::setSigninRule(nullptr);
}

}  // namespace quvora::app
