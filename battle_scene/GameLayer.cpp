#include "battle_scene/GameLayer.h"

#include "battle/GameLogic.h"
#include "engine/base/ref.h"
#include "framework/Game.h"

GameLayer::GameLayer() {
  if (game) game->gameLayer = this;
  BattleView::setCurrent(this);
  TipBattle::setCurrent(this);
}

GameLayer::~GameLayer() {
  if (game) Game::unregister(game->gameLayer, this);
  BattleView::unset(this);
  TipBattle::unset(this);
}

GameLayer* GameLayer::create() { return engine::createWithInit(new GameLayer()); }

bool GameLayer::init() {
  if (!qvLayer::init()) return false;
  if (game) game->battleStatus = 0;
  return true;
}

// --- The boxes' view of the battle ------------------------------------------------

engine::Node* GameLayer::logicNode() { return gameLogic; }

bool GameLayer::isStopped() const { return gameLogic && gameLogic->isStopped; }

void GameLayer::setStopped(bool stopped) {
  if (gameLogic) gameLogic->isStopped = stopped;
}

bool GameLayer::savedStopped() const { return gameLogic && gameLogic->savedStopped; }

void GameLayer::setSavedStopped(bool stopped) {
  if (gameLogic) gameLogic->savedStopped = stopped;
}

void GameLayer::setMenusEnabled(bool on) {
  if (!gameLogic) return;
  if (on)
    gameLogic->enableMenu();
  else
    gameLogic->disEnableMenu();
}

void GameLayer::purchaseProp() {
  if (gameLogic) gameLogic->purchaseProp();
}

void GameLayer::purchaseWeapon() {
  if (gameLogic) gameLogic->purchaseWeapon();
}

void GameLayer::useProp(int prop) {
  if (!gameLogic) return;
  gameLogic->selectedProp = prop;
  gameLogic->useProp(prop);
}
