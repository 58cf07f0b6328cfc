#include "tools/resgen/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace resgen {

namespace {

constexpr float kPi = 3.14159265358979f;
const Rgba kWhite(255, 255, 255, 255);
const Rgba kBlack(0, 0, 0, 255);
const Rgba kInk(30, 30, 40, 255);

struct Ctx {
  const Entry& e;
  int index;
  int count;
  Image& img;
  Canvas c;
  TextPainter& text;
  std::string caption;
  float hue;
  Rgba base;
  int w, h;

  Ctx(const Entry& entry, int i, Image& cell, TextPainter& t)
      : e(entry), index(i), count(entry.kind == Kind::Tileset || entry.kind == Kind::Grid || entry.kind == Kind::Frame
                                      ? entry.cellCount() : 1),
        img(cell), c(cell), text(t), w(cell.width), h(cell.height) {
    auto caps = entry.captions();
    if (index < static_cast<int>(caps.size())) caption = caps[static_cast<std::size_t>(index)];
    hue = hueOf(shortName()) + index * 0.618034f;
    base = hsv(hue, 0.55f, 0.9f);
  }
  Box all() const { return {0, 0, w, h}; }
  std::string shortName() const {
    std::string n = e.kind == Kind::Frame ? e.frameName() : e.path;
    auto slash = n.rfind('/');
    if (slash != std::string::npos) n = n.substr(slash + 1);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) n.resize(n.size() - 4);
    return n;
  }
  // "name#k" for sheets, the name alone for whole pictures.
  std::string label() const { return count > 1 ? shortName() + "#" + std::to_string(index) : shortName(); }
  // The frame number a single-frame animation carries in its name.
  int nameNumber() const {
    std::string n = shortName();
    std::size_t i = n.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(n[i - 1]))) --i;
    return i < n.size() ? std::atoi(n.c_str() + i) : 0;
  }
  int minSide() const { return std::min(w, h); }
  // Small label along the bottom edge (skipped on tiny cells).
  void smallLabel(Rgba colour = kWhite) {
    if (h < 28 || w < 40) return;
    int px = std::clamp(minSide() / 9, 9, 14);
    text.drawCentred(c, label(), {2, h - px - 6, w - 4, px + 4}, px, colour, 1, Rgba(0, 0, 0, 200));
  }
  // The caption, big, in the middle of `box`.
  void bigCaption(Box box, Rgba colour = kWhite, int px = 0) {
    if (caption.empty() || caption == "-") return;
    if (px == 0) px = std::max(8, std::min(box.h * 6 / 10, box.w * 8 / 10));
    text.drawCentred(c, caption, box, px, colour, 2, Rgba(20, 20, 30, 255));
  }
  // A distinct corner mark per cell: shape by index, colour by hue.
  void cellMarker() {
    if (count <= 1 || minSide() < 30) return;
    float r = std::max(4.f, minSide() / 12.f);
    c.marker(index, r + 4, r + 4, r, darker(base, 0.4f));
    c.marker(index, r + 4, r + 4, r - 1.5f, lighter(base, 0.3f));
  }
  void unused() {
    c.fillRect(all(), Rgba(128, 128, 128, 60));
    c.line({2, 2}, {w - 2.f, h - 2.f}, 2, Rgba(90, 90, 90, 160));
    c.line({w - 2.f, 2}, {2, h - 2.f}, 2, Rgba(90, 90, 90, 160));
  }
};

Rgba seasonColour(const std::string& s) {
  if (s == "spring") return Rgba(148, 185, 15, 255);
  if (s == "summer") return Rgba(113, 168, 11, 255);
  if (s == "autumn") return Rgba(229, 167, 0, 255);
  if (s == "winter") return Rgba(204, 226, 241, 255);
  return Rgba(150, 150, 150, 255);
}

std::string seasonName(const std::string& s) {
  if (s == "spring") return "春 spring";
  if (s == "summer") return "夏 summer";
  if (s == "autumn") return "秋 autumn";
  if (s == "winter") return "冬 winter";
  return s;
}

void panel(Ctx& x) {
  Box b = x.all();
  float r = std::min(x.minSide() / 6.f, 16.f);
  x.c.fillRoundRect(b, r, darker(x.base, 0.5f));
  x.c.fillRoundRect(b.inset(2), r - 1, x.base);
  x.c.vgradient({b.x + 3, b.y + 3, b.w - 6, std::max(1, b.h / 3)}, Rgba(255, 255, 255, 70), Rgba(255, 255, 255, 0));
  x.cellMarker();
  if (!x.caption.empty()) {
    x.bigCaption({4, 4, x.w - 8, x.h * 2 / 3});
    x.smallLabel();
  } else {
    int px = std::clamp(x.minSide() / 5, 8, 24);
    x.text.drawCentred(x.c, x.label(), b.inset(3), px, kWhite, 1, Rgba(0, 0, 0, 200));
  }
}

void button(Ctx& x) {
  if (x.caption == "-") {
    x.unused();
    return;
  }
  bool pressed = !x.caption.empty() && x.caption.back() == '*';
  if (pressed) x.caption.pop_back();
  Box b = x.all().inset(1);
  float r = std::min(x.minSide() / 3.f, 14.f);
  Rgba fill = pressed ? darker(x.base, 0.75f) : x.base;
  x.c.fillRoundRect(b, r, darker(fill, 0.45f));
  x.c.fillRoundRect(b.inset(2), r - 1, fill);
  x.c.vgradient({b.x + 3, b.y + 3, b.w - 6, std::max(1, b.h / 2 - 3)}, Rgba(255, 255, 255, 90), Rgba(255, 255, 255, 10));
  x.cellMarker();
  bool roomForLabel = x.h >= 44 && x.w >= 60;
  x.bigCaption({4, 2, x.w - 8, roomForLabel ? x.h - 18 : x.h - 4});
  if (roomForLabel) x.smallLabel();
}

void digits(Ctx& x) {
  // Transparent cell with the digit in the font, filling the height.
  Rgba colour = hsv(hueOf(x.shortName()), 0.35f, 1.f);
  if (x.caption.empty() || x.caption == " ") return;
  x.text.drawCentred(x.c, x.caption, x.all(), x.h, colour, std::max(1, x.h / 14), Rgba(40, 20, 0, 255));
}

