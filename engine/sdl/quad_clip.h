// Cutting a textured quad down to the part that lies on its image: the part
// of a source rectangle beyond the texture is transparent, so the quad is
// shrunk to what remains.
#pragma once

#include <vector>

#include "engine/base/geometry.h"

namespace engine::sdl {

struct TexVertex {
  Vec2 pos;  // any space (the clipping is done on the texture coordinates)
  Vec2 uv;   // texture pixels, origin top-left
};

// A convex polygon; at most 8 corners after clipping a quad.
using TexPolygon = std::vector<TexVertex>;

// The four corners of a quad given in the draw list's order (bottom-left,
// bottom-right, top-left, top-right) as a polygon in winding order.
TexPolygon quadPolygon(const Vec2 pos[4], const Vec2 uv[4]);

// Keeps the part of `poly` whose texture coordinates lie within
// [0, width] × [0, height]; empty when nothing is left.
TexPolygon clipToTexture(const TexPolygon& poly, float width, float height);

}  // namespace engine::sdl
