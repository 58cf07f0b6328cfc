// Cutting a textured quad down to the part that lies on its image (the part
// of a source rectangle beyond the texture is transparent, so the quad is
// shrunk to what remains), or to the part that lies on the render target.
#pragma once

#include <cstddef>

#include "engine/base/geometry.h"

namespace engine::sdl {

struct TexVertex {
  Vec2 pos;  // any space (the clipping is done on the texture coordinates)
  Vec2 uv;   // texture pixels, origin top-left
};

// A convex polygon; at most 8 corners after clipping a quad. Fixed storage:
// a quad is cut on every frame, and this keeps the heap out of it.
class TexPolygon {
 public:
  // Room to spare beyond 8 for corners that rounding adds on nearly flat
  // polygons; a corner beyond it is dropped.
  static constexpr std::size_t kCapacity = 12;

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  void clear() { n_ = 0; }
  void push_back(const TexVertex& v) {
    if (n_ < kCapacity) s_.v[n_++] = v;
  }
  TexVertex& operator[](std::size_t i) { return s_.v[i]; }
  const TexVertex& operator[](std::size_t i) const { return s_.v[i]; }
  TexVertex* begin() { return s_.v; }
  TexVertex* end() { return s_.v + n_; }
  const TexVertex* begin() const { return s_.v; }
  const TexVertex* end() const { return s_.v + n_; }

 private:
  // Corners past n_ are never read, so the storage starts out unwritten.
  union Storage {
    Storage() {}
    TexVertex v[kCapacity];
  } s_;
  std::size_t n_ = 0;
};

// The four corners of a quad given in the draw list's order (bottom-left,
// bottom-right, top-left, top-right) as a polygon in winding order.
TexPolygon quadPolygon(const Vec2 pos[4], const Vec2 uv[4]);

// Whether every texture coordinate of `poly` lies within [0, width] ×
// [0, height] (nothing to clip).
bool liesOnTexture(const TexPolygon& poly, float width, float height);

// Keeps the part of `poly` whose texture coordinates lie within
// [0, width] × [0, height]; empty when nothing is left.
TexPolygon clipToTexture(const TexPolygon& poly, float width, float height);

// Keeps the part of `poly` whose texture coordinates lie within [u0, u1] ×
// [v0, v1]; empty when nothing is left.
TexPolygon clipToTexels(const TexPolygon& poly, float u0, float v0, float u1, float v1);

// Whether every corner of `poly` lies within [x0, x1] × [y0, y1].
bool liesWithin(const TexPolygon& poly, float x0, float y0, float x1, float y1);

// Keeps the part of `poly` whose corners lie within [x0, x1] × [y0, y1],
// texture coordinates following the positions; empty when nothing is left.
TexPolygon clipToBox(const TexPolygon& poly, float x0, float y0, float x1, float y1);

}  // namespace engine::sdl
