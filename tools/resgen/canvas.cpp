/*
 * Paints shapes, gradients and text into an RGBA image in software. Curved and polygonal shapes
 * are reduced to an inside test, which fillShape samples to get a coverage for each pixel; blend
 * then composites it, after the clip check. Lines and stars only build corner points and go
 * through fillPolygon. Text is rendered by SDL2_ttf into an image of its own, copied out of the
 * SDL surface and composited through drawImage. TextPainter::open has to succeed before text is
 * rendered, because it stores the path from which font objects are opened on demand and cached.
 */
#include "tools/resgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace resgen {

namespace {
constexpr int kSamples = 4;
constexpr float kPi = 3.14159265358979f;

// Clamping comes before the half is added, so the largest value is 255.5, which truncates to 255
// and cannot overflow the byte.
uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f); }
}  // namespace

Rgba hsv(float h, float s, float v, uint8_t a) {
  // Hue is in turns and wraps both ways: 1.25 and -0.75 both become 0.25.
  h = h - std::floor(h);
  float r = 0, g = 0, b = 0;
  // The sector of the colour wheel, and below it the position within that sector. Hue 0.25 at full
  // s and v gives 1.5, so sector 1 with f = 0.5 and the colour (128, 255, 0). A tiny negative hue
  // can round up to exactly 1 and give 6, which the modulo turns back into sector 0.
  int i = static_cast<int>(h * 6.f);
  float f = h * 6.f - static_cast<float>(i);
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (i % 6) {
    case 0:
      r = v;
      g = t;
      b = p;
      break;
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = t;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = t;
      g = p;
      b = v;
      break;
    default:
      r = v;
      g = p;
      b = q;
      break;
  }
  return Rgba(clampByte(r * 255), clampByte(g * 255), clampByte(b * 255), a);
}

Rgba withAlpha(Rgba c, uint8_t a) { return Rgba(c.r, c.g, c.b, a); }

Rgba mix(Rgba a, Rgba b, float t) {
  // The bytes promote to int, so a falling channel works too: 200 to 100 at t = 0.25 gives 175.
  auto m = [t](uint8_t x, uint8_t y) { return clampByte(x + (y - x) * t); };
  return Rgba(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

Rgba darker(Rgba c, float f) { return Rgba(clampByte(c.r * f), clampByte(c.g * f), clampByte(c.b * f), c.a); }

Rgba lighter(Rgba c, float f) {
  return Rgba(clampByte(c.r + (255 - c.r) * f), clampByte(c.g + (255 - c.g) * f), clampByte(c.b + (255 - c.b) * f),
              c.a);
}

float hueOf(const std::string& name) {
  // FNV-1a relies on unsigned wrap-around, and the unsigned char keeps UTF-8 bytes above 127 from
  // being sign-extended. The result lies in [0, 1) in steps of 1/3600, ready for hsv. Changing a
  // constant here recolours the names.
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return static_cast<float>(h % 3600) / 3600.f;
}

bool Canvas::inClip(int x, int y) const {
  if (x < 0 || y < 0 || x >= img_.width || y >= img_.height) return false;
  // Right and bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14. The clip box can only
  // narrow the image, never reach past it.
  if (hasClip_ && (x < clip_.x || y < clip_.y || x >= clip_.x + clip_.w || y >= clip_.y + clip_.h)) return false;
  return true;
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
  if (!inClip(x, y) || coverage <= 0) return;
  float sa = c.a / 255.f * std::min(coverage, 1.f);
  if (sa <= 0) return;
  std::size_t i = (static_cast<std::size_t>(y) * img_.width + x) * 4;
  uint8_t* d = &img_.rgba[i];
  float da = d[3] / 255.f;
  // Straight alpha has to be divided back out by the combined alpha. Opaque white at coverage 0.5
  // over opaque black gives oa = 1 and channels of 128; over a fully transparent pixel da is 0, so
  // the source colour stays whole and only the alpha is halved.
  float oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto ch = [&](uint8_t s, uint8_t dst) { return clampByte((s * sa + dst * da * (1 - sa)) / oa); };
  d[0] = ch(c.r, d[0]);
  d[1] = ch(c.g, d[1]);
  d[2] = ch(c.b, d[2]);
  d[3] = clampByte(oa * 255);
}

void Canvas::clear(Box b, Rgba c) {
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x)
      if (inClip(x, y)) img_.setPixel(x, y, c);
}

void Canvas::fillShape(Box b, const std::function<bool(float, float)>& inside, Rgba c) {
  // Bounds are cut to the image first, so a large box costs no sampling outside it; the clip box
  // is left to blend.
  int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
  int x1 = std::min(b.x + b.w, img_.width), y1 = std::min(b.y + b.h, img_.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
      // Eight of the sixteen samples inside give a coverage of 0.5.
      if (hits) blend(x, y, c, static_cast<float>(hits) / (kSamples * kSamples));
    }
}

void Canvas::fillRect(Box b, Rgba c) {
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) blend(x, y, c);
}

