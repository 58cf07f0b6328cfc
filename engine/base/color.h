// Colours and blend functions.
#pragma once

#include <cstdint>

namespace engine {

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Rgb() = default;
  constexpr Rgb(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Rgb&) const = default;
  static constexpr Rgb white() { return {255, 255, 255}; }
  static constexpr Rgb black() { return {0, 0, 0}; }
};

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Rgba() = default;
  constexpr Rgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Rgba(Rgb c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr Rgb rgb() const { return {r, g, b}; }
  constexpr bool operator==(const Rgba&) const = default;
};

// Blend factors, numbered as in the GL headers the game's data speaks.
enum class BlendFactor : uint32_t {
  Zero = 0,
  One = 1,
  SrcColor = 0x0300,
  OneMinusSrcColor = 0x0301,
  SrcAlpha = 0x0302,
  OneMinusSrcAlpha = 0x0303,
  DstAlpha = 0x0304,
  OneMinusDstAlpha = 0x0305,
  DstColor = 0x0306,
  OneMinusDstColor = 0x0307,
};

struct Blend {
  BlendFactor src = BlendFactor::SrcAlpha;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const Blend&) const = default;
  // Straight alpha: the default of every sprite and layer.
  static constexpr Blend normal() { return {}; }
  static constexpr Blend additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
};

}  // namespace engine
