// The battle screen in the screen registry: "GameScene". The application
// installs it at start-up.
#pragma once

namespace quvora {

void installBattleScreens();

}  // namespace quvora
