// Combat: the swing, blood bars and weapon effects.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::weaponAnimate(float /*dt*/) { noteStep("weaponAnimate"); }
void GameLogic::drawEnemyBlood(float /*dt*/) { noteStep("drawEnemyBlood"); }
void GameLogic::weaponEffect(float /*dt*/) { noteStep("weaponEffect"); }

// filled with combat
void GameLogic::rangeHurt(Enemy* /*enemy*/) {}
