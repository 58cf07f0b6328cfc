// The painter's table of styles, the per-cell context and the cartoon
// helpers every subject shares. The pictures themselves live in
// paint_tiles.cpp, paint_characters.cpp, paint_items.cpp, paint_panels.cpp
// and paint_effects.cpp.
#include "tools/resgen/painter.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "tools/resgen/painter_parts.h"

namespace resgen {

namespace paint {

// count is the number of cells only for the three sheet kinds and 1 for the rest; that switches
// off the "#" suffix in label and the marker. The drawing goes to the caller's cell, which must
// outlive this object. W and H repeat the size as floats so painters can scale without integer
// division.
Ctx::Ctx(const Entry& entry, int i, Image& cell, TextPainter& t, bool withCaptions)
    : e(entry),
      index(i),
      count(entry.kind == Kind::Tileset || entry.kind == Kind::Grid || entry.kind == Kind::Frame ? entry.cellCount()
                                                                                                 : 1),
      img(cell),
      c(cell),
      text(t),
      captions(withCaptions),
      w(cell.width),
      h(cell.height),
      W(static_cast<float>(cell.width)),
      H(static_cast<float>(cell.height)) {
  auto caps = entry.captions();
  // An entry may list fewer captions than it has cells; the remaining cells keep an empty caption,
  // which the caption helpers treat as nothing to write.
  if (index < static_cast<int>(caps.size())) caption = caps[static_cast<std::size_t>(index)];
  // Steps of the golden ratio keep the hues of neighbouring cells far apart. The sum may pass 1:
  // index 2 alone adds about 1.24.
  hue = hueOf(shortName()) + index * 0.618034f;
  base = hsv(hue, 0.55f, 0.9f);
}

// Folders and a lower-case ".png" ending are dropped, so "ui/tip.png" becomes "tip". Colours and
// random seeds are derived from this name, so renaming a file can repaint it, while moving it to
// another folder does not.
std::string Ctx::shortName() const {
  std::string n = e.kind == Kind::Frame ? e.frameName() : e.path;
  auto slash = n.rfind('/');
  if (slash != std::string::npos) n = n.substr(slash + 1);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) n.resize(n.size() - 4);
  return n;
}

std::string Ctx::label() const { return count > 1 ? shortName() + "#" + std::to_string(index) : shortName(); }

// Walks back over the digits at the end: "stripe12" gives 12 and "stripe" gives 0. The cast is
// needed because isdigit is undefined for negative char values, which UTF-8 bytes can be.
int Ctx::nameNumber() const {
  std::string n = shortName();
  std::size_t i = n.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(n[i - 1]))) --i;
  return i < n.size() ? std::atoi(n.c_str() + i) : 0;
}

// Draws whether or not captions are switched on, for words that belong to the picture. A px of 0
// asks for a fit: 60% of the box height or 80% of its width, whichever is less, but at least 8. A
// box of 100 by 40 gets 24.
void Ctx::gameCaption(Box box, Rgba colour, int px) {
  if (caption.empty() || caption == "-") return;
  if (px == 0) px = std::max(8, std::min(box.h * 6 / 10, box.w * 8 / 10));
  text.drawCentred(c, caption, box, px, colour, 2, Rgba(20, 20, 30, 255));
}

// The single switch for debug words: debugLabel and debugCaption end here, so painters can call
// them without testing captions.
void Ctx::debugText(const std::string& s, Box box, int px, Rgba colour, int outline, Rgba outlineColour) {
  if (captions) text.drawCentred(c, s, box, px, colour, outline, outlineColour);
}

void Ctx::debugLabel(Rgba colour) {
  // Cells too small for readable text get no label. Otherwise the line is placed to end 2 pixels
  // above the bottom edge.
  if (h < 28 || w < 40) return;
  int px = std::clamp(minSide() / 9, 9, 14);
  debugText(label(), {2, h - px - 6, w - 4, px + 4}, px, colour, 1, Rgba(0, 0, 0, 200));
}

// Sizes the text exactly as gameCaption does, but goes through debugText and so disappears when
// captions are off.
void Ctx::debugCaption(Box box, Rgba colour, int px) {
  if (caption.empty() || caption == "-") return;
  if (px == 0) px = std::max(8, std::min(box.h * 6 / 10, box.w * 8 / 10));
  debugText(caption, box, px, colour, 2, Rgba(20, 20, 30, 255));
}

void Ctx::debugMarker() {
  // A single picture needs no marker, and under 30 pixels it would hide too much of the cell. The
  // two calls below differ in radius by 1.5, which leaves a dark rim around the light shape.
  if (!captions || count <= 1 || minSide() < 30) return;
  float r = std::max(4.f, minSide() / 12.f);
  c.marker(index, r + 4, r + 4, r, darker(base, 0.4f));
  c.marker(index, r + 4, r + 4, r - 1.5f, lighter(base, 0.3f));
}

