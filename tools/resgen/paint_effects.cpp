// Flames, bolts, bursts, glows and the other short-lived effects.
#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

// Paints short-lived effects, one animation frame per call, from simple formulas over the frame
// number. Each painter reads the frame and the cell size from its context, derives position, size
// or angle from them, and stacks translucent or shrinking shapes from the outside in, with any
// debug text on top. Sines and remainders of the frame number stand in for randomness, so a frame
// comes out with the same geometry each time. Painters that serve both grids and separate files
// take the cell index when there are several cells, and otherwise the number in the file name, so
// numbered single files still differ from each other.
void flame(Ctx& x) {
  // A teardrop flame whose height and lean change per frame.
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = x.W, H = x.H;
  // The height factor swings between 0.4 and 1, and the tip moves up to 12% of the width to either
  // side. Frame 0 gives 0.7 and an upright flame.
  float grow = 0.7f + 0.3f * std::sin(frame * 1.3f);
  float lean = std::sin(frame * 2.1f) * W * 0.12f;
  auto dropShape = [&](float s, Rgba col) {
    float cx = W / 2, by = H * 0.95f, r = std::min(W, H) * 0.3f * s;
    std::vector<Pt> pts;
    for (int i = 0; i <= 24; ++i) {
      float a = kPi + kPi * i / 24.f;  // lower half circle
      pts.push_back({cx - std::cos(a) * r, by - r - std::sin(a) * r});
    }
    // The tip closes the outline above the half circle. Lean is not scaled by s, so the tips of
    // all three layers lie on one vertical line while their heights differ.
    pts.push_back({cx + lean, by - r - H * 0.8f * grow * s});
    x.c.fillPolygon(pts, col);
  };
  dropShape(1.f, Rgba(230, 60, 20, 230));
  dropShape(0.7f, Rgba(255, 150, 20, 240));
  dropShape(0.4f, Rgba(255, 240, 120, 255));
  if (x.w >= 30) {
    int px = std::max(8, std::min(x.h / 4, x.w / 3));
    x.debugText(std::to_string(frame), {0, 0, x.w, px + 2}, px);
  }
}

void fireRow(Ctx& x) {
  // Wide full-rage fire: a row of flame tongues shifted per frame.
  float W = x.W, H = x.H;
  // One tongue for every 30 pixels of width but no fewer than 4: a 300 pixel strip gets 10. Each
  // is 1.1 times as wide as its share, so neighbours overlap at the base and leave no gap.
  int tongues = std::max(4, x.w / 30);
  for (int layer = 0; layer < 2; ++layer)
    for (int t = 0; t < tongues; ++t) {
      // The second, yellow layer is moved by half a tongue so that its peaks fall between the red
      // ones. Its last tongue is centred on the right edge.
      float cx = (t + 0.5f + layer * 0.5f) * W / tongues;
      float hgt = H * (0.5f + 0.45f * std::abs(std::sin(t * 1.7f + x.index * 1.1f + layer)));
      if (layer) hgt *= 0.6f;
      float r = W / tongues * 0.55f;
      Rgba col = layer ? Rgba(255, 230, 90, 230) : mix(Rgba(240, 70, 10, 230), Rgba(255, 150, 30, 230), (t % 3) / 2.f);
      x.c.fillPolygon({{cx - r, H}, {cx + r, H}, {cx + std::sin(t + x.index * 1.0f) * r * 0.6f, H - hgt}}, col);
    }
  x.debugText(x.label(), {0, 0, x.w, x.h}, x.h / 2);
}

void glowAnim(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = x.W, H = x.H;
  // The radius pulses between 30% and 50% of the shorter side; taking the absolute value of the
  // sine makes it bounce at the small end.
  float r = std::min(W, H) * (0.3f + 0.2f * std::abs(std::sin(frame * 0.9f + 0.5f)));
  Rgba col(255, 240, 150, 255);
  x.c.radial(W / 2, H / 2, r, withAlpha(lighter(col, 0.5f), 240), withAlpha(col, 0));
  x.c.star(W / 2, H / 2, r * 0.6f, r * 0.12f, 4, frame * 0.3f, Rgba(255, 255, 255, 200));
  x.debugMarker();
  if (x.h >= 40) x.debugText(std::to_string(frame), x.all(), x.h / 3);
}

