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
TexPolygon clipAgainst(const TexPolygon& in, int axis, float limit, float sign) {
  TexPolygon out;
  if (in.empty()) return out;
  auto dist = [&](const TexVertex& v) { return ((axis == 0 ? v.uv.x : v.uv.y) - limit) * sign; };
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
      (axis == 0 ? m.uv.x : m.uv.y) = limit;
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
  TexPolygon p = clipAgainst(poly, 0, 0, 1);
  p = clipAgainst(p, 0, width, -1);
  p = clipAgainst(p, 1, 0, 1);
  p = clipAgainst(p, 1, height, -1);
  return p;
}

}  // namespace engine::sdl
