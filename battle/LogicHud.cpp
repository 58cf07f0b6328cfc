// The battle HUD: frames, buttons, the rage gauge and its flames, the numbers.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"
#include "engine/scene/layer.h"

void GameLogic::drawLAndRFrame() { noteStep("drawLAndRFrame"); }
void GameLogic::drawTopFrame() { noteStep("drawTopFrame"); }
void GameLogic::drawMenuAndPause() { noteStep("drawMenuAndPause"); }
void GameLogic::drawForceSys() { noteStep("drawForceSys"); }
void GameLogic::drawFireSys(float /*dt*/) { noteStep("drawFireSys"); }
void GameLogic::drawPropDigtal() { noteStep("drawPropDigtal"); }
void GameLogic::drawTopFrameInfo() { noteStep("drawTopFrameInfo"); }

void GameLogic::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagPropBarMenu))) menu->setTouchEnabled(true);
}

void GameLogic::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagPropBarMenu))) menu->setTouchEnabled(false);
}

// filled with the battle HUD
void GameLogic::drawPause() {}
// filled with the battle HUD
void GameLogic::showDesc() {}