void bolt(Ctx& x) {
  float W = x.W, H = x.H;
  int segs = 7;
  std::vector<Pt> left, right;
  float width = W * (0.06f + 0.03f * (x.index % 3));
  for (int s = 0; s <= segs; ++s) {
    float y = H * s / segs;
    // Inner points alternate 18% of the width to each side, while the first and last stay centred,
    // so the bolt starts and ends in the middle. Adding the index to the parity mirrors the zigzag
    // on every frame, and the width runs through three steps of its own.
    float off = ((s + x.index) % 2 ? 1.f : -1.f) * W * 0.18f * (s == 0 || s == segs ? 0.f : 1.f);
    left.push_back({W / 2 + off - width, y});
    right.push_back({W / 2 + off + width, y});
  }
  std::vector<Pt> poly = left;
  // The right side is appended in reverse, so the outline runs down one side and back up the
  // other. In forward order the polygon would cross itself.
  poly.insert(poly.end(), right.rbegin(), right.rend());
  x.c.fillPolygon(poly, Rgba(150, 200, 255, 150));
  // Moves both sides inwards by 60% of the half width, leaving a white core 40% as wide as the
  // blue halo.
  for (auto& p : left) p.x += width * 0.6f;
  for (auto& p : right) p.x -= width * 0.6f;
  poly = left;
  poly.insert(poly.end(), right.rbegin(), right.rend());
  x.c.fillPolygon(poly, Rgba(255, 255, 255, 255));
  x.debugMarker();
  x.debugText(x.label(), {0, x.h - x.h / 8, x.w, x.h / 8}, std::min(x.h / 10, 14));
}

void circlingStars(Ctx& x) {
  float W = x.W, H = x.H;
  for (int s = 0; s < 3; ++s) {
    // The stars sit a third of a turn apart and advance 0.7 radians per frame, on an orbit wider
    // than high so that it reads as a circle seen at a slant.
    float a = x.index * 0.7f + s * 2 * kPi / 3;
    float sx = W / 2 + std::cos(a) * W * 0.32f, sy = H / 2 + std::sin(a) * H * 0.18f;
    x.c.star(sx, sy, std::min(W, H) * 0.18f, std::min(W, H) * 0.08f, 5, a, Rgba(190, 120, 0, 255));
    x.c.star(sx, sy, std::min(W, H) * 0.15f, std::min(W, H) * 0.065f, 5, a, Rgba(255, 230, 60, 255));
  }
}

// Puffs: grey smoke for the fog, a fiery blast for explosions and hits.
void burst(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = x.W, H = x.H;
  // Progress runs up to exactly 1 on the last frame: with 4 frames it is 0.25, 0.5, 0.75 and 1. A
  // single picture is frozen at 0.6. The radius grows with it from a base of 35%, so the first
  // frame is already visible.
  float t = x.count > 1 ? (frame + 1.f) / x.count : 0.6f;
  float r = std::min(W, H) * 0.45f * (0.35f + 0.65f * t);
  bool fog = x.shortName() == "fog";
  uint8_t fade = static_cast<uint8_t>(240 * (1.1f - t * 0.7f));
  Rgba outer = fog ? Rgba(200, 205, 215, fade) : Rgba(240, 110, 30, fade);
  Rgba inner = fog ? Rgba(245, 245, 250, fade) : Rgba(255, 230, 100, fade);
  for (int k = 0; k < 7; ++k) {
    float a = k * 2 * kPi / 7 + frame * 0.35f;
    x.c.fillCircle(W / 2 + std::cos(a) * r * 0.55f, H / 2 + std::sin(a) * r * 0.55f, r * 0.45f, outer);
  }
  x.c.fillCircle(W / 2, H / 2, r * 0.6f, outer);
  for (int k = 0; k < 5; ++k) {
    float a = k * 2 * kPi / 5 + frame * 0.5f;
    x.c.fillCircle(W / 2 + std::cos(a) * r * 0.3f, H / 2 + std::sin(a) * r * 0.3f, r * 0.3f, inner);
  }
  // The flash belongs to the early part of a blast: with 5 frames it shows on the first three. A
  // single picture, at 0.6, has it too.
  if (!fog && t < 0.7f)
    x.c.star(W / 2, H / 2, r * 1.1f, r * 0.45f, 8, frame * 0.2f,
             Rgba(255, 250, 200, static_cast<uint8_t>(fade * 0.8f)));
  x.debugMarker();
  if (x.h >= 40) x.debugText(x.label(), {0, x.h * 3 / 4, x.w, x.h / 4}, x.h / 7);
}

