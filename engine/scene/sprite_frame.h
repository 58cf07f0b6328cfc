// A named picture inside a texture: its rectangle in texture pixels (origin
// top-left), whether it is stored turned 90° clockwise, and the offset and
// size of the untrimmed picture.
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  // Autoreleased; original size = rect size, no offset.
  static SpriteFrame* create(Texture* texture, const Rect& rect);
  static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

  Texture* getTexture() const { return texture_; }
  void setTexture(Texture* t) { texture_ = t; }
  // Rectangle in the texture, as stored (for a rotated frame width and
  // height are those of the upright picture).
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  Vec2 getOffset() const { return offset_; }
  Size getOriginalSize() const { return originalSize_; }

 private:
  RefPtr<Texture> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

}  // namespace engine
