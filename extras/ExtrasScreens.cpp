#include "extras/ExtrasScreens.h"

#include "extras/About.h"
#include "extras/Chart.h"
#include "extras/Help.h"
#include "extras/Music.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"

namespace quvora {

void installExtrasScreens() {
  qvScreens::install("SigninScene", [](const ScreenArgs&) -> engine::Node* { return SigninScene::create(); });
  qvScreens::installPictures("SigninScene", [](const ScreenArgs&) { return SigninScene::pictures(); });
  // The music panel's opener code (2 main menu, 1 pause dialog) is also the
  // Game record's screen id, which the panel reads when it closes.
  qvScreens::install("Music", [](const ScreenArgs& args) -> engine::Node* {
    if (args.code != 0)
      if (Game* g = Game::getInstance()) g->screenId = args.code;
    return Music::create();
  });
  qvScreens::install("Help", [](const ScreenArgs&) -> engine::Node* { return Help::create(); });
  qvScreens::install("About", [](const ScreenArgs&) -> engine::Node* { return About::create(); });
  qvScreens::install("Chart", [](const ScreenArgs&) -> engine::Node* { return Chart::create(); });
}

}  // namespace quvora
