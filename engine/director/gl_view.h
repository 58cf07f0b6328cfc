// The view: the surface size in pixels and the design size in points. The
// design space is shown whole, keeping its aspect (letterboxed); touches and
// clip rectangles go through the same scale and offset.
#pragma once

#include "engine/base/geometry.h"

namespace engine {

class GLView {
 public:
  void setSurfaceSize(float w, float h);
  Size surfaceSize() const { return surface_; }
  void setDesignSize(float w, float h);
  Size designSize() const { return design_; }

  float scale() const { return scale_; }
  // Surface pixels of the design space's bottom-left... top-right box.
  Rect viewport() const { return viewport_; }
  // Window pixels (origin top-left) to design points (origin bottom-left).
  Vec2 toDesign(Vec2 viewPoint) const;
  // Design points (origin bottom-left) to window pixels (origin top-left).
  Vec2 toSurface(Vec2 designPoint) const;
  // Design points to surface pixels (origin top-left), for scissors.
  Rect designToSurface(const Rect& r) const;

 private:
  void recompute();
  Size surface_{800, 480};
  Size design_{800, 480};
  float scale_ = 1;
  Rect viewport_{0, 0, 800, 480};
};

}  // namespace engine
