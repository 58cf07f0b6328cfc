#include "app/ExtrasScreens.h"

#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/qvScreens.h"
#include "frontend/LogoScene.h"

namespace quvora::app {

namespace {

// The logo screen takes the day rule through its hook where it has one; a
// logo screen without the hook goes straight on to the main menu.
template <class Logo>
void setSigninRule(bool (*rule)(bool)) {
  if constexpr (requires { Logo::setSigninRule(rule); }) Logo::setSigninRule(rule);
}

}  // namespace

void installExtrasScreens() {
  qvScreens::install("SigninScene", [](const ScreenArgs&) -> engine::Node* { return SigninScene::create(); });
  setSigninRule<LogoScene>(&SigninLayer::isEntrySignin);
}

void removeExtrasScreens() {
  setSigninRule<LogoScene>(nullptr);
  qvScreens::install("SigninScene", nullptr);
}

}  // namespace quvora::app
