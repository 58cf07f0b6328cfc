// Monsters: their paths and their walk.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::setEnemyPath() { noteStep("setEnemyPath"); }
void GameLogic::enemyMove(float /*dt*/) { noteStep("enemyMove"); }