void Canvas::fillRoundRect(Box b, float r, Rgba c) {
  // The cap keeps opposite corners from overlapping: a 40 x 10 box asked for radius 20 gets 5 and
  // becomes a pill.
  r = std::min({r, b.w / 2.f, b.h / 2.f});
  float x0 = static_cast<float>(b.x), y0 = static_cast<float>(b.y);
  float x1 = x0 + b.w, y1 = y0 + b.h;
  fillShape(
      b,
      [=](float x, float y) {
        // Distance past the box shrunk by r, zero between its sides, so only the corners have both
        // parts. In a 10 x 10 box at the origin with r = 3, (1, 5) gives 4 <= 9 and is inside,
        // while (0.5, 0.5) gives 12.5 and is outside.
        float dx = std::max({x0 + r - x, 0.f, x - (x1 - r)});
        float dy = std::max({y0 + r - y, 0.f, y - (y1 - r)});
        return dx * dx + dy * dy <= r * r;
      },
      c);
}

void Canvas::strokeRoundRect(Box b, float r, float w, Rgba c) {
  r = std::min({r, b.w / 2.f, b.h / 2.f});
  float x0 = static_cast<float>(b.x), y0 = static_cast<float>(b.y);
  float x1 = x0 + b.w, y1 = y0 + b.h;
  // The inner corner shares its centre with the outer one, which keeps the band even; once w
  // reaches r the inner corners are square.
  float ri = std::max(r - w, 0.f);
  fillShape(
      b,
      [=](float x, float y) {
        float dx = std::max({x0 + r - x, 0.f, x - (x1 - r)});
        float dy = std::max({y0 + r - y, 0.f, y - (y1 - r)});
        if (dx * dx + dy * dy > r * r) return false;
        float ix0 = x0 + w, iy0 = y0 + w, ix1 = x1 - w, iy1 = y1 - w;
        // When w is more than half the box the inner edges cross, so this holds for each point and
        // the shape is filled solid.
        if (x < ix0 || x > ix1 || y < iy0 || y > iy1) return true;
        float ex = std::max({ix0 + ri - x, 0.f, x - (ix1 - ri)});
        float ey = std::max({iy0 + ri - y, 0.f, y - (iy1 - ri)});
        return ex * ex + ey * ey > ri * ri;
      },
      c);
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  // The two extra pixels make up for flooring the left and top edges, which would otherwise cut
  // off the far side.
  Box b{static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
        static_cast<int>(std::ceil(2 * rx)) + 2, static_cast<int>(std::ceil(2 * ry)) + 2};
  fillShape(
      b,
      [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.f;
      },
      c);
}

void Canvas::ring(float cx, float cy, float r, float w, Rgba c) {
  Box b{static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)), static_cast<int>(2 * r) + 2,
        static_cast<int>(2 * r) + 2};
  float ri = std::max(r - w, 0.f);
  fillShape(
      b,
      [=](float x, float y) {
        float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 <= r * r && d2 >= ri * ri;
      },
      c);
}

