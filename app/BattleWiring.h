// The background hook's view of the real battle classes.
#pragma once

namespace quvora::app {

// Installs the link from the background hook to GameScene, GameLayer and
// GameLogic; removeBattleWiring takes it away again.
void installBattleWiring();
void removeBattleWiring();

}  // namespace quvora::app
