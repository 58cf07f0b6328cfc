// Helpers for the render tests: small textures made in code, and a frame
// compared pixel by pixel with colours the test computes itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine::testing_sdl {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // RGBA, top row first
  Rgba at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
};

// A texture whose colour is a function of the pixel (top row first).
inline Texture* makeTexture(int w, int h, const std::function<Rgba(int, int)>& colorAt, const std::string& key = "t") {
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = colorAt(x, y);
      std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      px[i] = c.r;
      px[i + 1] = c.g;
      px[i + 2] = c.b;
      px[i + 3] = c.a;
    }
  return Texture::createFromPixels(w, h, std::move(px), key);
}

inline Texture* solidTexture(int w, int h, Rgba c, const std::string& key = "solid") {
  return makeTexture(
      w, h, [c](int, int) { return c; }, key);
}

// A quad covering `size` in local space, placed by `world`, showing the
// source rectangle `uv` of `t` (by default the whole texture; filled
// without texture).
inline DrawCommand quad(Texture* t, const AffineTransform& world, Size size, Rgba color = {},
                        Blend blend = Blend::normal(), Rect uv = Rect(-1, -1, 0, 0)) {
  DrawCommand c;
  c.texture = t;
  c.color = color;
  c.blend = blend;
  const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
  for (int i = 0; i < 4; ++i) c.pos[i] = world.apply(local[i]);
  if (uv.origin.x < 0)
    uv = t ? Rect(0, 0, static_cast<float>(t->pixelsWide()), static_cast<float>(t->pixelsHigh())) : Rect(0, 0, 0, 0);
  c.uv[0] = {uv.minX(), uv.maxY()};
  c.uv[1] = {uv.maxX(), uv.maxY()};
  c.uv[2] = {uv.minX(), uv.minY()};
  c.uv[3] = {uv.maxX(), uv.minY()};
  return c;
}

// Straight-alpha "over": what normal blending gives on an opaque background.
inline Rgba over(Rgba src, Rgba dst) {
  auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>((s * src.a + d * (255 - src.a) + 127) / 255); };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

inline Rgba tint(Rgba texel, Rgba color) {
  return {static_cast<uint8_t>(texel.r * color.r / 255), static_cast<uint8_t>(texel.g * color.g / 255),
          static_cast<uint8_t>(texel.b * color.b / 255), static_cast<uint8_t>(texel.a * color.a / 255)};
}

inline std::string str(Rgba c) {
  std::ostringstream o;
  o << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
  return o.str();
}

// Compares the RGB of every pixel with `expected` (nullopt: the pixel sits
// on an edge and is not checked). Fails with the first few differences.
inline ::testing::AssertionResult matches(const Image& img,
                                          const std::function<std::optional<Rgba>(int, int)>& expected,
                                          int tolerance = 6) {
  int bad = 0, checked = 0;
  std::ostringstream o;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      std::optional<Rgba> e = expected(x, y);
      if (!e) continue;
      ++checked;
      Rgba g = img.at(x, y);
      if (std::abs(g.r - e->r) > tolerance || std::abs(g.g - e->g) > tolerance || std::abs(g.b - e->b) > tolerance) {
        if (bad < 5) o << " (" << x << "," << y << ") got " << str(g) << " want " << str(*e) << ";";
        ++bad;
      }
    }
  if (bad == 0 && checked > 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " of " << checked << " pixels differ:" << o.str();
}

}  // namespace engine::testing_sdl
