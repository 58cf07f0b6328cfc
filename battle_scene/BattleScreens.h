// The battle screen in the screen registry: "GameScene". The application
// installs it at start-up.
#pragma once

namespace quvora {

void installBattleScreens();

class qvScene;
// A developer's way into a battle without the screens before it (and the
// simulator's): the start-up's battle state, then the same set-up as the
// loading screen's (prepareBattle), then the battle screen of story level
// `level` (mode 0) or endless round `level` (mode 1). Null when it cannot be
// built.
qvScene* openBattleStraight(int mode, int level);

}  // namespace quvora
