// The battle screen in the screen registry: "GameScene". The application
// installs it at start-up.
#pragma once

namespace quvora {

void installBattleScreens();

class qvScene;
// A developer's way into a battle without the screens before it: the state
// the battle reads is set up, the battle's frame lists are loaded as the
// loading screen does, and the battle screen of story level `level` (mode 0)
// or endless round `level` (mode 1) is made. Null when it cannot be built.
qvScene* openBattleStraight(int mode, int level);

}  // namespace quvora
