// A small software painter for the placeholder pictures: anti-aliased
// filled shapes (sampled 4 x 4 per pixel) with straight-alpha blending onto
// an RGBA image, and text through SDL2_ttf.
#pragma once

#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/color.h"
#include "engine/formats/image.h"

namespace resgen {

using engine::Rgba;
using engine::formats::Image;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  float cx() const { return x + w * 0.5f; }
  float cy() const { return y + h * 0.5f; }
  Box inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

struct Pt {
  float x = 0, y = 0;
};

Rgba hsv(float h, float s, float v, uint8_t a = 255);
Rgba withAlpha(Rgba c, uint8_t a);
Rgba mix(Rgba a, Rgba b, float t);
Rgba darker(Rgba c, float f = 0.55f);
Rgba lighter(Rgba c, float f = 0.45f);
// A stable hue for a name (FNV hash).
float hueOf(const std::string& name);

class Canvas {
 public:
  explicit Canvas(Image& image) : img_(image) {}
  Image& image() { return img_; }

  // Source-over blend of one pixel (clipped to the clip box).
  void blend(int x, int y, Rgba c, float coverage = 1.f);
  // Replaces pixels (no blending), clipped.
  void clear(Box b, Rgba c);
  void setClip(Box b) {
    clip_ = b;
    hasClip_ = true;
  }
  void resetClip() { hasClip_ = false; }

  // Fills every pixel of `bounds` by the fraction of samples inside.
  void fillShape(Box bounds, const std::function<bool(float, float)>& inside, Rgba c);
  void fillRect(Box b, Rgba c);
  void fillRoundRect(Box b, float radius, Rgba c);
  void strokeRoundRect(Box b, float radius, float width, Rgba c);
  void fillEllipse(float cx, float cy, float rx, float ry, Rgba c);
  void fillCircle(float cx, float cy, float r, Rgba c) { fillEllipse(cx, cy, r, r, c); }
  void ring(float cx, float cy, float r, float width, Rgba c);
  void fillPolygon(const std::vector<Pt>& pts, Rgba c);
  void line(Pt a, Pt b, float width, Rgba c);
  void star(float cx, float cy, float outer, float inner, int points, float rotation, Rgba c);
  // A radial gradient from `inner` at the centre to `outer` at radius r.
  void radial(float cx, float cy, float r, Rgba inner, Rgba outer);
  // A vertical gradient over the box.
  void vgradient(Box b, Rgba top, Rgba bottom);
  void hgradient(Box b, Rgba left, Rgba right);
  // One of six marker shapes (circle, square, triangle, diamond, star, hexagon).
  void marker(int shape, float cx, float cy, float r, Rgba c);

 private:
  bool inClip(int x, int y) const;
  Image& img_;
  Box clip_;
  bool hasClip_ = false;
};

// Text through SDL2_ttf with one font object per pixel size.
class TextPainter {
 public:
  TextPainter() = default;
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  bool open(const std::string& fontPath, int faceIndex);
  const std::string& error() const { return error_; }
  TTF_Font* font(int px, int outline = 0);
  bool provides(uint32_t cp);

  // Renders `text` (UTF-8, "\n" breaks lines) as a white-on-transparent or
  // coloured image; outline > 0 adds a dark rim of that many pixels.
  Image render(const std::string& text, int px, Rgba colour, int outline = 0, Rgba outlineColour = Rgba(0, 0, 0, 255));
  // Draws text centred in `box`, shrinking from `px` until it fits (not
  // below 7 px; then it is clipped).
  void drawCentred(Canvas& canvas, const std::string& text, Box box, int px, Rgba colour, int outline = 0,
                   Rgba outlineColour = Rgba(0, 0, 0, 255));
  // The size text would take at `px`.
  std::pair<int, int> measure(const std::string& text, int px);
  // Called with every text drawCentred is given (tests watch what the
  // pictures carry).
  void setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

 private:
  std::string path_;
  int face_ = 0;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::string error_;
  std::function<void(const std::string&)> observer_;
};

// Composites `src` onto the canvas with its top-left at (x, y).
void drawImage(Canvas& canvas, const Image& src, int x, int y);

}  // namespace resgen
