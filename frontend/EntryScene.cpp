#include "frontend/EntryScene.h"

#include "framework/Game.h"
#include "frontend/EntryLayer.h"

EntryScene* EntryScene::create() { return engine::createWithInit(new EntryScene()); }

bool EntryScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (game) game->screenId = 2;
  mallFramesLoaded = false;
  if (EntryLayer* menu = EntryLayer::create()) addChild(menu, 0);
  return true;
}
