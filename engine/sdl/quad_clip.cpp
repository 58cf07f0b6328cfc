#include "engine/sdl/quad_clip.h"

namespace engine::sdl {

TexPolygon quadPolygon(const Vec2 pos[4], const Vec2 uv[4]) {
  // bottom-left, bottom-right, top-right, top-left
  static constexpr int kOrder[4] = {0, 1, 3, 2};
  TexPolygon poly;
  for (int i : kOrder) poly.push_back({pos[i], uv[i]});
  return poly;
}

namespace {

// One Sutherland–Hodgman pass against "coordinate `axis` compared with
// `limit`": keeps the side where (value - limit) * sign >= 0.
// `onPos` picks the corners' positions instead of their texture coordinates.
TexPolygon clipAgainst(const TexPolygon& in, int axis, float limit, float sign, bool onPos = false) {
  TexPolygon out;
  if (in.empty()) return out;
  auto coord = [&](auto& v) -> auto& {
    auto& p = onPos ? v.pos : v.uv;
    return axis == 0 ? p.x : p.y;
  };
  auto dist = [&](const TexVertex& v) { return (coord(v) - limit) * sign; };
  constexpr float kEps = 1e-4f;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TexVertex& a = in[i];
    const TexVertex& b = in[(i + 1) % in.size()];
    float da = dist(a), db = dist(b);
    bool ina = da >= -kEps, inb = db >= -kEps;
    if (ina) out.push_back(a);
    if (ina != inb) {
      float t = da / (da - db);
      TexVertex m;
      m.pos = a.pos + (b.pos - a.pos) * t;
      m.uv = a.uv + (b.uv - a.uv) * t;
      // Land exactly on the edge so that later passes see it inside.
      coord(m) = limit;
      out.push_back(m);
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

}  // namespace

bool liesOnTexture(const TexPolygon& poly, float width, float height) {
  for (const TexVertex& v : poly)
    if (v.uv.x < 0 || v.uv.y < 0 || v.uv.x > width || v.uv.y > height) return false;
  return true;
}

TexPolygon clipToTexture(const TexPolygon& poly, float width, float height) {
  if (liesOnTexture(poly, width, height)) return poly;
  return clipToTexels(poly, 0, 0, width, height);
}

TexPolygon clipToTexels(const TexPolygon& poly, float u0, float v0, float u1, float v1) {
  TexPolygon p = clipAgainst(poly, 0, u0, 1);
  p = clipAgainst(p, 0, u1, -1);
  p = clipAgainst(p, 1, v0, 1);
  p = clipAgainst(p, 1, v1, -1);
  return p;
}

bool liesWithin(const TexPolygon& poly, float x0, float y0, float x1, float y1) {
  for (const TexVertex& v : poly)
    if (v.pos.x < x0 || v.pos.y < y0 || v.pos.x > x1 || v.pos.y > y1) return false;
  return true;
}

TexPolygon clipToBox(const TexPolygon& poly, float x0, float y0, float x1, float y1) {
  if (liesWithin(poly, x0, y0, x1, y1)) return poly;
  TexPolygon p = clipAgainst(poly, 0, x0, 1, true);
  p = clipAgainst(p, 0, x1, -1, true);
  p = clipAgainst(p, 1, y0, 1, true);
  p = clipAgainst(p, 1, y1, -1, true);
  return p;
}

}  // namespace engine::sdl
