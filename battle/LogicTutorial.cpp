// The story tutorial's steps taken by the frame update.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::guideRoadblockStep() { noteStep("guideRoadblockStep"); }
void GameLogic::guideRageStep() { noteStep("guideRageStep"); }
void GameLogic::guideSpawnStep() { noteStep("guideSpawnStep"); }
void GameLogic::guidePropPressed(int /*kind*/) {}  // filled with the story tutorial
