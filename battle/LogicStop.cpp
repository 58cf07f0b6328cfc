// Stopping the battle under the screens that cover it, and giving it back.
#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"

namespace {

void setLayerTouch(bool on) {
  if (BattleView* view = game ? BattleView::current() : nullptr) view->battleLayer()->setTouchEnabled(on);
}

}  // namespace

void GameLogic::stopBattle() {
  if (stopDepth == 0) savedStopped = isStopped;
  ++stopDepth;
  isStopped = true;
  disEnableMenu();
  setLayerTouch(false);
}

void GameLogic::resumeBattle() {
  // A stop made by hand (without stopBattle) counts as one cover.
  if (stopDepth > 0 && --stopDepth > 0) return;
  isStopped = savedStopped;
  if (countdownRunning) return;
  enableMenu();
  setLayerTouch(true);
}
