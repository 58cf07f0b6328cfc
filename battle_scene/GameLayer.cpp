#include "battle_scene/GameLayer.h"

#include "engine/base/ref.h"
#include "framework/Game.h"

GameLayer::GameLayer() {
  if (game) game->gameLayer = this;
}

GameLayer::~GameLayer() {
  if (game) Game::unregister(game->gameLayer, this);
}

GameLayer* GameLayer::create() { return engine::createWithInit(new GameLayer()); }

bool GameLayer::init() {
  if (!qvLayer::init()) return false;
  if (game) game->battleStatus = 0;
  return true;
}

void GameLayer::switchScene() {}
