// Vegetables and plots.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::drawVegetableAnimate() { noteStep("drawVegetableAnimate"); }
void GameLogic::vegetableAnimate() { noteStep("vegetableAnimate"); }
void GameLogic::drawVetableDifferent() { noteStep("drawVetableDifferent"); }
void GameLogic::decide_ve() { noteStep("decide_ve"); }
void GameLogic::drawVeFigure() { noteStep("drawVeFigure"); }
void GameLogic::deleteVegetable() { noteStep("deleteVegetable"); }
void GameLogic::drawVeIcon() { noteStep("drawVeIcon"); }
void GameLogic::decide_vegetable() { noteStep("decide_vegetable"); }
