#include "battle_scene/GameScene.h"

#include "framework/Game.h"

GameScene* GameScene::create() { return engine::createWithInit(new GameScene()); }

bool GameScene::init() {
  if (!qvScene::init()) return false;
  keepTextures = 0;
  if (game) {
    game->inBattle = 1;
    game->battleActive = true;
    game->screenId = 1;
  }
  return true;
}
