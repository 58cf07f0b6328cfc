// Ground props and the garden fence.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::drawBarrier() { noteStep("drawBarrier"); }
void GameLogic::removeProp() { noteStep("removeProp"); }
void GameLogic::initArray() { noteStep("initArray"); }

// filled with ground props and roadblocks
void GameLogic::initProp(engine::Vec2 /*tile*/) {}
// filled with ground props and roadblocks
void GameLogic::drawPropInMap(engine::Vec2 /*point*/) {}
// filled with ground props and roadblocks
void GameLogic::boomCallback(engine::Node* /*node*/) {}