// A monster or boss silhouette; frame 0/1 walk (legs and body swap), 2 hit.
void creature(Ctx& x, bool boss) {
  int col = x.index % x.e.cols, row = x.index / x.e.cols;
  int half = x.e.cols / 2;
  int kind = row + (col >= half ? x.e.rows : 0);
  int frame = col % half;
  Rgba body = hsv(kind * 0.137f + (boss ? 0.5f : 0.f), boss ? 0.8f : 0.7f, boss ? 0.75f : 0.85f);
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  // Bosses leave room for their crown under the label.
  float top = boss ? H * 0.16f : 0.f;
  H -= top;
  float bob = frame == 1 ? -H * 0.04f : 0.f;
  float tilt = frame == 2 ? 0.25f : 0.f;
  float cx = W * 0.5f + (frame == 2 ? W * 0.06f : 0.f), cy = top + H * 0.58f + bob;
  // Legs.
  float legX = W * 0.14f, legW = W * 0.09f;
  float stepA = frame == 0 ? -W * 0.06f : W * 0.06f;
  if (frame != 2) {
    x.c.line({cx - legX, cy + H * 0.15f}, {cx - legX + stepA, top + H * 0.93f}, legW, darker(body, 0.6f));
    x.c.line({cx + legX, cy + H * 0.15f}, {cx + legX - stepA, top + H * 0.93f}, legW, darker(body, 0.6f));
  } else {
    x.c.line({cx - legX, cy + H * 0.15f}, {cx - legX - W * 0.1f, top + H * 0.88f}, legW, darker(body, 0.6f));
    x.c.line({cx + legX, cy + H * 0.15f}, {cx + legX + W * 0.12f, top + H * 0.86f}, legW, darker(body, 0.6f));
  }
  // Body and head.
  x.c.fillEllipse(cx, cy, W * 0.27f, H * 0.24f, darker(body, 0.5f));
  x.c.fillEllipse(cx, cy, W * 0.25f, H * 0.22f, body);
  float hx = cx + std::sin(tilt) * H * 0.3f, hy = cy - H * 0.27f;
  x.c.fillCircle(hx, hy, W * 0.19f, darker(body, 0.5f));
  x.c.fillCircle(hx, hy, W * 0.17f, lighter(body, 0.15f));
  // Arms swing with the walk.
  float armY = cy - H * 0.05f;
  float swing = frame == 0 ? H * 0.08f : frame == 1 ? -H * 0.08f : -H * 0.2f;
  x.c.line({cx - W * 0.22f, armY}, {cx - W * 0.4f, armY + swing}, W * 0.07f, darker(body, 0.7f));
  x.c.line({cx + W * 0.22f, armY}, {cx + W * 0.4f, armY - swing}, W * 0.07f, darker(body, 0.7f));
  // Eyes: open on walk frames, crosses on the hit frame.
  float ex = W * 0.07f, er = W * 0.045f;
  if (frame == 2) {
    for (float s : {-1.f, 1.f}) {
      x.c.line({hx + s * ex - er, hy - er}, {hx + s * ex + er, hy + er}, 2, kInk);
      x.c.line({hx + s * ex - er, hy + er}, {hx + s * ex + er, hy - er}, 2, kInk);
    }
    x.c.ring(cx, cy - H * 0.05f, W * 0.45f, 2.5f, Rgba(255, 255, 255, 220));
  } else {
    for (float s : {-1.f, 1.f}) {
      x.c.fillCircle(hx + s * ex, hy, er, kWhite);
      x.c.fillCircle(hx + s * ex + (frame ? er * 0.4f : -er * 0.4f), hy, er * 0.5f, kInk);
    }
  }
  if (boss) {
    // A crown marks the bosses.
    float crown = hy - W * 0.17f;
    x.c.fillPolygon({{hx - W * 0.14f, crown + 2}, {hx - W * 0.14f, crown - H * 0.1f}, {hx - W * 0.07f, crown - H * 0.04f},
                     {hx, crown - H * 0.12f}, {hx + W * 0.07f, crown - H * 0.04f}, {hx + W * 0.14f, crown - H * 0.1f},
                     {hx + W * 0.14f, crown + 2}},
                    Rgba(255, 210, 40, 255));
  }
  std::string tag = std::string(boss ? "B" : "M") + std::to_string(kind) + (frame == 2 ? " hit" : " w" + std::to_string(frame));
  int px = std::max(9, x.h / 7);
  x.text.drawCentred(x.c, tag, {0, 0, x.w, px + 3}, px, kWhite, 1, kInk);
}

// A weapon drawn as a club; `angle` in radians, pivot at (px, py).
void club(Ctx& x, float px, float py, float len, float angle, float thick, Rgba colour) {
  Pt tip{px + std::cos(angle) * len, py - std::sin(angle) * len};
  x.c.line({px, py}, tip, thick * 0.55f, darker(colour, 0.5f));
  Pt mid{px + std::cos(angle) * len * 0.45f, py - std::sin(angle) * len * 0.45f};
  x.c.line(mid, tip, thick, colour);
  x.c.fillCircle(tip.x, tip.y, thick * 0.55f, lighter(colour, 0.3f));
}

void weaponSwing(Ctx& x) {
  int frame = x.index % x.e.cols, row = x.index / x.e.cols;
  auto caps = x.e.captions();
  std::string name = row < static_cast<int>(caps.size()) ? caps[static_cast<std::size_t>(row)] : "";
  if (name.empty()) {
    x.unused();
    return;
  }
  Rgba colour = hsv(hueOf(name), 0.7f, 0.9f);
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float angle = (150.f - 40.f * frame) * kPi / 180.f;
  // Swing trail.
  for (int k = 0; k < frame; ++k)
    club(x, W * 0.47f, H * 0.78f, W * 0.45f, (150.f - 40.f * k) * kPi / 180.f, W * 0.08f, withAlpha(colour, 50));
  club(x, W * 0.47f, H * 0.78f, W * 0.45f, angle, W * 0.1f, colour);
  x.text.drawCentred(x.c, name + " " + std::to_string(frame), {0, static_cast<int>(H * 0.82f), x.w, x.h / 6},
                     x.h / 9, kWhite, 2, kInk);
}

