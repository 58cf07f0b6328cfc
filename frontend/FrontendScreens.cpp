#include "frontend/FrontendScreens.h"

#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LogoScene.h"

namespace quvora {

void installFrontendScreens() {
  qvScreens::install("LogoScene", [](const ScreenArgs&) -> engine::Node* { return LogoScene::create(); });
  qvScreens::install("EntryScene", [](const ScreenArgs&) -> engine::Node* { return EntryScene::create(); });
}

}  // namespace quvora