void Canvas::fillPolygon(const std::vector<Pt>& pts, Rgba c) {
  if (pts.size() < 3) return;
  float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const auto& p : pts) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  Box b{static_cast<int>(std::floor(minx)), static_cast<int>(std::floor(miny)),
        static_cast<int>(std::ceil(maxx - minx)) + 2, static_cast<int>(std::ceil(maxy - miny)) + 2};
  fillShape(
      b,
      [&pts](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const Pt& a = pts[i];
          const Pt& bb = pts[j];
          // Even-odd rule: each edge crossed to the right of the point flips the result. Comparing
          // both ends with the same strict test counts a shared corner once and skips horizontal
          // edges, so the division never sees zero.
          if ((a.y > y) != (bb.y > y) && x < (bb.x - a.x) * (y - a.y) / (bb.y - a.y) + a.x) in = !in;
        }
        return in;
      },
      c);
}

void Canvas::line(Pt a, Pt b, float w, Rgba c) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  // Half the width along the unit normal: from (0, 0) to (10, 0) with w = 4 the corners lie at y =
  // 2 and y = -2. The ends are flat.
  float nx = -dy / len * w / 2, ny = dx / len * w / 2;
  fillPolygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
}

void Canvas::star(float cx, float cy, float outer, float inner, int points, float rotation, Rgba c) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2 == 0) ? outer : inner;
    // The quarter turn back puts the first tip at the top, since y grows downwards. Five points
    // make ten corners, 36 degrees apart.
    float a = rotation - kPi / 2 + i * kPi / points;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  fillPolygon(pts, c);
}

void Canvas::radial(float cx, float cy, float r, Rgba inner, Rgba outer) {
  int x0 = static_cast<int>(std::floor(cx - r)), y0 = static_cast<int>(std::floor(cy - r));
  int x1 = static_cast<int>(std::ceil(cx + r)), y1 = static_cast<int>(std::ceil(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy)) / r;
      if (d > 1) continue;
      blend(x, y, mix(inner, outer, d));
    }
}

void Canvas::vgradient(Box b, Rgba top, Rgba bottom) {
  for (int y = b.y; y < b.y + b.h; ++y) {
    // Dividing by h - 1 makes the last row exactly `bottom`: five rows get 0, 0.25, 0.5, 0.75 and
    // 1. A single row takes `top` and avoids 0 / 0.
    Rgba c = mix(top, bottom, b.h > 1 ? static_cast<float>(y - b.y) / (b.h - 1) : 0.f);
    for (int x = b.x; x < b.x + b.w; ++x) blend(x, y, c);
  }
}

void Canvas::hgradient(Box b, Rgba left, Rgba right) {
  for (int x = b.x; x < b.x + b.w; ++x) {
    Rgba c = mix(left, right, b.w > 1 ? static_cast<float>(x - b.x) / (b.w - 1) : 0.f);
    for (int y = b.y; y < b.y + b.h; ++y) blend(x, y, c);
  }
}

void Canvas::marker(int shape, float cx, float cy, float r, Rgba c) {
  // The second modulo brings negative shapes into range: -1 becomes 5, the hexagon.
  switch (((shape % 6) + 6) % 6) {
    case 0:
      fillCircle(cx, cy, r, c);
      break;
    case 1:
      fillRect({static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(2 * r), static_cast<int>(2 * r)},
               c);
      break;
    case 2:
      fillPolygon({{cx, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}}, c);
      break;
    case 3:
      fillPolygon({{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}}, c);
      break;
    case 4:
      star(cx, cy, r, r * 0.45f, 5, 0, c);
      break;
    default: {
      std::vector<Pt> pts;
      for (int i = 0; i < 6; ++i) pts.push_back({cx + r * std::cos(i * kPi / 3), cy + r * std::sin(i * kPi / 3)});
      fillPolygon(pts, c);
    }
  }
}

void drawImage(Canvas& canvas, const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) {
      Rgba p = src.pixel(sx, sy);
      if (p.a) canvas.blend(x + sx, y + sy, p);
    }
}

