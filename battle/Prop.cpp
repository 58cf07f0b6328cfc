/*
 * Moves a prop's sprite and manages the one reference held on it.
 */
#include "battle/Prop.h"

#include "engine/scene/sprite.h"

Prop::~Prop() {
  if (sprite) sprite->release();
}

void Prop::setSprite(engine::Sprite* s) {
  // Retain comes first, so setting the same sprite again cannot free it.
  if (s) s->retain();
  if (sprite) sprite->release();
  sprite = s;
}

void Prop::setPropPos(engine::Vec2 point) {
  position = point;
  if (sprite) sprite->setPosition(point);
}

void Prop::destroy() {
  if (!sprite) return;
  sprite->removeFromParent(true);
  sprite->release();
  sprite = nullptr;
}