void Ctx::unused() {
  if (!captions) return;
  c.fillRect(all(), Rgba(128, 128, 128, 60));
  c.line({2, 2}, {w - 2.f, h - 2.f}, 2, Rgba(90, 90, 90, 160));
  c.line({w - 2.f, 2}, {2, h - 2.f}, 2, Rgba(90, 90, 90, 160));
}

// The hue is cut into 3600 steps and reduced to n, so a name gives the same choice each time. A
// hue of 0.5 makes 1800, which is 0 for n = 4 and 54 for n = 97. n must be positive.
int pick(const std::string& name, int n) { return static_cast<int>(hueOf(name) * 3600.f) % n; }

// The layers build up from a dark silhouette through the fill and a shaded belly to a highlight at
// the upper left. rim should stay below both radii, since the fill's radii are what is left after
// subtracting it.
void blob(Canvas& c, float cx, float cy, float rx, float ry, Rgba fill, float rim) {
  c.fillEllipse(cx, cy, rx, ry, darker(fill, 0.45f));
  c.fillEllipse(cx, cy, rx - rim, ry - rim, fill);
  c.fillEllipse(cx, cy + ry * 0.3f, rx * 0.8f, ry * 0.55f, withAlpha(darker(fill, 0.8f), 90));
  c.fillEllipse(cx - rx * 0.35f, cy - ry * 0.45f, rx * 0.28f, ry * 0.18f, Rgba(255, 255, 255, 110));
}

void rotatedEllipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, Rgba col) {
  if (rx <= 0 || ry <= 0) return;
  float r = std::max(rx, ry);
  // The box uses the larger radius both ways, so it holds the ellipse at any angle; the extra
  // pixels make up for rounding down. A box fitted to rx and ry would cut off a turned shape.
  Box b{static_cast<int>(std::floor(cx - r)) - 1, static_cast<int>(std::floor(cy - r)) - 1, static_cast<int>(2 * r) + 4,
        static_cast<int>(2 * r) + 4};
  float ca = std::cos(angle), sa = std::sin(angle);
  c.fillShape(
      b,
      [=](float x, float y) {
        float dx = x - cx, dy = y - cy;
        // The point is turned into the ellipse's own axes and divided by the radii, which reduces
        // the test to a unit circle. The early return above protects this division from zero.
        float u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
        return u * u + v * v <= 1.f;
      },
      col);
}

void roundGradient(Canvas& c, Box area, Box shape, float r, Rgba from, Rgba to, bool across) {
  // The gradient runs over area while shape only clips it, so a half-height shine can follow a
  // full button's corners. The radius is held to half the shorter side, or opposite corners would
  // overlap.
  r = std::min({r, shape.w / 2.f, shape.h / 2.f});
  float x0 = static_cast<float>(shape.x), y0 = static_cast<float>(shape.y);
  float x1 = x0 + shape.w, y1 = y0 + shape.h;
  auto inside = [=](float x, float y) {
    if (x < x0 || y < y0 || x > x1 || y > y1) return false;
    // dx and dy measure how far a point lies inside a corner's zone and are 0 between the corners.
    // In a shape from 0 to 100 with r = 10, the point (4, 2) gives 6 and 8, and 36 + 64 = 100 is
    // just inside.
    float dx = std::max({x0 + r - x, 0.f, x - (x1 - r)});
    float dy = std::max({y0 + r - y, 0.f, y - (y1 - r)});
    return dx * dx + dy * dy <= r * r;
  };
  int n = across ? area.w : area.h;
  for (int i = 0; i < n; ++i) {
    // A single line takes the from colour, avoiding a division by zero; with more lines the last
    // one reaches to exactly.
    Rgba col = mix(from, to, n > 1 ? static_cast<float>(i) / (n - 1) : 0.f);
    Box line = across ? Box{area.x + i, area.y, 1, area.h} : Box{area.x, area.y + i, area.w, 1};
    c.fillShape(line, inside, col);
  }
}

void capsule(Canvas& c, Pt a, Pt b, float width, Rgba col) {
  float r = width / 2;
  float x0 = std::min(a.x, b.x) - r, y0 = std::min(a.y, b.y) - r;
  float x1 = std::max(a.x, b.x) + r, y1 = std::max(a.y, b.y) + r;
  Box box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(x1 - x0) + 3,
          static_cast<int>(y1 - y0) + 3};
  float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  c.fillShape(
      box,
      [=](float x, float y) {
        // t is the nearest place on the segment, held to 0..1 so that the ends come out round. If
        // both points coincide, len2 is 0 and the shape becomes a circle around a.
        float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.f, 1.f) : 0.f;
        float px = a.x + dx * t - x, py = a.y + dy * t - y;
        return px * px + py * py <= r * r;
      },
      col);
}

