// End of battle: removal of the dead, wave clears, the win and the loss.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::removeEnemy() { noteStep("removeEnemy"); }
void GameLogic::isEndGame() { noteStep("isEndGame"); }
void GameLogic::storyModelSucc() { noteStep("storyModelSucc"); }
void GameLogic::storyModelFail() { noteStep("storyModelFail"); }
