/*
 * Fits the design space centred into the surface with one uniform scale, and both setters refresh
 * that scale and offset for the point and rectangle conversions.
 */
#include "engine/director/gl_view.h"

#include <algorithm>

namespace engine {

void GLView::setSurfaceSize(float w, float h) {
  surface_ = Size(w, h);
  recompute();
}

void GLView::setDesignSize(float w, float h) {
  design_ = Size(w, h);
  recompute();
}

void GLView::recompute() {
  // An empty size falls back to scale 1, because toDesign divides by the scale.
  if (design_.width <= 0 || design_.height <= 0 || surface_.width <= 0 || surface_.height <= 0) {
    scale_ = 1;
    viewport_ = Rect(0, 0, design_.width, design_.height);
    return;
  }
  // The tighter axis wins: 800x480 on 1920x1080 gives min(2.4, 2.25) = 2.25, so the viewport is
  // 1800x1080 at x = 60.
  scale_ = std::min(surface_.width / design_.width, surface_.height / design_.height);
  const float w = design_.width * scale_, h = design_.height * scale_;
  viewport_ = Rect((surface_.width - w) / 2, (surface_.height - h) / 2, w, h);
}

Vec2 GLView::toDesign(Vec2 p) const {
  const float x = (p.x - viewport_.minX()) / scale_;
  const float yFromTop = (p.y - viewport_.minY()) / scale_;
  return Vec2(x, design_.height - yFromTop);
}

Vec2 GLView::toSurface(Vec2 p) const {
  return Vec2(viewport_.minX() + p.x * scale_, viewport_.minY() + (design_.height - p.y) * scale_);
}

Rect GLView::designToSurface(const Rect& r) const {
  return Rect(toSurface(Vec2(r.minX(), r.maxY())), Size(r.size.width * scale_, r.size.height * scale_));
}

}  // namespace engine