void eyes(Canvas& c, float cx, float cy, float gap, float r, float lookX, float lookY, bool shut) {
  // gap is the distance from the middle to each eye, not between the two. Shut eyes are drawn as
  // crosses and skip the rest.
  for (float s : {-1.f, 1.f}) {
    float ex = cx + s * gap;
    if (shut) {
      float k = r * 0.8f, lw = std::max(1.5f, r * 0.35f);
      capsule(c, {ex - k, cy - k}, {ex + k, cy + k}, lw, kInk);
      capsule(c, {ex - k, cy + k}, {ex + k, cy - k}, lw, kInk);
      continue;
    }
    c.fillCircle(ex, cy, r + std::max(1.f, r * 0.18f), kInk);
    c.fillCircle(ex, cy, r, kWhite);
    // The pupil shifts by up to 0.4r and has a radius of 0.55r, so it stays within the white as
    // long as the look direction is no longer than 1.
    c.fillCircle(ex + lookX * r * 0.4f, cy + lookY * r * 0.4f, r * 0.55f, kInk);
    c.fillCircle(ex + lookX * r * 0.4f - r * 0.2f, cy + lookY * r * 0.4f - r * 0.22f, r * 0.2f, kWhite);
  }
}

void smile(Canvas& c, float cx, float cy, float r, float width, bool open) {
  if (open) {
    c.fillEllipse(cx, cy + r * 0.3f, r, r * 0.7f, Rgba(90, 20, 30, 255));
    c.fillEllipse(cx, cy + r * 0.65f, r * 0.55f, r * 0.3f, Rgba(240, 110, 120, 255));
    return;
  }
  // The mouth is a crescent: the outer arc runs from 27 to 153 degrees, which bends downward
  // because y grows down, and the inner arc comes back in reverse. Without the reversal the
  // polygon would cross itself. The inner arc is also raised, making the middle about 1.1 widths
  // thick.
  std::vector<Pt> outer, inner;
  for (int i = 0; i <= 12; ++i) {
    float a = kPi * 0.15f + kPi * 0.7f * i / 12.f;
    outer.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8f});
  }
  for (int i = 12; i >= 0; --i) {
    float a = kPi * 0.15f + kPi * 0.7f * i / 12.f;
    inner.push_back({cx + std::cos(a) * (r - width), cy + std::sin(a) * (r - width) * 0.8f - width * 0.3f});
  }
  outer.insert(outer.end(), inner.begin(), inner.end());
  c.fillPolygon(outer, kInk);
}

void shadow(Canvas& c, float cx, float cy, float rx, float ry) { c.fillEllipse(cx, cy, rx, ry, Rgba(0, 0, 0, 60)); }

void padlock(Canvas& c, float cx, float cy, float s, Rgba metal, bool open) {
  float bw = s * 0.8f, bh = s * 0.55f, top = cy - s * 0.05f;
  float lift = open ? s * 0.18f : 0.f;
  float shx = open ? -s * 0.12f : 0.f;
  // The shackle is a full ring centred on the top of the body, which is painted later and hides
  // its lower half. When open, the ring is lifted by 0.18s and moved left by 0.12s before that.
  c.ring(cx + shx, top - lift, s * 0.27f, s * 0.1f, darker(Rgba(180, 180, 190, 255), 0.5f));
  c.ring(cx + shx, top - lift, s * 0.25f, s * 0.06f, Rgba(200, 200, 210, 255));
  Box body{static_cast<int>(cx - bw / 2), static_cast<int>(top), static_cast<int>(bw), static_cast<int>(bh)};
  c.fillRoundRect(body, s * 0.1f, darker(metal, 0.5f));
  c.fillRoundRect(body.inset(std::max(1, static_cast<int>(s * 0.05f))), s * 0.08f, metal);
  c.fillRect({body.x + body.w / 6, body.y + body.h / 6, body.w * 2 / 3, std::max(1, body.h / 8)},
             withAlpha(lighter(metal, 0.6f), 200));
  c.fillCircle(cx, top + bh * 0.48f, s * 0.07f, kInk);
  c.fillPolygon({{cx - s * 0.03f, top + bh * 0.5f},
                 {cx + s * 0.03f, top + bh * 0.5f},
                 {cx + s * 0.045f, top + bh * 0.8f},
                 {cx - s * 0.045f, top + bh * 0.8f}},
                kInk);
}

