#include "engine/scene/sprite.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

Sprite* Sprite::create() {
  auto* s = new Sprite();
  s->initWithTexture(nullptr, Rect(), false);
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  auto* s = new Sprite();
  s->initWithTexture(texture, texture ? Rect(Vec2(), texture->contentSize()) : Rect(), false);
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
  auto* s = new Sprite();
  s->initWithTexture(texture, rect, rotated);
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* s = new Sprite();
  s->initWithTexture(nullptr, Rect(), false);
  // Comes after the init, which centres the anchor. A null frame leaves a sprite that draws
  // nothing yet.
  if (frame) s->setDisplayFrame(frame);
  s->autorelease();
  return s;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
  dropQuad();
  setAnchorPoint(Vec2(0.5f, 0.5f));
  texture_ = texture;
  if (texture) {
    setTextureRect(rect, rotated);
  } else {
    rect_ = rect;
    hasRect_ = false;
    setContentSize(rect.size);
  }
  return true;
}

void Sprite::setTexture(Texture* texture) {
  dropQuad();
  texture_ = texture;
  if (texture && !hasRect_) setTextureRect(Rect(Vec2(), texture->contentSize()));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) { setTextureRect(rect, rotated, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
  quadDirty_ = true;
  rect_ = rect;
  rotated_ = rotated;
  hasRect_ = true;
  frameOffset_ = Vec2();
  setContentSize(untrimmedSize);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  dropQuad();
  texture_ = frame->getTexture();
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  hasRect_ = true;
  frameOffset_ = frame->getOffset();
  setContentSize(frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
  return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
         frame->getOffset() == frameOffset_;
}

Sprite::~Sprite() { DrawList::giveBack(lent_); }

void Sprite::dropQuad() {
  quadDirty_ = true;
  // The kept quad holds its texture too: let it go with the sprite's (unless
  // a list still refers to it).
  if (!DrawList::isLent(lent_)) quad_.texture.reset();
}

void Sprite::setContentSize(Size s) {
  quadDirty_ = true;
  Node::setContentSize(s);
}

void Sprite::fillQuad(DrawCommand& out, Rgba color) const {
  out.kind = DrawCommand::Kind::Quad;
  out.texture = texture_;
  out.color = color;
  out.blend = blend_;
  out.node = this;
  out.prepared.reset();
  out.keep = nullptr;
}

void Sprite::visit(DrawList& list, const AffineTransform& parentToWorld) {
  if (!children_.empty()) {
    Node::visit(list, parentToWorld);
    return;
  }
  if (!visible_) return;
  draw(list, parentToWorld * (transformDirty_ ? nodeToParentTransform() : transform_));
}

void Sprite::draw(DrawList& list, const AffineTransform& world) {
  if (!texture_ || !hasRect_) return;
  const Rgba color(color_, opacity_);
  const AffineTransform& w = quadWorld_;
  const bool same = !quadDirty_ && texture_->revision() == quadRevision_ && world.a == w.a && world.b == w.b &&
                    world.c == w.c && world.d == w.d && world.tx == w.tx && world.ty == w.ty;
  const bool lent = DrawList::isLent(lent_);
  if (same && (quadEmpty_ || color == quad_.color)) {
    if (quadEmpty_) return;
    if (!lent) {
      list.lend(quad_, &lent_);
      return;
    }
    // Lent already, to this frame's list: one reference is all a sprite
    // can give back when it goes, so the same quad again is a copy.
    DrawCommand& c = list.emplaceQuad();
    c = quad_;
    c.keep = nullptr;
    return;
  }
  if (lent) {
    // Drawn again before the list that holds the kept quad is done with it
    // (an outline drawn from one label at several places, say): this one is
    // a command of its own.
    DrawCommand c;
    fillQuad(c, color);
    if (same) {
      std::copy(quad_.pos, quad_.pos + 4, c.pos);
      std::copy(quad_.uv, quad_.uv + 4, c.uv);
    } else if (!makeQuad(world, c)) {
      return;
    }
    list.addQuad(std::move(c));
    return;
  }
  if (!same) {
    quadDirty_ = false;
    quadRevision_ = texture_->revision();
    quadWorld_ = world;
    quadEmpty_ = !makeQuad(world, quad_);
  }
  fillQuad(quad_, color);
  quad_.keep = &quad_.prepared;
  if (!quadEmpty_) list.lend(quad_, &lent_);
}

bool Sprite::makeQuad(const AffineTransform& world, DrawCommand& out) const {
  const float tw = static_cast<float>(texture_->pixelsWide());
  const float th = static_cast<float>(texture_->pixelsHigh());
  const float w = rect_.size.width, h = rect_.size.height;
  if (w <= 0 || h <= 0) return false;

  // Where the picture sits in the node: centred in the untrimmed size, then
  // moved by the frame's offset.
  const float ox = (contentSize_.width - w) / 2 + frameOffset_.x;
  const float oy = (contentSize_.height - h) / 2 + frameOffset_.y;

  // Local corners (bl, br, tl, tr) and their texture coordinates.
  Vec2 local[4];
  Vec2 uv[4];
  if (!rotated_) {
    // Only the part of the rectangle inside the texture is drawn.
    const float u0 = std::max(rect_.minX(), 0.0f), u1 = std::min(rect_.maxX(), tw);
    const float v0 = std::max(rect_.minY(), 0.0f), v1 = std::min(rect_.maxY(), th);
    if (u1 <= u0 || v1 <= v0) return false;
    // Picture-space box of the visible part (x right, y down from the top).
    float px0 = u0 - rect_.minX(), px1 = u1 - rect_.minX();
    float py0 = v0 - rect_.minY(), py1 = v1 - rect_.minY();
    float su0 = u0, su1 = u1, sv0 = v0, sv1 = v1;
    if (flipX_) {
      std::swap(su0, su1);
      const float a = w - px1, b = w - px0;
      px0 = a;
      px1 = b;
    }
    if (flipY_) {
      std::swap(sv0, sv1);
      const float a = h - py1, b = h - py0;
      py0 = a;
      py1 = b;
    }
    const float x0 = ox + px0, x1 = ox + px1;
    const float yTop = oy + h - py0, yBottom = oy + h - py1;
    local[0] = {x0, yBottom};
    local[1] = {x1, yBottom};
    local[2] = {x0, yTop};
    local[3] = {x1, yTop};
    uv[0] = {su0, sv1};
    uv[1] = {su1, sv1};
    uv[2] = {su0, sv0};
    uv[3] = {su1, sv0};
  } else {
    // Stored turned 90° clockwise: the stored box is h wide and w high.
    const float rx = rect_.minX(), ry = rect_.minY();
    Vec2 tl(rx + h, ry), tr(rx + h, ry + w), bl(rx, ry), br(rx, ry + w);
    if (flipX_) {
      std::swap(tl, tr);
      std::swap(bl, br);
    }
    if (flipY_) {
      std::swap(tl, bl);
      std::swap(tr, br);
    }
    local[0] = {ox, oy};
    local[1] = {ox + w, oy};
    local[2] = {ox, oy + h};
    local[3] = {ox + w, oy + h};
    uv[0] = bl;
    uv[1] = br;
    uv[2] = tl;
    uv[3] = tr;
  }
  for (int i = 0; i < 4; ++i) {
    out.pos[i] = world.apply(local[i]);
    out.uv[i] = uv[i];
  }
  return true;
}

// --- batch -------------------------------------------------------------------

SpriteBatch* SpriteBatch::createWithTexture(Texture* texture, unsigned capacity) {
  auto* b = new SpriteBatch();
  b->initWithTexture(texture, capacity);
  b->autorelease();
  return b;
}

bool SpriteBatch::initWithTexture(Texture* texture, unsigned capacity) {
  texture_ = texture;
  // Only reserves room; the batch can grow past this number.
  children_.reserve(capacity);
  return true;
}

void SpriteBatch::childAdded(Node* child) {
  if (warned_) return;
  auto* s = dynamic_cast<Sprite*>(child);
  if (s && s->getTexture() && texture_ && s->getTexture() != texture_.get()) {
    // Set once, so a batch full of mismatched sprites logs a single line; the child stays added
    // either way.
    warned_ = true;
    log("sprite batch: child drawn from texture '%s', batch holds '%s'", s->getTexture()->key().c_str(),
        texture_->key().c_str());
  }
}

}  // namespace engine