void weaponIcon(Ctx& x) {
  if (x.caption.empty() || x.caption == "-") {
    x.unused();
    return;
  }
  Rgba colour = hsv(hueOf(x.caption), 0.7f, 0.9f);
  Box b = x.all().inset(3);
  x.c.fillRoundRect(b, x.minSide() / 8.f, withAlpha(lighter(colour, 0.6f), 200));
  x.c.strokeRoundRect(b, x.minSide() / 8.f, 3, darker(colour, 0.5f));
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  club(x, W * 0.28f, H * 0.72f, W * 0.55f, 45.f * kPi / 180.f, W * 0.1f, colour);
  x.cellMarker();
  x.text.drawCentred(x.c, x.caption, {4, static_cast<int>(H * 0.72f), x.w - 8, x.h / 4}, x.h / 6, kWhite, 2, kInk);
}

void propIcon(Ctx& x) {
  if (x.caption == "-") {
    x.unused();
    return;
  }
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  Rgba colour = hsv(hueOf(x.caption), 0.75f, 0.9f);
  x.c.fillCircle(W / 2, H * 0.45f, W * 0.4f, darker(colour, 0.5f));
  x.c.fillCircle(W / 2, H * 0.45f, W * 0.37f, colour);
  x.c.marker(static_cast<int>(hueOf(x.caption) * 60), W / 2, H * 0.42f, W * 0.18f, lighter(colour, 0.6f));
  x.cellMarker();
  x.text.drawCentred(x.c, x.caption, {2, static_cast<int>(H * 0.7f), x.w - 4, static_cast<int>(H * 0.28f)},
                     static_cast<int>(H * 0.2f), kWhite, 2, kInk);
}

void countdown(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillCircle(W / 2, H / 2, W * 0.45f, withAlpha(darker(x.base, 0.5f), 220));
  x.c.fillCircle(W / 2, H / 2, W * 0.42f, withAlpha(x.base, 220));
  x.bigCaption(x.all().inset(static_cast<int>(W * 0.15f)), kWhite);
  x.smallLabel();
}

void flame(Ctx& x) {
  // A teardrop flame whose height and lean change per frame.
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float grow = 0.7f + 0.3f * std::sin(frame * 1.3f);
  float lean = std::sin(frame * 2.1f) * W * 0.12f;
  auto drop = [&](float s, Rgba col) {
    float cx = W / 2, by = H * 0.95f, r = std::min(W, H) * 0.3f * s;
    std::vector<Pt> pts;
    for (int i = 0; i <= 24; ++i) {
      float a = kPi + kPi * i / 24.f;  // lower half circle
      pts.push_back({cx - std::cos(a) * r, by - r - std::sin(a) * r});
    }
    pts.push_back({cx + lean, by - r - H * 0.8f * grow * s});
    x.c.fillPolygon(pts, col);
  };
  drop(1.f, Rgba(230, 60, 20, 230));
  drop(0.7f, Rgba(255, 150, 20, 240));
  drop(0.4f, Rgba(255, 240, 120, 255));
  if (x.w >= 30) {
    int px = std::max(8, std::min(x.h / 4, x.w / 3));
    x.text.drawCentred(x.c, std::to_string(frame), {0, 0, x.w, px + 2}, px, kWhite, 1, kInk);
  }
}

void fireRow(Ctx& x) {
  // Wide full-rage fire: a row of flame tongues shifted per frame.
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  int tongues = std::max(4, x.w / 30);
  for (int t = 0; t < tongues; ++t) {
    float cx = (t + 0.5f) * W / tongues;
    float hgt = H * (0.5f + 0.45f * std::abs(std::sin(t * 1.7f + x.index * 1.1f)));
    float r = W / tongues * 0.5f;
    x.c.fillPolygon({{cx - r, H}, {cx + r, H}, {cx + std::sin(t + x.index * 1.0f) * r * 0.6f, H - hgt}},
                    mix(Rgba(255, 70, 0, 220), Rgba(255, 220, 60, 220), static_cast<float>(t % 3) / 2.f));
  }
  x.text.drawCentred(x.c, x.label(), {0, 0, x.w, x.h}, x.h / 2, kWhite, 1, kInk);
}

void lock(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float shake = x.index == 1 ? W * 0.08f : 0.f;
  float cx = W / 2 + shake, bodyTop = H * 0.45f;
  Rgba metal(200, 170, 60, 255);
  if (x.index == 2) {
    // Broken: the shackle lifted and tilted, a crack through the body.
    x.c.ring(cx - W * 0.1f, bodyTop - H * 0.12f, W * 0.25f, W * 0.08f, darker(metal, 0.7f));
    x.c.fillRect({static_cast<int>(cx - W * 0.35f), static_cast<int>(bodyTop - H * 0.12f), static_cast<int>(W * 0.5f),
                  static_cast<int>(H * 0.2f)}, Rgba(0, 0, 0, 0));
  } else {
    x.c.ring(cx, bodyTop, W * 0.25f, W * 0.08f, darker(metal, 0.7f));
  }
  Box body{static_cast<int>(cx - W * 0.36f), static_cast<int>(bodyTop), static_cast<int>(W * 0.72f),
           static_cast<int>(H * 0.42f)};
  x.c.fillRoundRect(body, 8, darker(metal, 0.5f));
  x.c.fillRoundRect(body.inset(3), 6, metal);
  if (x.index == 2) x.c.line({cx - W * 0.1f, bodyTop}, {cx + W * 0.12f, bodyTop + H * 0.42f}, 4, kInk);
  x.c.fillCircle(cx, bodyTop + H * 0.18f, W * 0.06f, kInk);
  x.cellMarker();
  x.bigCaption({0, static_cast<int>(H * 0.05f), x.w, static_cast<int>(H * 0.2f)});
  x.smallLabel();
}

void bloodBar(Ctx& x) {
  if (x.index == 0) {
    // Red fill; the rightmost column stays transparent so a sliding rect
    // empties the bar from the right.
    x.c.hgradient({0, 0, x.w - 1, x.h}, Rgba(200, 20, 20, 255), Rgba(255, 80, 60, 255));
  } else {
    x.c.strokeRoundRect(x.all(), 2, 2, Rgba(20, 20, 20, 255));
  }
}

void glowAnim(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float r = std::min(W, H) * (0.3f + 0.2f * std::abs(std::sin(frame * 0.9f + 0.5f)));
  x.c.radial(W / 2, H / 2, r, withAlpha(lighter(x.base, 0.6f), 240), withAlpha(x.base, 0));
  x.cellMarker();
  if (x.h >= 40) x.text.drawCentred(x.c, std::to_string(frame), x.all(), x.h / 3, kWhite, 1, kInk);
}