// Finds the word anywhere in the text, so captions and file names both work. If several occur, the
// order of this list decides and not their place in the text; with none the answer is spring.
std::string seasonOf(const std::string& text) {
  for (const char* s : {"spring", "summer", "autumn", "winter"})
    if (text.find(s) != std::string::npos) return s;
  return "spring";
}

namespace {

using Painter = void (*)(Ctx&);
// ownWords is kept by hand and has to agree with the painter: the styles set to true draw their
// caption even when debug captions are off.
struct Style {
  Painter painter;
  bool ownWords;  // the captions are the picture's own words
};

const std::map<std::string, Style>& styles() {
  static const std::map<std::string, Style> table = {
      {"panel", {panel, false}},
      {"darkpanel", {darkPanel, false}},
      {"wordpanel", {wordPanel, true}},
      {"button", {button, true}},
      {"tab", {tab, true}},
      {"digits", {digits, true}},
      {"monster", {monster, false}},
      {"boss", {boss, false}},
      {"weaponswing", {weaponSwing, false}},
      {"weaponicon", {weaponIcon, false}},
      {"propicon", {propIcon, false}},
      {"countdown", {countdown, true}},
      {"flame", {flame, false}},
      {"fire", {fireRow, false}},
      {"lock", {lock, false}},
      {"bloodbar", {bloodBar, false}},
      {"glowanim", {glowAnim, false}},
      {"bolt", {bolt, false}},
      {"stars", {circlingStars, false}},
      {"burst", {burst, false}},
      {"drop", {drop, false}},
      {"plot", {plot, false}},
      {"veg", {vegetable, false}},
      {"figure", {figure, false}},
      {"badge", {badge, false}},
      {"card", {card, false}},
      {"weaponsign", {weaponSign, true}},
      {"coins", {coins, false}},
      {"pulse", {pulse, false}},
      {"spikes", {spikes, false}},
      {"fence", {fence, false}},
      {"bomb", {bomb, false}},
      {"portal", {portal, false}},
      {"glyph", {glyphPanel, true}},
      {"banner", {banner, true}},
      {"streak", {streak, false}},
      {"topplate", {topPlate, false}},
      {"stripe", {stripe, false}},
      {"glass", {glass, false}},
      {"coin", {coin, false}},
      {"tiletint", {tileTint, false}},
      {"cross", {cross, false}},
      {"ice", {iceBlock, false}},
      {"hail", {hailStone, false}},
      {"fireball", {fireball, false}},
      {"arrow", {arrow, false}},
      {"rays", {rays, false}},
      {"glow", {glow, false}},
      {"ring", {spotRing, false}},
      {"hand", {hand, false}},
      {"star", {star, false}},
      {"starslot", {starSlot, false}},
      {"gauge", {gauge, false}},
      {"ground", {ground, false}},
      {"season", {season, false}},
      {"mask", {mask, false}},
      {"frame", {frameOutline, false}},
      {"bubble", {bubble, false}},
      {"guidebubble", {guideBubble, false}},
      {"page", {page, false}},
      {"groundtiles", {groundTiles, false}},
      {"obstacles", {obstacles, false}},
      {"meta", {metaTiles, false}},
      {"anim", {anim, false}},
  };
  return table;
}

}  // namespace

}  // namespace paint

// paintCell does not report an unknown style but paints a panel, so this is the way to tell a
// misspelt style from a real one.
bool knownStyle(const std::string& style) { return paint::styles().count(style) != 0; }

bool styleShowsCaptions(const std::string& style) {
  auto it = paint::styles().find(style);
  return it != paint::styles().end() && it->second.ownWords;
}

void paintCell(const Entry& entry, int index, Image& cell, TextPainter& text, const PaintOptions& options) {
  // A fresh context for each cell lets a painter change it freely, as button does when it strips
  // the star from its caption.
  paint::Ctx x(entry, index, cell, text, options.captions);
  auto it = paint::styles().find(entry.style);
  (it == paint::styles().end() ? paint::panel : it->second.painter)(x);
}

Image paintPicture(const Entry& entry, TextPainter& text, const PaintOptions& options) {
  Image out(entry.width, entry.height);
  int cw = entry.cellWidth(), ch = entry.cellHeight();
  for (int k = 0; k < entry.cellCount(); ++k) {
    // Each cell is painted in an image of its own, so strokes that run over the edge cannot reach
    // a neighbour.
    Image cell(cw, ch);
    paintCell(entry, k, cell, text, options);
    // Cells fill the sheet row by row: with 4 columns, cell 5 goes to column 1 of row 1. cols must
    // not be 0.
    out.blit(cell, (k % entry.cols) * cw, (k / entry.cols) * ch);
  }
  return out;
}

}  // namespace resgen
