#include "extras/ExtrasScreens.h"

#include "extras/SigninScene.h"
#include "framework/qvScreens.h"

namespace quvora {

void installExtrasScreens() {
  qvScreens::install("SigninScene", [](const ScreenArgs&) -> engine::Node* { return SigninScene::create(); });
}

}  // namespace quvora
