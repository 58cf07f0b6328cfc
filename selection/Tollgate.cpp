#include "selection/Tollgate.h"

#include "framework/Game.h"

Tollgate::Tollgate() {
  if (game) game->tollgate = this;
}

Tollgate::~Tollgate() {
  if (game) Game::unregister(game->tollgate, this);
}

Tollgate* Tollgate::create() { return engine::createWithInit(new Tollgate()); }

bool Tollgate::init() { return quvora::qvLayer::init(); }