void bolt(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  int segs = 7;
  std::vector<Pt> left, right;
  float width = W * (0.06f + 0.03f * (x.index % 3));
  for (int s = 0; s <= segs; ++s) {
    float y = H * s / segs;
    float off = ((s + x.index) % 2 ? 1.f : -1.f) * W * 0.18f * (s == 0 || s == segs ? 0.f : 1.f);
    left.push_back({W / 2 + off - width, y});
    right.push_back({W / 2 + off + width, y});
  }
  std::vector<Pt> poly = left;
  poly.insert(poly.end(), right.rbegin(), right.rend());
  x.c.fillPolygon(poly, Rgba(150, 200, 255, 150));
  for (auto& p : left) p.x += width * 0.6f;
  for (auto& p : right) p.x -= width * 0.6f;
  poly = left;
  poly.insert(poly.end(), right.rbegin(), right.rend());
  x.c.fillPolygon(poly, Rgba(255, 255, 255, 255));
  x.cellMarker();
  x.text.drawCentred(x.c, x.label(), {0, x.h - x.h / 8, x.w, x.h / 8}, std::min(x.h / 10, 14), kWhite, 1, kInk);
}

void circlingStars(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  for (int s = 0; s < 3; ++s) {
    float a = x.index * 0.7f + s * 2 * kPi / 3;
    x.c.star(W / 2 + std::cos(a) * W * 0.32f, H / 2 + std::sin(a) * H * 0.18f, std::min(W, H) * 0.16f,
             std::min(W, H) * 0.07f, 5, a, Rgba(255, 230, 60, 255));
  }
}

void burst(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float t = x.count > 1 ? (frame + 1.f) / x.count : 0.6f;
  float r = std::min(W, H) * 0.45f * t;
  x.c.fillCircle(W / 2, H / 2, r, withAlpha(x.base, static_cast<uint8_t>(230 * (1.1f - t * 0.8f))));
  for (int k = 0; k < 8; ++k) {
    float a = k * kPi / 4 + frame * 0.2f;
    x.c.line({W / 2 + std::cos(a) * r * 0.6f, H / 2 + std::sin(a) * r * 0.6f},
             {W / 2 + std::cos(a) * r * 1.1f, H / 2 + std::sin(a) * r * 1.1f}, std::max(2.f, W / 30), lighter(x.base, 0.5f));
  }
  x.cellMarker();
  if (x.h >= 40) x.text.drawCentred(x.c, x.label(), {0, x.h * 3 / 4, x.w, x.h / 4}, x.h / 7, kWhite, 1, kInk);
}

void drop(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float cy = H * (0.35f + 0.3f * x.index);
  x.c.fillCircle(W / 2, cy, std::min(W, H) * 0.22f, Rgba(200, 20, 20, 255));
  x.c.fillPolygon({{W / 2 - std::min(W, H) * 0.2f, cy}, {W / 2, cy - H * 0.35f}, {W / 2 + std::min(W, H) * 0.2f, cy}},
                  Rgba(200, 20, 20, 255));
}

void plot(Ctx& x) {
  int row = x.index / x.e.cols, col = x.index % x.e.cols;
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillEllipse(W / 2, H * 0.8f, W * 0.46f, H * 0.16f, Rgba(120, 80, 40, 255));
  Rgba veg = hsv(row * 0.3f + hueOf(x.shortName()), 0.8f, 0.85f);
  int n = col < 3 ? 3 : 2;
  float idle = (col == 1 || col == 4) ? -H * 0.05f : (col == 2 ? H * 0.03f : 0.f);
  for (int k = 0; k < n; ++k) {
    float cx = W * (0.25f + 0.5f * k / std::max(1, n - 1)), cy = H * 0.6f + idle;
    if (n == 2) cx = W * (0.33f + 0.34f * k);
    x.c.line({cx, cy}, {cx, cy - H * 0.22f}, 3, Rgba(40, 140, 40, 255));
    x.c.fillCircle(cx, cy, W * 0.13f, veg);
  }
  int px = std::max(8, x.h / 6);
  x.text.drawCentred(x.c, "P" + std::to_string(row) + " " + x.caption, {0, 0, x.w, px + 3}, px, kWhite, 1, kInk);
}

void vegetable(Ctx& x) {
  int row = x.count > 1 ? x.index / x.e.cols : 0;
  int frame = x.count > 1 ? x.index % x.e.cols : 0;
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  Rgba veg = x.count > 1 ? hsv(row * 0.3f + hueOf(x.shortName()), 0.8f, 0.85f) : x.base;
  float bob = frame ? -H * 0.06f : 0.f;
  x.c.fillPolygon({{W / 2, H * 0.45f + bob}, {W * 0.3f, H * 0.12f + bob}, {W * 0.45f, H * 0.1f + bob}}, Rgba(40, 150, 40, 255));
  x.c.fillPolygon({{W / 2, H * 0.45f + bob}, {W * 0.7f, H * 0.12f + bob}, {W * 0.55f, H * 0.1f + bob}}, Rgba(40, 150, 40, 255));
  x.c.fillCircle(W / 2, H * 0.6f + bob, std::min(W, H) * 0.3f, darker(veg, 0.6f));
  x.c.fillCircle(W / 2, H * 0.6f + bob, std::min(W, H) * 0.27f, veg);
  std::string tag = x.count > 1 ? "P" + std::to_string(row) + "." + std::to_string(frame) : x.caption;
  int px = std::max(8, x.h / 5);
  x.text.drawCentred(x.c, tag, {0, x.h - px - 3, x.w, px + 3}, px, kWhite, 1, kInk);
}

void figure(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float cx = W / 2, cy = H * 0.45f;
  x.c.fillCircle(cx, cy, H * 0.3f, Rgba(250, 210, 160, 255));
  x.c.line({cx - H * 0.15f, cy - H * 0.05f}, {cx - H * 0.05f, cy - H * 0.02f}, 3, kInk);
  x.c.line({cx + H * 0.15f, cy - H * 0.05f}, {cx + H * 0.05f, cy - H * 0.02f}, 3, kInk);
  float tear = x.index == 0 ? H * 0.05f : H * 0.18f;
  x.c.fillCircle(cx - H * 0.12f, cy + tear, H * 0.04f, Rgba(80, 160, 255, 255));
  x.c.fillCircle(cx + H * 0.12f, cy + tear, H * 0.04f, Rgba(80, 160, 255, 255));
  x.c.ring(cx, cy + H * 0.18f, H * 0.08f, 3, kInk);
  x.bigCaption({0, static_cast<int>(H * 0.78f), x.w, static_cast<int>(H * 0.2f)});
}

