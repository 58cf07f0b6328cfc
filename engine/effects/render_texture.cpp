/*
 * Records node visits into a private draw list and submits the list to the render backend in one
 * go when drawing ends. The calls go begin or beginWithClear, then any number of visits, then end;
 * visits and ends outside that bracket are logged and ignored. The texture is shared with a child
 * sprite, so new contents show up there without further steps.
 */
#include "engine/effects/render_texture.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
  auto* r = new RenderTexture();
  if (!r->initWithSize(width, height)) {
    delete r;
    return nullptr;
  }
  r->autorelease();
  return r;
}

bool RenderTexture::initWithSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("render texture: cannot make one of %dx%d", width, height);
    return false;
  }
  // Zero bytes make the image transparent black. The sides are widened before multiplying so that
  // the byte count is computed in size_t.
  std::vector<uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  texture_ = Texture::createFromPixels(width, height, std::move(px));
  sprite_ = Sprite::createWithTexture(texture_);
  if (!sprite_) return false;
  setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
  sprite_->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
  addChild(sprite_);
  return true;
}

void RenderTexture::start(bool clear, Rgba color) {
  if (drawing_) {
    log("render texture: begin while drawing; the earlier drawing is dropped");
  }
  // The target command has to be first in the list, so that everything recorded after it goes to
  // the texture.
  list_.clear();
  list_.beginTarget(texture_, clear, color);
  drawing_ = true;
}

void RenderTexture::begin() { start(false, Rgba(0, 0, 0, 0)); }

void RenderTexture::beginWithClear(Rgba color) { start(true, color); }

void RenderTexture::visitNode(Node* node) {
  if (!node) return;
  if (!drawing_) {
    log("render texture: a node visited outside begin/end is not drawn");
    return;
  }
  // visit expects the parent's transform and adds the node's own; passing the node's world
  // transform would apply its position twice.
  const AffineTransform parent =
      node->getParent() ? node->getParent()->nodeToWorldTransform() : AffineTransform::identity();
  node->visit(list_, parent);
}

void RenderTexture::end() {
  if (!drawing_) {
    log("render texture: end without begin");
    return;
  }
  drawing_ = false;
  list_.endTarget();
  Director& d = Director::instance();
  if (RenderBackend* backend = d.backend()) {
    backend->render(list_, d.winSize());
  } else if (!warnedBackend_) {
    warnedBackend_ = true;
    log("render texture: no render backend; its drawing is dropped");
  }
  // Emptied whether or not a backend took the list, so nothing is left for the next drawing.
  list_.clear();
}

// Replaces the pixels directly, without the draw list or a backend, so it also works outside begin
// and end.
void RenderTexture::clear(Rgba color) {
  const int w = texture_->pixelsWide(), h = texture_->pixelsHigh();
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = color.r;
    px[i + 1] = color.g;
    px[i + 2] = color.b;
    px[i + 3] = color.a;
  }
  texture_->setPixels(w, h, std::move(px));
}

}  // namespace engine
