#include "selection/StroyLayer.h"

#include "framework/Game.h"

StroyLayer::StroyLayer() {
  if (game) game->stroyLayer = this;
}

StroyLayer::~StroyLayer() {
  if (game) Game::unregister(game->stroyLayer, this);
}

StroyLayer* StroyLayer::create() { return engine::createWithInit(new StroyLayer()); }

bool StroyLayer::init() { return quvora::qvLayer::init(); }
