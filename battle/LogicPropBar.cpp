// The prop bar: its buttons, their selection and the prop purchases.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::drawProp() { noteStep("drawProp"); }
void GameLogic::useProp(int /*kind*/) { noteStep("useProp"); }
void GameLogic::purchaseProp() { noteStep("purchaseProp"); }

// filled with prop bar and prop selection
void GameLogic::drawNoSelected(engine::Vec2 /*tile*/) {}
