#include "framework/qvLabels.h"

#include <cmath>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "framework/qvRenderPass.h"

namespace quvora {

using engine::Rect;
using engine::Vec2;

qvLabelAtlas* qvLabelAtlas::Create(const char* text, const char* imageFile, int columns, int rows,
                                   const char* charMap) {
  return Create(text, imageFile, Rect(), columns, rows, charMap);
}

qvLabelAtlas* qvLabelAtlas::Create(const char* text, const char* imageFile, const Rect& rect, int columns, int rows,
                                   const char* charMap) {
  auto* l = new qvLabelAtlas();
  if (!l->initWithLabel(text, imageFile, rect, columns, rows, charMap)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool qvLabelAtlas::initWithLabel(const char* t, const char* imageFile, const Rect& rect, int cols, int rws,
                                 const char* map) {
  if (cols <= 0 || rws <= 0 || !imageFile) {
    engine::log("qvLabelAtlas: a grid of %d x %d cells holds nothing", cols, rws);
    return false;
  }
  charMap_ = qvUtf8String(map);
  engine::Texture* texture = engine::TextureCache::instance().load(imageFile);
  atlasRect_ = (rect.size.width == 0 || rect.size.height == 0) ? Rect(Vec2(), texture->contentSize()) : rect;
  cellWidth_ = static_cast<int>(atlasRect_.size.width / static_cast<float>(cols));
  cellHeight_ = static_cast<int>(atlasRect_.size.height / static_cast<float>(rws));
  columns_ = cols;
  rows_ = rws;
  if (!initWithTexture(texture, 29)) return false;
  setText(t);
  return true;
}

Rect qvLabelAtlas::rectAt(int i) const {
  return Rect(static_cast<float>(cellWidth_ * (i % columns_)) + atlasRect_.origin.x,
              static_cast<float>(cellHeight_ * (i / columns_)) + atlasRect_.origin.y, static_cast<float>(cellWidth_),
              static_cast<float>(cellHeight_));
}

void qvLabelAtlas::setText(const char* t) {
  removeAllChildren(true);
  text_ = qvUtf8String(t);
  const long n = text_.length();
  setContentSize(engine::Size(static_cast<float>(cellWidth_ * n), static_cast<float>(cellHeight_)));
  const long cells = charMap_.length();
  for (long k = 0; k < n; ++k) {
    const int ch = text_.unicodeValueAt(k);
    for (long i = 0; i < cells; ++i) {
      if (charMap_.unicodeValueAt(i) != ch) continue;
      engine::Sprite* s = engine::Sprite::createWithTexture(getTexture(), rectAt(static_cast<int>(i)));
      s->setAnchorPoint(Vec2(0, 0));
      s->setPosition(static_cast<float>(cellWidth_ * k), 0);
      addChild(s);
      break;
    }
  }
}

qvLabelTTFStroke* qvLabelTTFStroke::create(engine::Sprite* label, engine::Rgb stroke, engine::Rgb text, float size) {
  return engine::createWithInit(new qvLabelTTFStroke(), label, stroke, text, size);
}

bool qvLabelTTFStroke::init(engine::Sprite* l, engine::Rgb stroke, engine::Rgb text, float size) {
  if (!l) return false;
  strokeColor_ = stroke;
  textColor_ = text;
  strokeSize_ = size;
  const float s = size;
  const int w = static_cast<int>(l->getContentSize().width + 2 * s);
  const int h = static_cast<int>(l->getContentSize().height + 2 * s);
  engine::Texture* target = makeRenderTexture(w, h);
  if (!target) {
    addChild(l);
    setContentSize(l->getContentSize());
    return true;
  }
  target->setAntiAlias(false);
  label_ = l;
  pending_ = target;
  image_ = engine::Sprite::createWithTexture(target);
  image_->setFlippedY(true);
  image_->setAnchorPoint(Vec2(0, 0));
  image_->setPosition(0, 0);
  addChild(image_);
  setContentSize(image_->getContentSize());
  return true;
}

void qvLabelTTFStroke::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  if (pending_ && label_) {
    const float w = static_cast<float>(pending_->pixelsWide());
    const float h = static_cast<float>(pending_->pixelsHigh());
    const float s = strokeSize_;
    engine::Sprite* l = label_.get();
    const engine::Blend saved = l->getBlend();
    renderIntoTexture(list, pending_, [&](const auto& draw) {
      l->setColor(strokeColor_);
      // The outline is the union of the copies. Summing them (source alpha,
      // one) would leave the cleared target's alpha at 0 on backends whose
      // additive mode keeps the destination alpha, so they are laid over
      // each other with the normal blend, which shows the same outline.
      l->setBlend(engine::Blend::normal());
      l->setAnchorPoint(Vec2(0.5f, 0.5f));
      constexpr double kPi = 3.14159265358979323846;
      for (int a = 0; a < 360; a += 15) {
        const double r = a * kPi / 180.0;
        l->setPosition(static_cast<float>(w / 2 + s * std::sin(r)), static_cast<float>(h / 2 + s * std::cos(r)));
        draw(l);
      }
      l->setColor(textColor_);
      l->setBlend(saved);
      l->setPosition(w / 2, h / 2);
      draw(l);
    });
    pending_ = nullptr;
    label_ = nullptr;
  }
  Node::visit(list, parentToWorld);
}

}  // namespace quvora
