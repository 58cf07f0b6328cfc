/*
 * Registers the logo and entry screens by name and makes the logo screen the first one, with its
 * login hand-over set. Removal runs in the reverse order, so the first-screen factory is gone
 * before the "LogoScene" entry it relies on.
 */
#include "app/FrontendScreens.h"

#include "app/OnlineWiring.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LogoScene.h"

namespace quvora::app {

void installFrontendScreens() {
  qvScreens::install("LogoScene", [](const ScreenArgs&) -> engine::Node* { return LogoScene::create(); });
  qvScreens::install("EntryScene", [](const ScreenArgs&) -> engine::Node* { return EntryScene::create(); });
  LogoScene::setLoginHandOver(startOnlineLogin);
  Game::setFirstScreenFactory([]() { return qvScreens::create<qvScene>("LogoScene"); });
}

void removeFrontendScreens() {
  Game::setFirstScreenFactory(nullptr);
  LogoScene::setLoginHandOver(nullptr);
  qvScreens::install("EntryScene", nullptr);
  qvScreens::install("LogoScene", nullptr);
}

}  // namespace quvora::app
