#include "frontend/FrontendScreens.h"

#include "framework/qvScreens.h"
#include "frontend/EntryScene.h"
#include "frontend/LoadScene.h"
#include "frontend/LogoScene.h"

namespace quvora {

void installFrontendScreens() {
  qvScreens::install("LogoScene", [](const ScreenArgs&) -> engine::Node* { return LogoScene::create(); });
  qvScreens::install("EntryScene", [](const ScreenArgs&) -> engine::Node* { return EntryScene::create(); });
  qvScreens::install("LoadingScene", [](const ScreenArgs&) -> engine::Node* { return LoadScene::create(); });
  qvScreens::installPictures("EntryScene", [](const ScreenArgs&) { return EntryScene::pictures(); });
  qvScreens::installPictures("LoadingScene", [](const ScreenArgs&) { return LoadScene::pictures(); });
}

}  // namespace quvora
