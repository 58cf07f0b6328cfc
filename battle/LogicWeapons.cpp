// Weapons: the help offer's purchase and the level-1 trial.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::purchaseWeapon() { noteStep("purchaseWeapon"); }
void GameLogic::tryWeapon(float /*dt*/) { noteStep("tryWeapon"); }

// filled with weapons
void GameLogic::decide_weapon() {}
