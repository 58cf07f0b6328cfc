// Talk bubbles of monsters and vegetables.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::showTalk(float /*dt*/) { noteStep("showTalk"); }