void badge(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillCircle(W / 2, H * 0.45f, std::min(W, H) * 0.4f, darker(x.base, 0.5f));
  x.c.fillCircle(W / 2, H * 0.45f, std::min(W, H) * 0.36f, x.base);
  int stars = x.index == 0 ? 3 : 1;
  for (int s = 0; s < stars; ++s)
    x.c.star(W / 2 + (s - (stars - 1) / 2.f) * W * 0.2f, H * 0.42f, W * 0.1f, W * 0.045f, 5, 0, Rgba(255, 220, 40, 255));
  x.cellMarker();
  x.bigCaption({0, static_cast<int>(H * 0.72f), x.w, static_cast<int>(H * 0.26f)});
}

void card(Ctx& x) {
  Box b = x.all().inset(2);
  x.c.fillRoundRect(b, 12, darker(x.base, 0.5f));
  x.c.fillRoundRect(b.inset(4), 10, withAlpha(lighter(x.base, 0.4f), 230));
  x.cellMarker();
  if (!x.caption.empty()) x.bigCaption({6, x.h / 3, x.w - 12, x.h / 3}, kWhite);
  x.smallLabel();
}

void coins(Ctx& x) {
  if (x.caption == "-") {
    x.unused();
    return;
  }
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  int n = x.index + 1;
  for (int k = 0; k < n; ++k) {
    float cx = W * 0.5f + (k % 2 ? 1 : -1) * W * 0.12f * ((k + 1) / 2), cy = H * 0.7f - k * H * 0.1f;
    x.c.fillEllipse(cx, cy, W * 0.18f, H * 0.12f, Rgba(170, 120, 10, 255));
    x.c.fillEllipse(cx, cy - 2, W * 0.16f, H * 0.1f, Rgba(255, 200, 40, 255));
  }
  x.cellMarker();
  x.text.drawCentred(x.c, x.label(), {0, 0, x.w, x.h / 5}, x.h / 6, kWhite, 1, kInk);
}

void pulse(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float r = std::min(W, H) * (0.3f + 0.04f * x.index);
  x.c.ring(W / 2, H / 2, r, 5 + x.index, Rgba(80, 255, 120, 230));
  x.cellMarker();
  x.text.drawCentred(x.c, std::to_string(x.index), x.all(), x.h / 4, kWhite, 1, kInk);
}

void spikes(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float up = x.index == 0 ? 0.35f : 0.75f;
  for (int k = 0; k < 4; ++k) {
    float cx = W * (0.14f + 0.24f * k);
    x.c.fillPolygon({{cx - W * 0.1f, H * 0.9f}, {cx + W * 0.1f, H * 0.9f}, {cx, H * (0.9f - up * 0.6f)}}, Rgba(170, 170, 180, 255));
  }
  x.text.drawCentred(x.c, std::to_string(x.index), {0, 0, x.w, x.h / 4}, x.h / 5, kWhite, 1, kInk);
}

void bomb(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillCircle(W / 2, H * 0.6f, W * 0.35f, Rgba(40, 40, 50, 255));
  x.c.line({W / 2, H * 0.3f}, {W * 0.7f, H * 0.15f}, 3, Rgba(160, 120, 60, 255));
  if (x.index == 0) x.c.star(W * 0.72f, H * 0.13f, W * 0.14f, W * 0.06f, 6, 0, Rgba(255, 200, 40, 255));
  else x.c.fillCircle(W * 0.72f, H * 0.13f, W * 0.05f, Rgba(255, 80, 20, 255));
  x.text.drawCentred(x.c, std::to_string(x.index), {0, static_cast<int>(H * 0.5f), x.w, x.h / 4}, x.h / 5, kWhite, 1, kInk);
}

void portal(Ctx& x) {
  if (x.index >= 5) {
    x.unused();
    return;
  }
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillEllipse(W / 2, H * 0.6f, W * 0.45f, H * 0.28f, Rgba(90, 30, 140, 220));
  for (int k = 0; k < 3; ++k) {
    float a = x.index * 0.6f + k * 2.1f;
    x.c.fillCircle(W / 2 + std::cos(a) * W * 0.3f, H * 0.6f + std::sin(a) * H * 0.18f, W * 0.07f, Rgba(200, 120, 255, 255));
  }
  x.text.drawCentred(x.c, std::to_string(x.index), {0, 0, x.w, x.h / 3}, x.h / 4, kWhite, 1, kInk);
}

void glyphPanel(Ctx& x) {
  Box b = x.all();
  x.c.fillRoundRect(b, 10, Rgba(120, 20, 20, 255));
  x.c.fillRoundRect(b.inset(3), 8, Rgba(230, 60, 40, 255));
  x.bigCaption(b.inset(4), Rgba(255, 230, 80, 255), x.h * 8 / 10);
}

void banner(Ctx& x) {
  Box b = x.all();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillPolygon({{0, H * 0.15f}, {W, H * 0.15f}, {W - H * 0.2f, H * 0.5f}, {W, H * 0.85f}, {0, H * 0.85f},
                   {H * 0.2f, H * 0.5f}},
                  darker(x.base, 0.5f));
  x.c.fillPolygon({{4, H * 0.2f}, {W - 4, H * 0.2f}, {W - H * 0.2f - 3, H * 0.5f}, {W - 4, H * 0.8f}, {4, H * 0.8f},
                   {H * 0.2f + 3, H * 0.5f}},
                  x.base);
  x.bigCaption({static_cast<int>(H * 0.3f), static_cast<int>(H * 0.2f), x.w - static_cast<int>(H * 0.6f),
                static_cast<int>(H * 0.6f)});
  (void)b;
  if (x.h >= 60) x.smallLabel();
}

void streak(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  for (int px = 0; px < x.w; ++px) {
    float t = std::sin(kPi * px / W);
    for (int py = 0; py < x.h; ++py) {
      float v = 1 - std::abs(py - H / 2) / (H / 2);
      x.c.blend(px, py, Rgba(255, 255, 230, static_cast<uint8_t>(230 * t * v)));
    }
  }
}

