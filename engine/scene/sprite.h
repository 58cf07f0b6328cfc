// A sprite: a textured quad cut from a texture (a rectangle in texture
// pixels, origin top-left), with flips, tint, opacity and blending. The part
// of a rectangle beyond the texture is transparent.
#pragma once

#include <string>

#include "engine/scene/node.h"
#include "engine/scene/sprite_frame.h"

namespace engine {

class Sprite : public Node {
 public:
  // A sprite without a texture (it gets one from a frame or an animation).
  static Sprite* create();
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // Through the texture cache and the sprite-frame cache; defined by the
  // assets module. A missing file or frame gives a sprite of the shared
  // placeholder texture (logged), never null.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithFrameName(const std::string& frameName);

  bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
  ~Sprite() override;

  // Keeps rect, size, position and anchor; a sprite without a rect takes
  // the whole texture.
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_; }
  // Sets the rectangle and the content size to its size.
  void setTextureRect(const Rect& rect, bool rotated = false);
  void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }
  // Texture, rect, rotation, offset; content size = untrimmed size.
  void setDisplayFrame(SpriteFrame* frame);
  // Whether the sprite shows exactly that frame.
  bool isFrameDisplayed(const SpriteFrame* frame) const;

  void setFlippedX(bool f) {
    flipX_ = f;
    quadDirty_ = true;
  }
  void setFlippedY(bool f) {
    flipY_ = f;
    quadDirty_ = true;
  }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setBlend(Blend b) {
    blend_ = b;
    quadDirty_ = true;
  }
  Blend getBlend() const { return blend_; }
  void setContentSize(Size s) override;

  // Most sprites have no children: their visit leaves out the walk.
  void visit(DrawList& list, const AffineTransform& parentToWorld) override;
  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 protected:
  // Works out the quad's corners on the world into `out` (false: nothing to
  // draw).
  bool makeQuad(const AffineTransform& world, DrawCommand& out) const;
  // A command for this sprite as it is now, without anything kept.
  void fillQuad(DrawCommand& out, Rgba color) const;
  // Forgets the kept quad (the texture changes).
  void dropQuad();

  // The quad of the last frame, kept while the sprite, its texture and its
  // place on the world stay the same, with what the backend made of it.
  // While it is lent to the director's list (`lent_`) it stays as it is.
  uint64_t lent_ = 0;
  RefPtr<Texture> texture_;
  bool quadDirty_ = true;
  bool quadEmpty_ = false;
  uint32_t quadRevision_ = 0;
  AffineTransform quadWorld_;
  DrawCommand quad_;  // its `prepared` is kept here

  Rect rect_;
  bool rotated_ = false;
  bool hasRect_ = false;
  Vec2 frameOffset_;
  bool flipX_ = false, flipY_ = false;
  Blend blend_;
};

// A container of sprites cut from one texture. Children draw with their own
// texture; capacity is a hint.
class SpriteBatch : public Node {
 public:
  static SpriteBatch* createWithTexture(Texture* texture, unsigned capacity = 29);
  // Through the texture cache; defined by the assets module.
  static SpriteBatch* create(const std::string& file, unsigned capacity = 29);
  bool initWithTexture(Texture* texture, unsigned capacity);

  Texture* getTexture() const { return texture_; }
  void setTexture(Texture* t) { texture_ = t; }
  Blend getBlend() const { return blend_; }
  void setBlend(Blend b) { blend_ = b; }

 protected:
  void childAdded(Node* child) override;

  RefPtr<Texture> texture_;
  Blend blend_;
  bool warned_ = false;
};

}  // namespace engine
