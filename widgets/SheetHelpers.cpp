#include "widgets/SheetHelpers.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "framework/qvDevice.h"

namespace quvora {

namespace {

// Fails only on an unusable grid. A bad index is corrected in the caller's variable and still
// counts as success: in a 3 x 3 grid, 9 becomes 8 and -2 becomes 0.
bool checkGrid(const char* what, int cols, int rows, int& index) {
  if (cols < 1 || rows < 1) {
    engine::log("%s: bad grid %d x %d", what, cols, rows);
    return false;
  }
  const int cells = cols * rows;
  if (index < 0 || index >= cells) {
    engine::log("%s: cell %d outside a %d x %d grid", what, index, cols, rows);
    index = index < 0 ? 0 : cells - 1;
  }
  return true;
}

// Needs cols and rows of at least 1. Sizes are divided as floats, so cells may have fractional
// edges: a 100-wide image in 3 columns gives cells about 33.33 wide.
engine::Rect cellOf(float x, float y, float w, float h, int cols, int rows, int index) {
  const float cw = w / static_cast<float>(cols);
  const float ch = h / static_cast<float>(rows);
  return engine::Rect(x + static_cast<float>(index % cols) * cw, y + static_cast<float>(index / cols) * ch, cw, ch);
}

// The cell of a grid over a named frame, as a new frame on the same texture.
engine::SpriteFrame* frameCell(const std::string& frameName, int cols, int rows, int index, bool& rotated) {
  engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().find(frameName);
  if (!frame) {
    engine::log("sheet: no sprite frame named \"%s\"", frameName.c_str());
    return nullptr;
  }
  if (!checkGrid("sheet frame", cols, rows, index)) return nullptr;
  engine::Rect r = frame->getRect();
  rotated = frame->isRotated();
  float w = r.size.width, h = r.size.height;
  // A rotated frame lies on its side in the texture, so its width and height trade places there.
  // The grid is therefore counted over the picture as stored, and the new frame carries no
  // rotation; the caller gets the flag instead.
  if (rotated) std::swap(w, h);
  return engine::SpriteFrame::create(frame->getTexture(), cellOf(r.origin.x, r.origin.y, w, h, cols, rows, index));
}

}  // namespace

bool gridCellRect(engine::Texture* texture, int cols, int rows, int index, engine::Rect& out) {
  if (!texture) {
    engine::log("sheet: no texture");
    return false;
  }
  const engine::Size s = texture->contentSize();
  // A 1 x 1 grid takes the whole image and ignores the index, with no clamping or log.
  if (cols == 1 && rows == 1) {
    out = engine::Rect(0, 0, s.width, s.height);
    return true;
  }
  if (!checkGrid("sheet", cols, rows, index)) return false;
  out = cellOf(0, 0, s.width, s.height, cols, rows, index);
  return true;
}

engine::Sprite* createGridCellSprite(engine::Texture* texture, int cols, int rows, int index) {
  engine::Rect r;
  if (!gridCellRect(texture, cols, rows, index, r)) return nullptr;
  return engine::Sprite::createWithTexture(texture, r);
}

engine::TwoImageMenuItem* createSheetMenuItem(engine::Ref* target, engine::MenuCallbackFn selector, int tag,
                                              engine::Texture* texture, int cols, int rows, int normalIndex,
                                              int selectedIndex) {
  engine::Sprite* normal = createGridCellSprite(texture, cols, rows, normalIndex);
  engine::Sprite* pressed = createGridCellSprite(texture, cols, rows, selectedIndex < 0 ? normalIndex : selectedIndex);
  if (!normal || !pressed) return nullptr;
  // The tint touches only this second sprite, so the normal image keeps its colours.
  if (selectedIndex < 0) pressed->setColor(kPressedTint);
  engine::TwoImageMenuItem* item = engine::TwoImageMenuItem::create(normal, pressed, nullptr, target, selector);
  if (item) item->setTag(tag);
  return item;
}

engine::Animation* createGridAnimation(engine::Texture* texture, int cols, int rows, int first, int last, float delay) {
  if (!texture || cols < 1 || rows < 1) {
    engine::log("sheet animation: bad texture or grid %d x %d", cols, rows);
    return nullptr;
  }
  engine::Animation* anim = engine::Animation::create(delay);
  // Both ends are included, and first > last yields an animation without frames. Indexes past the
  // grid repeat the last cell: 2 x 2 with 2 to 5 shows 2, 3, 3, 3.
  for (int i = first; i <= last; ++i) {
    engine::Rect r;
    if (gridCellRect(texture, cols, rows, i, r)) anim->addFrameWithTexture(texture, r);
  }
  return anim;
}

engine::Sprite* createFrameCellSprite(const std::string& frameName, int cols, int rows, int index) {
  bool rotated = false;
  engine::SpriteFrame* cell = frameCell(frameName, cols, rows, index, rotated);
  if (!cell) return nullptr;
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(cell);
  // Turns the cell upright, since it was cut from a picture stored on its side.
  if (sprite && rotated) sprite->setRotation(-90);
  return sprite;
}

// The grid is fixed at two rows, and one failed cell abandons the whole animation.
engine::Animation* createFrameGridAnimation(const std::string& frameName, int cols, int count, float delay) {
  engine::Animation* anim = engine::Animation::create(delay);
  for (int i = 0; i < count; ++i) {
    bool rotated = false;
    if (engine::SpriteFrame* cell = frameCell(frameName, cols, 2, i, rotated))
      anim->addFrame(cell);
    else
      return nullptr;
  }
  return anim;
}

engine::Sprite* spriteOrPlaceholder(engine::Sprite* sprite) {
  if (sprite) return sprite;
  return engine::Sprite::createWithTexture(engine::TextureCache::instance().placeholder());
}

engine::Sprite* createViewImageSprite(const char* name) {
  return spriteOrPlaceholder(createWholeSprite(quvora::loadViewImage(name)));
}

// A null node or one that is not a layer fails the cast and is left alone.
void switchTouch(engine::Node* node, bool on) {
  if (auto* layer = dynamic_cast<engine::Layer*>(node)) layer->setTouchEnabled(on);
}

}  // namespace quvora