void topPlate(Ctx& x) {
  // The lower 35 px hang over the map: keep them a thin transparent fringe.
  int solid = std::max(1, x.h - 35);
  Box b{0, 0, x.w, solid};
  x.c.vgradient(b, lighter(x.base, 0.2f), x.base);
  x.c.fillRect({0, solid - 3, x.w, 3}, darker(x.base, 0.5f));
  for (int px = 0; px < x.w; px += 20)
    x.c.fillPolygon({{static_cast<float>(px), static_cast<float>(solid)}, {px + 20.f, static_cast<float>(solid)},
                     {px + 10.f, solid + 8.f}},
                    withAlpha(darker(x.base, 0.5f), 200));
  x.text.drawCentred(x.c, x.label(), b.inset(4), 20, kWhite, 1, kInk);
}

void stripe(Ctx& x) {
  int n = x.nameNumber();
  Rgba col = hsv(n * 0.25f, 0.6f, 0.85f);
  x.c.fillRect(x.all(), col);
  for (int y = 0; y < x.h; y += 24) x.c.marker(n, x.w / 2.f, y + 12.f, x.w * 0.35f, darker(col, 0.6f));
  x.text.drawCentred(x.c, std::to_string(n), {0, x.h / 2 - 20, x.w, 40}, 20, kWhite, 2, kInk);
}

void glass(Ctx& x) {
  x.c.strokeRoundRect(x.all(), x.h / 2.f, 2, Rgba(240, 240, 255, 230));
  x.c.fillRoundRect({2, 2, x.w - 4, x.h / 3}, x.h / 6.f, Rgba(255, 255, 255, 60));
  for (int t : {1, 2, 4, 8}) {
    int px = x.w * t / 12;
    x.c.fillRect({px, 0, 2, x.h}, Rgba(255, 255, 255, 160));
  }
}

void coin(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillCircle(W / 2, H / 2, std::min(W, H) * 0.48f, Rgba(170, 120, 10, 255));
  x.c.fillCircle(W / 2, H / 2, std::min(W, H) * 0.4f, Rgba(255, 205, 40, 255));
  x.text.drawCentred(x.c, "金", x.all().inset(static_cast<int>(W * 0.2f)), x.h / 2, Rgba(170, 110, 0, 255));
}

void tileTint(Ctx& x) {
  x.c.fillRect(x.all(), Rgba(60, 230, 90, 130));
  x.c.strokeRoundRect(x.all(), 4, 3, Rgba(40, 200, 60, 230));
}

void cross(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.line({W * 0.15f, H * 0.15f}, {W * 0.85f, H * 0.85f}, W * 0.14f, Rgba(230, 30, 30, 240));
  x.c.line({W * 0.85f, H * 0.15f}, {W * 0.15f, H * 0.85f}, W * 0.14f, Rgba(230, 30, 30, 240));
}

void iceBlock(Ctx& x) {
  x.c.fillRoundRect(x.all().inset(2), 10, Rgba(150, 210, 255, 150));
  x.c.strokeRoundRect(x.all().inset(2), 10, 3, Rgba(220, 245, 255, 230));
  x.c.line({10, 20}, {40, 10}, 4, Rgba(255, 255, 255, 180));
  x.text.drawCentred(x.c, x.label(), {0, x.h - 24, x.w, 20}, 14, kWhite, 1, kInk);
}

void hailStone(Ctx& x) {
  int n = x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float cy = H * (0.3f + 0.07f * n);
  x.c.line({W / 2, cy - H * 0.3f}, {W / 2, cy}, W * 0.2f, Rgba(200, 230, 255, 90));
  x.c.star(W / 2, cy, W * 0.3f, W * 0.22f, 7, n * 0.3f, Rgba(190, 230, 255, 255));
  x.c.fillCircle(W / 2 - W * 0.08f, cy - W * 0.08f, W * 0.06f, kWhite);
  x.text.drawCentred(x.c, std::to_string(n), {0, x.h - 20, x.w, 18}, 14, kWhite, 1, kInk);
}

void fireball(Ctx& x) {
  int n = x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float cy = H * (0.3f + 0.04f * n);
  float r = W * (0.22f + 0.01f * (n % 4));
  x.c.fillPolygon({{W / 2 - r, cy}, {W / 2 + r, cy}, {W / 2 + std::sin(n * 1.f) * W * 0.1f, 2}}, Rgba(255, 120, 20, 180));
  x.c.fillCircle(W / 2, cy, r, Rgba(230, 60, 10, 255));
  x.c.fillCircle(W / 2, cy, r * 0.6f, Rgba(255, 220, 80, 255));
  x.text.drawCentred(x.c, std::to_string(n), {0, x.h - 22, x.w, 20}, 16, kWhite, 1, kInk);
}

void arrow(Ctx& x) {
  // Points LEFT; the game mirrors it for the right arrow.
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  std::vector<Pt> pts = {{W * 0.08f, H / 2}, {W * 0.6f, H * 0.1f}, {W * 0.6f, H * 0.33f}, {W * 0.92f, H * 0.33f},
                         {W * 0.92f, H * 0.67f}, {W * 0.6f, H * 0.67f}, {W * 0.6f, H * 0.9f}};
  x.c.fillPolygon(pts, darker(x.base, 0.5f));
  for (auto& p : pts) {
    p.x = W / 2 + (p.x - W / 2) * 0.82f;
    p.y = H / 2 + (p.y - H / 2) * 0.82f;
  }
  x.c.fillPolygon(pts, x.base);
}

void rays(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float r = std::min(W, H) / 2;
  int n = 12;
  for (int k = 0; k < n; ++k) {
    float a0 = k * 2 * kPi / n, a1 = a0 + kPi / n * 0.6f;
    x.c.fillPolygon({{W / 2, H / 2}, {W / 2 + std::cos(a0) * r, H / 2 + std::sin(a0) * r},
                     {W / 2 + std::cos(a1) * r, H / 2 + std::sin(a1) * r}},
                    Rgba(255, 240, 150, 120));
  }
  x.c.radial(W / 2, H / 2, r * 0.5f, Rgba(255, 255, 200, 200), Rgba(255, 255, 200, 0));
}

void glow(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.radial(W / 2, H / 2, std::min(W, H) / 2, Rgba(255, 255, 230, 255), Rgba(255, 220, 120, 0));
}

void spotRing(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.ring(W / 2, H / 2, std::min(W, H) * 0.48f, std::min(W, H) * 0.1f, Rgba(255, 255, 120, 240));
  x.c.ring(W / 2, H / 2, std::min(W, H) * 0.38f, 2, Rgba(255, 255, 255, 200));
}