TextPainter::~TextPainter() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

bool TextPainter::open(const std::string& path, int face) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error_ = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  path_ = path;
  face_ = face;
  // Opening one size now reports a bad path early; provides() later reuses this same cached font.
  if (!font(16)) return false;
  return true;
}

TTF_Font* TextPainter::font(int px, int outline) {
  // The outline is a setting of the font object, so each size and outline pair has its own. The
  // painter owns the pointers it returns, and callers must not close them.
  auto key = std::make_pair(px, outline);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(path_.c_str(), px, face_);
  if (!f) {
    error_ = "cannot open font \"" + path_ + "\": " + TTF_GetError();
  } else {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    if (outline) TTF_SetFontOutline(f, outline);
  }
  // A failed open is stored as null too, so it is not tried again.
  fonts_[key] = f;
  return f;
}

bool TextPainter::provides(uint32_t cp) {
  TTF_Font* f = font(16);
  return f && TTF_GlyphIsProvided32(f, cp);
}

namespace {
// Takes ownership of the surface and frees it on each path; null gives an empty image.
Image fromSurface(SDL_Surface* s) {
  Image out;
  if (!s) return out;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!conv) return out;
  out = Image(conv->w, conv->h);
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    // Rows are copied one by one because the pitch may be wider than the pixels.
    const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + static_cast<std::size_t>(y) * conv->pitch;
    std::copy(row, row + conv->w * 4, out.rgba.begin() + static_cast<std::ptrdiff_t>(y) * conv->w * 4);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return out;
}
}  // namespace

Image TextPainter::render(const std::string& text, int px, Rgba colour, int outline, Rgba outlineColour) {
  if (text.empty()) return {};
  TTF_Font* f = font(px);
  if (!f) return {};
  SDL_Color fg{colour.r, colour.g, colour.b, colour.a};
  // A wrap width of 0 breaks lines only at newlines.
  Image fill = fromSurface(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), fg, 0));
  if (!outline || !fill.valid()) return fill;
  TTF_Font* fo = font(px, outline);
  if (!fo) return fill;
  SDL_Color oc{outlineColour.r, outlineColour.g, outlineColour.b, outlineColour.a};
  Image rim = fromSurface(TTF_RenderUTF8_Blended_Wrapped(fo, text.c_str(), oc, 0));
  if (!rim.valid()) return fill;
  Canvas c(rim);
  // The outlined glyphs extend by `outline` on each side, so this offset centres the fill within
  // the rim.
  drawImage(c, fill, outline, outline);
  return rim;
}

std::pair<int, int> TextPainter::measure(const std::string& text, int px) {
  Image img = render(text, px, Rgba(255, 255, 255, 255));
  return {img.width, img.height};
}

void TextPainter::drawCentred(Canvas& canvas, const std::string& text, Box box, int px, Rgba colour, int outline,
                              Rgba outlineColour) {
  // Reported before the size check, so the observer also sees text whose box has no room.
  if (observer_ && !text.empty()) observer_(text);
  if (text.empty() || box.w <= 0 || box.h <= 0) return;
  Image img;
  // From 20 the sizes run 20, 18, 16, 14, 12, then down by one to 7. If none fits, the 7 px image
  // is used and clipped.
  for (int size = px; size >= 7; size = size > 12 ? size * 9 / 10 : size - 1) {
    int o = outline && size >= 12 ? outline : (outline ? 1 : 0);
    img = render(text, size, colour, o, outlineColour);
    // The height may run over by a quarter of the size: at 16 px, an image 24 high passes in a box
    // of 20.
    if (img.width <= box.w && img.height <= box.h + size / 4) break;
  }
  if (!img.valid()) return;
  int x = box.x + (box.w - img.width) / 2;
  int y = box.y + (box.h - img.height) / 2;
  canvas.setClip(box);
  drawImage(canvas, img, x, y);
  // This drops the clip altogether, so a caller that had set its own must set it again.
  canvas.resetClip();
}

}  // namespace resgen
