#include "battle/Prop.h"

#include "engine/scene/sprite.h"

namespace quvora {

Prop::~Prop() = default;

void Prop::setSprite(engine::Sprite* s) { sprite = s; }

void Prop::setPropPos(engine::Vec2 point) {
  position = point;
  if (sprite) sprite->setPosition(point);
}

void Prop::destroy() {
  if (!sprite) return;
  sprite->removeFromParent(true);
  sprite.reset();
}

}  // namespace quvora
