#include "selection/ModelScene.h"

#include "framework/Game.h"
#include "selection/StroyLayer.h"

ModelScene* ModelScene::create() { return engine::createWithInit(new ModelScene()); }

bool ModelScene::init() {
  if (!quvora::qvScene::init()) return false;
  StroyLayer* seasons = StroyLayer::create();
  if (!seasons) return false;
  if (game) game->stroyLayer = seasons;
  addChild(seasons);
  return true;
}
