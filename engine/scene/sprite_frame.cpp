/*
 * Builds texture frames; the short create passes through the full one, so both fill the same
 * fields and give an autoreleased object that a caller must retain to keep.
 */
#include "engine/scene/sprite_frame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
  return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
  auto* f = new SpriteFrame();
  f->texture_ = texture;
  f->rect_ = rect;
  f->rotated_ = rotated;
  f->offset_ = offset;
  f->originalSize_ = originalSize;
  f->autorelease();
  return f;
}

}  // namespace engine