void drop(Ctx& x) {
  float W = x.W, H = x.H, S = x.side();
  // The drop falls by 30% of the height per frame. Its tip is 35% above the centre, so on frame 0
  // it just touches the upper edge.
  float cy = H * (0.35f + 0.3f * x.index);
  x.c.fillCircle(W / 2, cy, S * 0.22f, Rgba(200, 20, 20, 255));
  x.c.fillPolygon({{W / 2 - S * 0.2f, cy}, {W / 2, cy - H * 0.35f}, {W / 2 + S * 0.2f, cy}}, Rgba(200, 20, 20, 255));
  x.c.fillCircle(W / 2 - S * 0.07f, cy - S * 0.05f, S * 0.06f, Rgba(255, 200, 200, 200));
}

void pulse(Ctx& x) {
  float W = x.W, H = x.H;
  float r = std::min(W, H) * (0.3f + 0.04f * x.index);
  x.c.ring(W / 2, H / 2, r + 2, 9 + x.index, Rgba(30, 140, 60, 160));
  x.c.ring(W / 2, H / 2, r, 5 + x.index, Rgba(110, 255, 140, 230));
  x.debugMarker();
  x.debugText(std::to_string(x.index), x.all(), x.h / 4);
}

void portal(Ctx& x) {
  // Only the first five cells hold a frame of the animation; the rest are marked as unused and
  // nothing else is drawn there.
  if (x.index >= 5) {
    x.unused();
    return;
  }
  float W = x.W, H = x.H;
  x.c.fillEllipse(W / 2, H * 0.6f, W * 0.46f, H * 0.3f, Rgba(60, 20, 100, 200));
  x.c.fillEllipse(W / 2, H * 0.6f, W * 0.36f, H * 0.22f, Rgba(120, 50, 180, 220));
  x.c.fillEllipse(W / 2, H * 0.6f, W * 0.2f, H * 0.12f, Rgba(20, 10, 40, 230));
  for (int k = 0; k < 4; ++k) {
    float a = x.index * 0.6f + k * kPi / 2;
    x.c.star(W / 2 + std::cos(a) * W * 0.32f, H * 0.6f + std::sin(a) * H * 0.2f - H * 0.08f * (k % 2), W * 0.06f,
             W * 0.025f, 4, a, Rgba(220, 170, 255, 255));
  }
  x.debugText(std::to_string(x.index), {0, 0, x.w, x.h / 3}, x.h / 4);
}

void streak(Ctx& x) {
  float W = x.W, H = x.H;
  for (int px = 0; px < x.w; ++px) {
    float t = std::sin(kPi * px / W);
    for (int py = 0; py < x.h; ++py) {
      // Opacity is the product of two falloffs, a sine along the length and a straight ramp across
      // the height. Both stay within 0..1, so the alpha never exceeds 230 and fits the byte.
      // Halfway between the middle row and the edge it is half as strong.
      float v = 1 - std::abs(py - H / 2) / (H / 2);
      x.c.blend(px, py, Rgba(255, 255, 230, static_cast<uint8_t>(230 * t * v)));
    }
  }
}

void iceBlock(Ctx& x) {
  Canvas& c = x.c;
  // Insets, corner radii and highlights are partly in fixed pixels and do not shrink with the
  // picture; the upper strip needs a width above 16 to exist at all.
  c.fillRoundRect(x.all().inset(2), 12, Rgba(90, 150, 210, 200));
  c.fillRoundRect(x.all().inset(5), 10, Rgba(160, 215, 255, 160));
  c.fillRoundRect({8, 8, x.w - 16, x.h / 3}, 8, Rgba(230, 248, 255, 120));
  capsule(c, {14, x.H * 0.3f}, {x.W * 0.4f, 12}, 5, Rgba(255, 255, 255, 200));
  capsule(c, {x.W * 0.55f, x.H * 0.82f}, {x.W * 0.85f, x.H * 0.6f}, 3, Rgba(255, 255, 255, 150));
  c.star(x.W * 0.75f, x.H * 0.25f, 8, 3, 4, 0, Rgba(255, 255, 255, 230));
  x.debugText(x.label(), {0, x.h - 24, x.w, 20}, 14);
}

