// Ground props and the garden fence.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::drawBarrier() { noteStep("drawBarrier"); }
void GameLogic::removeProp() { noteStep("removeProp"); }
void GameLogic::initArray() { noteStep("initArray"); }
