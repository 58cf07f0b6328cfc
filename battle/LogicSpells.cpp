// Spells: lightning, rain of fire, hail.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::drawWOfH(float /*dt*/) { noteStep("drawWOfH"); }
void GameLogic::rainOfFireAnimate(char* /*unused*/) { noteStep("rainOfFireAnimate"); }
void GameLogic::hailAnimate(char* /*unused*/) { noteStep("hailAnimate"); }
void GameLogic::hailEffect(float /*dt*/) { noteStep("hailEffect"); }
