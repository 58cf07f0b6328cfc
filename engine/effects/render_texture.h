// An off-screen image to draw nodes into. Between begin() and end() nodes
// are visited into the render texture's own draw list, in pixels 1:1 with
// the origin at the bottom-left; end() hands that list to the director's
// render backend, which draws it into the texture through the draw list's
// target commands and stores the image bottom-up. Whoever shows the result
// flips its sprite vertically (setFlippedY(true)) to see it upright.
#pragma once

#include "engine/base/color.h"
#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class RenderTexture : public Node {
 public:
  // The largest side accepted.
  static constexpr int kMaxSide = 4096;

  // Transparent to start with. Null (logged) when the size is not positive
  // or too large.
  static RenderTexture* create(int width, int height);
  bool initWithSize(int width, int height);

  // Starts drawing on top of what the texture holds.
  void begin();
  // Starts drawing on a texture cleared to `color`.
  void beginWithClear(Rgba color);
  // Visits `node` (and its subtree) where it sits in the world.
  void visitNode(Node* node);
  // The draw list being filled (for drawing commands of one's own).
  DrawList& drawList() { return list_; }
  // Draws what was visited since begin() into the texture. Without a render
  // backend the drawing is dropped (logged once).
  void end();
  bool isDrawing() const { return drawing_; }

  // Fills the texture with one colour at once.
  void clear(Rgba color);

  Texture* getTexture() const { return texture_; }
  // A child sprite of the whole texture (not flipped).
  Sprite* getSprite() const { return sprite_; }

 private:
  void start(bool clear, Rgba color);

  RefPtr<Texture> texture_;
  RefPtr<Sprite> sprite_;
  DrawList list_;
  bool drawing_ = false;
  bool warnedBackend_ = false;
};

}  // namespace engine