void hand(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  float press = x.count > 1 && x.index == 1 ? H * 0.08f : 0.f;
  Rgba skin(250, 205, 160, 255), rim(150, 100, 60, 255);
  // Index finger pointing up, fist below.
  x.c.fillRoundRect({static_cast<int>(W * 0.38f), static_cast<int>(H * 0.05f + press), static_cast<int>(W * 0.2f),
                     static_cast<int>(H * 0.5f)},
                    W * 0.1f, rim);
  x.c.fillRoundRect({static_cast<int>(W * 0.4f), static_cast<int>(H * 0.07f + press), static_cast<int>(W * 0.16f),
                     static_cast<int>(H * 0.48f)},
                    W * 0.08f, skin);
  x.c.fillRoundRect({static_cast<int>(W * 0.2f), static_cast<int>(H * 0.45f + press), static_cast<int>(W * 0.6f),
                     static_cast<int>(H * 0.45f)},
                    W * 0.15f, rim);
  x.c.fillRoundRect({static_cast<int>(W * 0.22f), static_cast<int>(H * 0.47f + press), static_cast<int>(W * 0.56f),
                     static_cast<int>(H * 0.41f)},
                    W * 0.13f, skin);
  if (x.count > 1) x.text.drawCentred(x.c, std::to_string(x.index), {0, 0, x.w / 3, x.h / 4}, x.h / 5, kWhite, 1, kInk);
}

void star(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.star(W / 2, H * 0.53f, std::min(W, H) * 0.48f, std::min(W, H) * 0.2f, 5, 0, Rgba(170, 110, 0, 255));
  x.c.star(W / 2, H * 0.53f, std::min(W, H) * 0.42f, std::min(W, H) * 0.17f, 5, 0, Rgba(255, 215, 40, 255));
}

void starSlot(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillCircle(W / 2, H / 2, std::min(W, H) * 0.48f, Rgba(60, 50, 40, 200));
  x.c.star(W / 2, H * 0.53f, std::min(W, H) * 0.42f, std::min(W, H) * 0.17f, 5, 0, Rgba(120, 110, 100, 255));
}

void gauge(Ctx& x) {
  x.c.hgradient(x.all(), Rgba(60, 200, 60, 255), Rgba(250, 60, 30, 255));
  x.c.fillRect({0, 0, x.w, x.h / 3}, Rgba(255, 255, 255, 70));
  x.text.drawCentred(x.c, x.label(), x.all(), x.h - 2, kWhite, 1, kInk);
}

void ground(Ctx& x) {
  Rgba col = seasonColour(x.caption);
  x.c.fillRect(x.all(), darker(col, 0.9f));
  for (int k = 0; k < 6; ++k) {
    float gx = static_cast<float>((k * 23 + 7) % x.w), gy = static_cast<float>((k * 37 + 11) % x.h);
    x.c.line({gx, gy + 6}, {gx + 2, gy}, 2, darker(col, 0.7f));
  }
  x.c.strokeRoundRect(x.all(), 0, 1, withAlpha(darker(col, 0.75f), 160));
}

void season(Ctx& x) {
  Rgba col = seasonColour(x.caption);
  x.c.vgradient(x.all(), lighter(col, 0.35f), darker(col, 0.75f));
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  for (int k = 0; k < 5; ++k)
    x.c.fillEllipse(W * (0.1f + 0.2f * k), H * 0.95f, W * 0.16f, H * 0.12f, withAlpha(darker(col, 0.6f), 180));
  x.c.strokeRoundRect(x.all(), 0, 3, darker(col, 0.5f));
  x.text.drawCentred(x.c, seasonName(x.caption), {0, x.h / 4, x.w, x.h / 4}, x.h / 6, kWhite, 2, kInk);
  x.text.drawCentred(x.c, x.label(), {0, x.h / 2, x.w, x.h / 8}, std::max(12, x.h / 14), kWhite, 1, kInk);
}

void mask(Ctx& x) {
  x.c.fillRoundRect(x.all(), 10, Rgba(40, 40, 40, 160));
  x.text.drawCentred(x.c, "锁", x.all().inset(x.w / 4), x.h / 3, Rgba(220, 220, 220, 230));
}

void frameOutline(Ctx& x) {
  x.c.strokeRoundRect(x.all(), 12, 5, withAlpha(lighter(x.base, 0.3f), 240));
  x.text.drawCentred(x.c, x.label(), {0, 6, x.w, 18}, 14, kWhite, 1, kInk);
}

void bubble(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillPolygon({{W * 0.15f, H * 0.7f}, {W * 0.05f, H * 0.98f}, {W * 0.35f, H * 0.7f}}, Rgba(80, 80, 80, 255));
  x.c.fillRoundRect({0, 0, x.w, static_cast<int>(H * 0.8f)}, H * 0.2f, Rgba(80, 80, 80, 255));
  x.c.fillRoundRect({2, 2, x.w - 4, static_cast<int>(H * 0.8f) - 4}, H * 0.2f - 2, Rgba(255, 255, 245, 255));
  x.c.fillPolygon({{W * 0.17f, H * 0.7f}, {W * 0.08f, H * 0.93f}, {W * 0.32f, H * 0.7f}}, Rgba(255, 255, 245, 255));
}

void page(Ctx& x) {
  x.c.fillRoundRect(x.all(), 12, Rgba(250, 240, 210, 255));
  x.c.strokeRoundRect(x.all(), 12, 3, darker(x.base, 0.6f));
  x.text.drawCentred(x.c, x.label(), {0, 8, x.w, x.h / 6}, x.h / 8, darker(x.base, 0.5f));
  for (int k = 0; k < 5; ++k)
    x.c.fillRect({x.w / 8, x.h / 3 + k * x.h / 9, x.w * 3 / 4 - (k % 2) * x.w / 6, 4}, Rgba(160, 150, 120, 255));
}

void tilesGround(Ctx& x) {
  std::string s = x.shortName().substr(x.shortName().find('_') + 1);
  Rgba col = seasonColour(s);
  switch (x.index) {
    case 0: x.c.fillRect(x.all(), withAlpha(col, 150)); break;
    case 1: x.c.fillRect(x.all(), withAlpha(darker(col, 0.85f), 150)); break;
    case 2: x.c.fillRect(x.all(), Rgba(140, 95, 50, 170)); break;
    default: x.c.fillRect(x.all(), Rgba(110, 80, 60, 150)); break;
  }
  x.c.marker(x.index, 8, 8, 4, withAlpha(darker(col, 0.5f), 200));
  x.text.drawCentred(x.c, x.caption, {0, x.h - 16, x.w, 14}, 11, kWhite, 1, kInk);
}

