#include "frontend/EntryLayer.h"

#include "framework/Game.h"

EntryLayer::EntryLayer() {
  if (game) game->entryLayer = this;
}

EntryLayer::~EntryLayer() {
  if (game) Game::unregister(game->entryLayer, this);
}

EntryLayer* EntryLayer::create() { return engine::createWithInit(new EntryLayer()); }

bool EntryLayer::init() { return quvora::qvLayer::init(); }