void hailStone(Ctx& x) {
  int n = x.nameNumber();
  float W = x.W, H = x.H;
  // The number in the name drives the fall, 7% of the height per step, as well as the spin. The
  // trail is always 30% of the height long, so at number 0 it starts at the upper edge.
  float cy = H * (0.3f + 0.07f * n);
  x.c.line({W / 2, cy - H * 0.3f}, {W / 2, cy}, W * 0.2f, Rgba(200, 230, 255, 90));
  x.c.star(W / 2, cy, W * 0.32f, W * 0.24f, 7, n * 0.3f, Rgba(80, 140, 200, 255));
  x.c.star(W / 2, cy, W * 0.28f, W * 0.21f, 7, n * 0.3f, Rgba(200, 235, 255, 255));
  x.c.fillCircle(W / 2 - W * 0.08f, cy - W * 0.08f, W * 0.06f, kWhite);
  x.debugText(std::to_string(n), {0, x.h - 20, x.w, 18}, 14);
}

void fireball(Ctx& x) {
  int n = x.nameNumber();
  float W = x.W, H = x.H;
  float cy = H * (0.3f + 0.04f * n);
  float r = W * (0.22f + 0.01f * (n % 4));
  // The tail stays anchored 2 pixels below the upper edge while the ball sinks by 4% per step, so
  // it grows longer with the number. The ball's radius flickers in a cycle of four.
  x.c.fillPolygon({{W / 2 - r, cy}, {W / 2 + r, cy}, {W / 2 + std::sin(n * 1.f) * W * 0.1f, 2}},
                  Rgba(255, 120, 20, 180));
  x.c.fillCircle(W / 2, cy, r, Rgba(230, 60, 10, 255));
  x.c.fillCircle(W / 2, cy, r * 0.6f, Rgba(255, 220, 80, 255));
  x.debugText(std::to_string(n), {0, x.h - 22, x.w, 20}, 16);
}

void rays(Ctx& x) {
  float W = x.W, H = x.H;
  float r = std::min(W, H) / 2;
  int n = 12;
  for (int k = 0; k < n; ++k) {
    // Twelve rays start 30 degrees apart and are 9 degrees wide, which leaves gaps more than twice
    // as wide as the rays. The soft disc afterwards covers the point where they meet.
    float a0 = k * 2 * kPi / n, a1 = a0 + kPi / n * 0.6f;
    x.c.fillPolygon({{W / 2, H / 2},
                     {W / 2 + std::cos(a0) * r, H / 2 + std::sin(a0) * r},
                     {W / 2 + std::cos(a1) * r, H / 2 + std::sin(a1) * r}},
                    Rgba(255, 240, 150, 120));
  }
  x.c.radial(W / 2, H / 2, r * 0.5f, Rgba(255, 255, 200, 200), Rgba(255, 255, 200, 0));
}

void glow(Ctx& x) {
  float W = x.W, H = x.H;
  x.c.radial(W / 2, H / 2, std::min(W, H) / 2, Rgba(255, 255, 230, 255), Rgba(255, 220, 120, 0));
}

void spotRing(Ctx& x) {
  float W = x.W, H = x.H;
  x.c.ring(W / 2, H / 2, std::min(W, H) * 0.48f, std::min(W, H) * 0.1f, Rgba(255, 255, 120, 240));
  x.c.ring(W / 2, H / 2, std::min(W, H) * 0.38f, 2, Rgba(255, 255, 255, 200));
}

void anim(Ctx& x) {
  int frame = x.count > 1 ? x.index : x.nameNumber();
  float W = x.W, H = x.H;
  // The cast avoids an integer division, which would give 0 for each frame. Progress starts at 0
  // and stays below 1: with 4 frames the star moves from 25% to 62.5% of the width. A single
  // picture puts it in the middle.
  float t = x.count > 1 ? static_cast<float>(frame) / x.count : 0.5f;
  x.c.star(W * (0.25f + 0.5f * t), H * 0.45f, std::min(W, H) * 0.25f, std::min(W, H) * 0.1f, 5, t, x.base);
  x.debugMarker();
  x.debugText(x.label(), {0, x.h * 3 / 4, x.w, x.h / 4}, std::max(8, x.h / 6));
}

}  // namespace resgen::paint