void obstacles(Ctx& x) {
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  const std::string& k = x.caption;
  if (k == "rock") x.c.fillEllipse(W / 2, H * 0.6f, W * 0.4f, H * 0.3f, Rgba(130, 130, 135, 255));
  else if (k == "bush") { for (int i = 0; i < 3; ++i) x.c.fillCircle(W * (0.3f + 0.2f * i), H * 0.55f, W * 0.2f, Rgba(40, 140 + 20 * i, 50, 255)); }
  else if (k == "stump") { x.c.fillRect({static_cast<int>(W * 0.25f), static_cast<int>(H * 0.35f), static_cast<int>(W * 0.5f), static_cast<int>(H * 0.5f)}, Rgba(120, 80, 40, 255)); x.c.fillEllipse(W / 2, H * 0.35f, W * 0.25f, H * 0.1f, Rgba(200, 160, 100, 255)); }
  else if (k == "tree") { x.c.fillRect({static_cast<int>(W * 0.44f), static_cast<int>(H * 0.6f), static_cast<int>(W * 0.12f), static_cast<int>(H * 0.35f)}, Rgba(110, 70, 30, 255)); x.c.fillPolygon({{W / 2, H * 0.05f}, {W * 0.85f, H * 0.65f}, {W * 0.15f, H * 0.65f}}, Rgba(30, 120, 40, 255)); }
  else if (k == "pumpkin") { x.c.fillEllipse(W / 2, H * 0.6f, W * 0.38f, H * 0.3f, Rgba(240, 130, 20, 255)); x.c.line({W / 2, H * 0.3f}, {W * 0.55f, H * 0.15f}, 4, Rgba(60, 120, 30, 255)); }
  else if (k == "log") { x.c.fillRoundRect({static_cast<int>(W * 0.1f), static_cast<int>(H * 0.4f), static_cast<int>(W * 0.8f), static_cast<int>(H * 0.35f)}, H * 0.15f, Rgba(140, 90, 45, 255)); }
  else if (k == "ice block") { x.c.fillRoundRect(x.all().inset(8), 6, Rgba(170, 220, 255, 230)); }
  else { x.c.fillCircle(W / 2, H * 0.68f, W * 0.25f, Rgba(245, 245, 255, 255)); x.c.fillCircle(W / 2, H * 0.32f, W * 0.17f, Rgba(245, 245, 255, 255)); x.c.fillCircle(W / 2 + 3, H * 0.3f, 2, kInk); }
  x.text.drawCentred(x.c, k, {0, x.h - 14, x.w, 13}, 10, kWhite, 1, kInk);
}

void metaTiles(Ctx& x) {
  if (x.index == 0) {
    x.c.fillRect(x.all(), Rgba(230, 40, 40, 120));
    cross(x);
  } else {
    x.c.fillRect(x.all(), Rgba(40, 200, 60, 120));
  }
  x.text.drawCentred(x.c, x.caption, {0, x.h - 16, x.w, 14}, 11, kWhite, 1, kInk);
}

void anim(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = static_cast<float>(x.w), H = static_cast<float>(x.h);
  x.c.fillRoundRect(x.all().inset(1), 6, withAlpha(x.base, 110));
  float t = x.count > 1 ? static_cast<float>(frame) / x.count : 0.5f;
  x.c.marker(frame, W * (0.25f + 0.5f * t), H * 0.45f, std::min(W, H) * 0.2f, x.base);
  x.cellMarker();
  x.text.drawCentred(x.c, x.label(), {0, x.h * 3 / 4, x.w, x.h / 4}, std::max(8, x.h / 6), kWhite, 1, kInk);
}

using Painter = void (*)(Ctx&);
const std::map<std::string, Painter>& painters() {
  static const std::map<std::string, Painter> table = {
      {"panel", panel},         {"button", button},       {"digits", digits},
      {"monster", [](Ctx& x) { creature(x, false); }},    {"boss", [](Ctx& x) { creature(x, true); }},
      {"weaponswing", weaponSwing}, {"weaponicon", weaponIcon}, {"propicon", propIcon},
      {"countdown", countdown}, {"flame", flame},         {"fire", fireRow},
      {"lock", lock},           {"bloodbar", bloodBar},   {"glowanim", glowAnim},
      {"bolt", bolt},           {"stars", circlingStars}, {"burst", burst},
      {"drop", drop},           {"plot", plot},           {"veg", vegetable},
      {"figure", figure},       {"badge", badge},         {"card", card},
      {"coins", coins},         {"pulse", pulse},         {"spikes", spikes},
      {"bomb", bomb},           {"portal", portal},       {"glyph", glyphPanel},
      {"banner", banner},       {"streak", streak},       {"topplate", topPlate},
      {"stripe", stripe},       {"glass", glass},         {"coin", coin},
      {"tiletint", tileTint},   {"cross", cross},         {"ice", iceBlock},
      {"hail", hailStone},      {"fireball", fireball},   {"arrow", arrow},
      {"rays", rays},           {"glow", glow},           {"ring", spotRing},
      {"hand", hand},           {"star", star},           {"starslot", starSlot},
      {"gauge", gauge},         {"ground", ground},       {"season", season},
      {"mask", mask},           {"frame", frameOutline},  {"bubble", bubble},
      {"page", page},           {"groundtiles", tilesGround}, {"obstacles", obstacles},
      {"meta", metaTiles},      {"anim", anim},
  };
  return table;
}

}  // namespace

bool knownStyle(const std::string& style) { return painters().count(style) != 0; }

void paintCell(const Entry& entry, int index, Image& cell, TextPainter& text) {
  Ctx x(entry, index, cell, text);
  auto it = painters().find(entry.style);
  (it == painters().end() ? panel : it->second)(x);
}

Image paintPicture(const Entry& entry, TextPainter& text) {
  Image out(entry.width, entry.height);
  int cw = entry.cellWidth(), ch = entry.cellHeight();
  for (int k = 0; k < entry.cellCount(); ++k) {
    Image cell(cw, ch);
    paintCell(entry, k, cell, text);
    out.blit(cell, (k % entry.cols) * cw, (k / entry.cols) * ch);
  }
  return out;
}

}  // namespace resgen
