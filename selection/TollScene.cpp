#include "selection/TollScene.h"

#include "framework/Game.h"
#include "selection/Tollgate.h"

TollScene* TollScene::create() { return engine::createWithInit(new TollScene()); }

bool TollScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (game) game->screenId = 0;
  if (Tollgate* grid = Tollgate::create()) addChild(grid);
  return true;
}
