// Weapons, props, coins, locks, stars and medals.
#include <tuple>

#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

namespace {

// Paints the game's item sprites straight onto the canvas, layer by layer from back to front, so
// the order of the fill calls decides what covers what. A painter taking a Ctx reads the cell's
// size, caption, index or row from it and turns them into proportional coordinates. The weapon and
// prop painters then hand over to drawWeapon and drawProp, which pick a shape by exact comparison
// of the name. Weapon names are matched both here and in drawWeapon, so a new one needs an entry
// in both or it gets the hashed hue or the generic club. Cells without a name are reported through
// unused() and left undrawn.
Rgba weaponTint(const std::string& name) {
  if (name == "报纸卷") return Rgba(200, 200, 190, 255);
  if (name == "椅子腿") return Rgba(190, 130, 70, 255);
  if (name == "棒棒冰") return Rgba(120, 200, 250, 255);
  if (name == "擀面杖") return Rgba(230, 190, 130, 255);
  if (name == "棒球棒") return Rgba(220, 170, 100, 255);
  if (name == "水管") return Rgba(150, 170, 190, 255);
  if (name == "铁扳手") return Rgba(170, 175, 185, 255);
  if (name == "狼牙棒") return Rgba(120, 90, 70, 255);
  if (name == "火焰法杖") return Rgba(240, 110, 40, 255);
  if (name == "电棍") return Rgba(250, 220, 60, 255);
  if (name == "金箍棒") return Rgba(250, 200, 50, 255);
  return hsv(hueOf(name), 0.6f, 0.9f);
}

// Works in two passes, the whole silhouette in a darker tone and then the same puffs in col, so no
// outline shows between overlapping puffs. The puffs span s in width: the outer ones sit at 0.3 s
// with radius 0.2 s, reaching 0.5 s either side. The rim is a fixed 1.5 pixels, whatever s is.
void cloud(Canvas& c, float cx, float cy, float s, Rgba col) {
  for (auto [ox, oy, r] : {std::tuple{-0.3f, 0.05f, 0.2f}, {0.f, -0.06f, 0.27f}, {0.3f, 0.05f, 0.2f}})
    c.fillCircle(cx + ox * s, cy + oy * s, r * s + 1.5f, darker(col, 0.6f));
  c.fillRoundRect(
      {static_cast<int>(cx - s * 0.45f), static_cast<int>(cy), static_cast<int>(s * 0.9f), static_cast<int>(s * 0.22f)},
      s * 0.11f, darker(col, 0.6f));
  for (auto [ox, oy, r] : {std::tuple{-0.3f, 0.05f, 0.2f}, {0.f, -0.06f, 0.27f}, {0.3f, 0.05f, 0.2f}})
    c.fillCircle(cx + ox * s, cy + oy * s, r * s, col);
  // Narrower, shallower and one pixel lower than the dark slab, which leaves a rim below it: at s
  // = 100 the dark slab ends at cy + 22 and this one at cy + 20.
  c.fillRoundRect({static_cast<int>(cx - s * 0.43f), static_cast<int>(cy + 1), static_cast<int>(s * 0.86f),
                   static_cast<int>(s * 0.19f)},
                  s * 0.1f, col);
  c.fillCircle(cx - s * 0.08f, cy - s * 0.16f, s * 0.08f, Rgba(255, 255, 255, 120));
}

// The rim is the same six points scaled away from the centre by 1.15 across and 1.1 down, not an
// even offset. It is therefore thickest far from the centre: the top point moves from 0.5 s to
// 0.55 s above cy.
void boltShape(Canvas& c, float cx, float cy, float s, Rgba col) {
  std::vector<Pt> pts = {{cx + s * 0.08f, cy - s * 0.5f},  {cx - s * 0.22f, cy + s * 0.05f},
                         {cx - s * 0.02f, cy + s * 0.05f}, {cx - s * 0.12f, cy + s * 0.5f},
                         {cx + s * 0.22f, cy - s * 0.08f}, {cx + s * 0.02f, cy - s * 0.08f}};
  std::vector<Pt> rim;
  for (auto& p : pts) rim.push_back({cx + (p.x - cx) * 1.15f, cy + (p.y - cy) * 1.1f});
  c.fillPolygon(rim, darker(col, 0.5f));
  c.fillPolygon(pts, col);
}

// The tail is a triangle whose base spans the ball's full width and whose tip lies 2.6 r from the
// centre along angle. It goes first so the ball hides that base. The highlight is placed in canvas
// coordinates and does not turn with angle.
void fireballShape(Canvas& c, float cx, float cy, float r, float angle) {
  Axis a{{cx, cy}, angle};
  c.fillPolygon({a.at(0, -r), a.at(r * 2.6f, 0), a.at(0, r)}, Rgba(255, 120, 20, 200));
  c.fillCircle(cx, cy, r, Rgba(200, 50, 10, 255));
  c.fillCircle(cx, cy, r * 0.8f, Rgba(250, 110, 20, 255));
  c.fillCircle(cx - r * 0.15f, cy - r * 0.15f, r * 0.45f, Rgba(255, 225, 90, 255));
}

}  // namespace

// Positions along the weapon are fractions of len, 0 at the grip and 1 at the nominal tip.
// Thicknesses are multiples of t, so a weapon keeps its proportions at every size. Some branches
// use fixed colours and ignore tint; an unknown name ends in the last branch, a wooden handle with
// a tinted head.
void drawWeapon(Canvas& c, const std::string& name, Pt grip, float angle, float len) {
  Axis a{grip, angle};
  // At len = 200, t is 17 pixels, so a thickness of 1.1 means 18.7 pixels.
  float t = len * 0.085f;
  Rgba tint = weaponTint(name);
  // Draws one tapering section, r0 thick at u0 and r1 at u1, over its own dark outline. Since the
  // outline sticks out past both ends, a later part lays its rim over an earlier neighbour;
  // swapping calls changes how the joints look.
  auto part = [&](float u0, float u1, float r0, float r1, Rgba col) {
    // The 1.5 floor takes over when t is below about 6.8, that is when len is under 80, so small
    // icons keep a visible outline.
    float rim = std::max(1.5f, t * 0.22f);
    c.fillPolygon(a.band(u0 * len - rim, u1 * len + rim, r0 * t + rim, r1 * t + rim), darker(col, 0.45f));
    c.fillPolygon(a.band(u0 * len, u1 * len, r0 * t, r1 * t), col);
    // Light along one side.
    c.fillPolygon(a.band(u0 * len, u1 * len, r0 * t * 0.25f, r1 * t * 0.25f), withAlpha(lighter(col, 0.5f), 150));
  };
  // The round counterpart of part, with the same rim rule. Its highlight is shifted up and left on
  // the canvas, so the light seems to come from one place however the weapon is turned.
  auto knob = [&](float u, float r, Rgba col) {
    Pt p = a.at(u * len, 0);
    float rim = std::max(1.5f, t * 0.22f);
    c.fillCircle(p.x, p.y, r * t + rim, darker(col, 0.45f));
    c.fillCircle(p.x, p.y, r * t, col);
    c.fillCircle(p.x - r * t * 0.3f, p.y - r * t * 0.3f, r * t * 0.35f, withAlpha(lighter(col, 0.6f), 170));
  };
  Rgba wood(150, 100, 55, 255);
  if (name == "报纸卷") {
    part(0.f, 1.f, 0.9f, 1.1f, Rgba(235, 232, 220, 255));
    // Bands of print start at 0.15, 0.27 and so on up to 0.87, seven in total; the next step,
    // 0.99, would run into the rolled end.
    for (float u = 0.15f; u < 0.95f; u += 0.12f)
      c.fillPolygon(a.band(u * len, u * len + t * 0.4f, t * 0.6f, t * 0.7f), Rgba(120, 120, 130, 200));
    knob(1.f, 1.1f, Rgba(225, 220, 205, 255));
    Pt p = a.at(len, 0);
    c.ring(p.x, p.y, t * 0.7f, std::max(1.f, t * 0.15f), Rgba(150, 150, 150, 255));
  } else if (name == "椅子腿") {
    part(0.f, 0.35f, 0.55f, 0.6f, tint);
    knob(0.36f, 0.9f, tint);
    part(0.38f, 0.7f, 0.7f, 0.8f, tint);
    knob(0.72f, 1.0f, tint);
    part(0.74f, 1.f, 0.95f, 1.f, darker(tint, 0.9f));
  } else if (name == "棒棒冰") {
    part(0.f, 0.4f, 0.35f, 0.35f, Rgba(230, 200, 150, 255));
    // Starts at 0.35 while the stick runs to 0.4, so the ice covers the stick's end and no gap can
    // open.
    part(0.35f, 0.95f, 1.1f, 1.1f, tint);
    knob(0.95f, 1.1f, tint);
    // Stripes go straight to the canvas instead of through part, because a dark rim would break up
    // the body. Their 1.1 has to match the body's thickness to reach its edges.
    c.fillPolygon(a.band(0.55f * len, 0.65f * len, 1.1f * t, 1.1f * t), Rgba(250, 140, 180, 255));
    c.fillPolygon(a.band(0.75f * len, 0.85f * len, 1.1f * t, 1.1f * t), Rgba(250, 250, 250, 255));
  } else if (name == "擀面杖") {
    part(0.f, 0.2f, 0.5f, 0.5f, darker(tint, 0.85f));
    knob(0.02f, 0.6f, darker(tint, 0.85f));
    part(0.2f, 0.82f, 1.05f, 1.05f, tint);
    part(0.82f, 1.f, 0.5f, 0.5f, darker(tint, 0.85f));
    knob(1.f, 0.6f, darker(tint, 0.85f));
  } else if (name == "棒球棒") {
    knob(0.f, 0.75f, tint);
    part(0.f, 0.4f, 0.45f, 0.55f, tint);
    // Picks up at 0.55, where the handle stops, and widens to 1.2, the radius of the knob that
    // rounds off the end. Change these values together or a step appears.
    part(0.4f, 1.f, 0.55f, 1.2f, tint);
    knob(1.f, 1.2f, tint);
    c.fillPolygon(a.band(0.f, 0.28f * len, 0.5f * t, 0.54f * t), Rgba(60, 60, 70, 230));
  } else if (name == "水管") {
    part(0.f, 1.f, 0.75f, 0.75f, tint);
    // Collar centres lie 0.04 inside the ends, so the outer two cover 0 to 0.08 and 0.92 to 1 and
    // stay within the pipe apart from their rims.
    for (float u : {0.04f, 0.5f, 0.96f}) part(u - 0.04f, u + 0.04f, 1.05f, 1.05f, darker(tint, 0.85f));
    Pt p = a.at(len * 0.5f, t * 1.3f);
    c.fillCircle(p.x, p.y, t * 0.4f, Rgba(220, 60, 60, 255));
  } else if (name == "铁扳手") {
    part(0.f, 0.82f, 0.55f, 0.6f, tint);
    part(0.78f, 0.88f, 1.8f, 1.8f, tint);
    // The open jaw: two prongs.
    for (float side : {-1.f, 1.f}) {
      float rim = std::max(1.5f, t * 0.22f);
      // Multiplying the sideways offset by side mirrors the prong. The space between 0.7 t and the
      // axis is left empty on both sides and forms the mouth of the jaw.
      std::vector<Pt> prong = {a.at(len * 0.86f, side * t * 0.7f), a.at(len * 1.02f, side * t * 0.8f),
                               a.at(len * 1.02f, side * t * 1.8f), a.at(len * 0.86f, side * t * 1.8f)};
      // Grown by rim in all four directions, including towards the axis. At len = 200 the inner
      // edge moves from 11.9 to about 8.2 pixels off the axis, so a thicker rim narrows the mouth.
      std::vector<Pt> outline = {
          a.at(len * 0.86f - rim, side * (t * 0.7f - rim)), a.at(len * 1.02f + rim, side * (t * 0.8f - rim)),
          a.at(len * 1.02f + rim, side * (t * 1.8f + rim)), a.at(len * 0.86f - rim, side * (t * 1.8f + rim))};
      c.fillPolygon(outline, darker(tint, 0.45f));
      c.fillPolygon(prong, tint);
    }
    part(0.04f, 0.3f, 0.62f, 0.65f, Rgba(200, 60, 50, 255));
  } else if (name == "狼牙棒") {
    part(0.f, 0.68f, 0.45f, 0.55f, wood);
    Pt head = a.at(len * 0.8f, 0);
    // Nine spikes stand 40 degrees apart, at angles that leave out the weapon's own, so they move
    // with the head but do not rotate with it.
    for (int k = 0; k < 9; ++k) {
      float ang = k * 2 * kPi / 9 + 0.2f;
      auto spike = [&](float tipR, float baseR, float spread, Rgba col) {
        Pt tip{head.x + std::cos(ang) * t * tipR, head.y + std::sin(ang) * t * tipR};
        Pt s1{head.x + std::cos(ang + spread) * t * baseR, head.y + std::sin(ang + spread) * t * baseR};
        Pt s2{head.x + std::cos(ang - spread) * t * baseR, head.y + std::sin(ang - spread) * t * baseR};
        c.fillPolygon({s1, tip, s2}, col);
      };
      // The dark spike spreads 0.32 radians either way, less than half the 0.698 step, so it does
      // not run over its neighbours. The base radius 1.8 has to stay below 1.9, the head's smaller
      // radius, for the ellipses painted next to cover the bases.
      spike(3.5f, 1.8f, 0.32f, Rgba(70, 70, 85, 255));
      spike(3.2f, 1.8f, 0.24f, Rgba(215, 215, 225, 255));
    }
    rotatedEllipse(c, head.x, head.y, t * 2.3f, t * 2.1f, -angle, darker(tint, 0.45f));
    rotatedEllipse(c, head.x, head.y, t * 2.1f, t * 1.9f, -angle, tint);
    c.fillCircle(head.x - t * 0.6f, head.y - t * 0.6f, t * 0.5f, withAlpha(lighter(tint, 0.5f), 160));
  } else if (name == "火焰法杖") {
    part(0.f, 0.82f, 0.4f, 0.5f, Rgba(120, 70, 40, 255));
    part(0.74f, 0.8f, 0.9f, 0.9f, Rgba(230, 190, 60, 255));
    Pt gem = a.at(len * 0.86f, 0);
    // A flame licking up from the gem.
    auto tongue = [&](float r, float reach, Rgba col) {
      // Traces a half circle that bulges back towards the grip, from one side of the axis to the
      // other, then adds a tip reach * t further on. The polygon closes from the tip to the first
      // point.
      std::vector<Pt> pts;
      for (int i = 0; i <= 12; ++i) {
        float ang = kPi * i / 12.f;
        pts.push_back(a.at(len * 0.92f - std::sin(ang) * r * t, std::cos(ang) * r * t));
      }
      pts.push_back(a.at(len * 0.92f + reach * t, 0));
      c.fillPolygon(pts, col);
    };
    // Largest first, so the hotter, smaller tongues stay visible on top. This one ends at 0.92 +
    // 4.2 * 0.085, about 1.28 times len, so callers need room beyond the nominal length.
    tongue(1.5f, 4.2f, Rgba(240, 80, 20, 230));
    tongue(1.1f, 3.2f, Rgba(255, 160, 30, 240));
    tongue(0.6f, 2.2f, Rgba(255, 240, 130, 255));
    // Painted after the flame, so the gem covers the rounded backs of the tongues.
    c.fillCircle(gem.x, gem.y, t * 0.95f, Rgba(140, 20, 30, 255));
    c.fillCircle(gem.x, gem.y, t * 0.75f, Rgba(230, 40, 50, 255));
    c.fillCircle(gem.x - t * 0.25f, gem.y - t * 0.25f, t * 0.25f, kWhite);
  } else if (name == "电棍") {
    part(0.f, 0.4f, 0.6f, 0.6f, Rgba(50, 50, 60, 255));
    part(0.4f, 0.46f, 0.8f, 0.8f, tint);
    part(0.46f, 0.95f, 0.6f, 0.6f, Rgba(70, 70, 85, 255));
    knob(0.95f, 0.75f, tint);
    Pt tip = a.at(len * 1.02f, 0);
    for (int k = 0; k < 3; ++k) {
      // The sine is added to y here and canvas y grows downwards, so the weapon's angle is negated
      // to keep the middle spark in line with the shaft. The other two leave at 0.9 radians to
      // either side.
      float ang = -angle + (k - 1) * 0.9f;
      Pt p1{tip.x + std::cos(ang) * t * 1.2f, tip.y + std::sin(ang) * t * 1.2f};
      Pt p2{tip.x + std::cos(ang + 0.4f) * t * 2.f, tip.y + std::sin(ang + 0.4f) * t * 2.f};
      // The bends swing 0.4 one way and then 0.2 the other while the distance grows, which gives
      // the zigzag. Starting from 1.02 len, a spark ends up to 2.8 t, or about 0.24 len, beyond
      // that.
      Pt p3{tip.x + std::cos(ang - 0.2f) * t * 2.8f, tip.y + std::sin(ang - 0.2f) * t * 2.8f};
      c.line(tip, p1, std::max(1.5f, t * 0.3f), Rgba(255, 250, 150, 255));
      c.line(p1, p2, std::max(1.5f, t * 0.3f), Rgba(255, 250, 150, 255));
      c.line(p2, p3, std::max(1.5f, t * 0.25f), Rgba(255, 250, 150, 255));
    }
  } else if (name == "金箍棒") {
    part(0.f, 1.f, 0.7f, 0.7f, Rgba(210, 40, 40, 255));
    for (float u : {0.f, 0.84f}) part(u, u + 0.16f, 0.85f, 0.85f, tint);
  } else {
    part(0.f, 0.5f, 0.45f, 0.55f, wood);
    // Begins before the handle ends, so the overlap from 0.45 to 0.5 hides the seam.
    part(0.45f, 1.f, 0.9f, 1.1f, tint);
  }
}

// Offsets are fractions of s measured from the centre (cx, cy), so a prop scales as a whole,
// though boxes are cut to whole pixels. A name without a branch gets a plain yellow star.
void drawProp(Canvas& c, const std::string& name, float cx, float cy, float s) {
  if (name == "陷阱") {
    Rgba steel(170, 175, 185, 255);
    c.fillEllipse(cx, cy + s * 0.22f, s * 0.42f, s * 0.14f, Rgba(110, 80, 50, 255));
    for (float side : {-1.f, 1.f}) {
      std::vector<Pt> jaw;
      for (int i = 0; i <= 12; ++i) {
        float ang = kPi + kPi * i / 12.f;
        // The sine runs from 0 to -1 and back, so side 1 gives the upper jaw and side -1 the
        // lower: halfway along, y is cy - 0.28 s or cy + 0.28 s.
        jaw.push_back({cx + std::cos(ang) * s * 0.36f, cy + side * 0.02f * s + std::sin(ang) * s * 0.3f * side});
      }
      c.fillPolygon(jaw, darker(steel, 0.5f));
      for (int k = 0; k < 5; ++k) {
        float tx = cx - s * 0.28f + k * s * 0.14f;
        // Teeth stand on the shared middle line and point into their own jaw, so they have to
        // follow that jaw's fill.
        c.fillPolygon({{tx - s * 0.05f, cy}, {tx + s * 0.05f, cy}, {tx, cy - side * s * 0.1f}}, kWhite);
      }
    }
    c.ring(cx, cy, s * 0.38f, s * 0.05f, steel);
    c.fillCircle(cx, cy, s * 0.07f, Rgba(200, 50, 40, 255));
  } else if (name == "地刺") {
    c.fillRoundRect({static_cast<int>(cx - s * 0.42f), static_cast<int>(cy + s * 0.15f), static_cast<int>(s * 0.84f),
                     static_cast<int>(s * 0.16f)},
                    s * 0.05f, Rgba(110, 80, 50, 255));
    for (int k = 0; k < 3; ++k) {
      float tx = cx + (k - 1) * s * 0.26f, tall = k == 1 ? 0.55f : 0.42f;
      c.fillPolygon({{tx - s * 0.13f, cy + s * 0.18f}, {tx + s * 0.13f, cy + s * 0.18f}, {tx, cy + s * (0.18f - tall)}},
                    Rgba(90, 95, 110, 255));
      // Cut back further on the right than on the left, so the dark triangle beneath shows as a
      // shaded side.
      c.fillPolygon({{tx - s * 0.1f, cy + s * 0.16f}, {tx + s * 0.08f, cy + s * 0.16f}, {tx, cy + s * (0.2f - tall)}},
                    Rgba(200, 205, 215, 255));
    }
  } else if (name == "炸弹") {
    blob(c, cx - s * 0.04f, cy + s * 0.08f, s * 0.32f, s * 0.32f, Rgba(60, 60, 75, 255), 2.f);
    c.fillRect({static_cast<int>(cx + s * 0.05f), static_cast<int>(cy - s * 0.3f), static_cast<int>(s * 0.14f),
                static_cast<int>(s * 0.1f)},
               Rgba(120, 120, 130, 255));
    capsule(c, {cx + s * 0.12f, cy - s * 0.3f}, {cx + s * 0.26f, cy - s * 0.4f}, std::max(2.f, s * 0.04f),
            Rgba(170, 130, 70, 255));
    c.star(cx + s * 0.28f, cy - s * 0.42f, s * 0.13f, s * 0.05f, 8, 0.2f, Rgba(255, 200, 40, 255));
    c.fillCircle(cx + s * 0.28f, cy - s * 0.42f, s * 0.04f, Rgba(255, 255, 220, 255));
  } else if (name == "路障") {
    Rgba leg(120, 120, 130, 255);
    for (float side : {-1.f, 1.f})
      capsule(c, {cx + side * s * 0.3f, cy - s * 0.1f}, {cx + side * s * 0.36f, cy + s * 0.36f}, s * 0.07f, leg);
    Box bar{static_cast<int>(cx - s * 0.45f), static_cast<int>(cy - s * 0.22f), static_cast<int>(s * 0.9f),
            static_cast<int>(s * 0.26f)};
    c.fillRoundRect(bar, s * 0.05f, Rgba(120, 20, 20, 255));
    // The slanted stripes at k = -1 and k = 4 cross the ends of the bar. The clip trims them and
    // keeps the dark border intact.
    c.setClip(bar.inset(2));
    c.fillRect(bar.inset(2), kWhite);
    for (int k = -2; k < 6; ++k) {
      float x0 = bar.x + k * s * 0.2f;
      c.fillPolygon({{x0, static_cast<float>(bar.y + bar.h)},
                     {x0 + s * 0.1f, static_cast<float>(bar.y + bar.h)},
                     {x0 + s * 0.22f, static_cast<float>(bar.y)},
                     {x0 + s * 0.12f, static_cast<float>(bar.y)}},
                    Rgba(230, 50, 40, 255));
    }
    // Has to come before the lamps: they sit above the bar, from 0.34 s to 0.22 s over the centre,
    // and the clip would cut them away.
    c.resetClip();
    c.fillCircle(cx - s * 0.3f, cy - s * 0.28f, s * 0.06f, Rgba(255, 200, 40, 255));
    c.fillCircle(cx + s * 0.3f, cy - s * 0.28f, s * 0.06f, Rgba(255, 200, 40, 255));
  } else if (name == "怒气药水") {
    Rgba glass(200, 230, 255, 255), potion(230, 40, 60, 255);
    c.fillRoundRect({static_cast<int>(cx - s * 0.1f), static_cast<int>(cy - s * 0.42f), static_cast<int>(s * 0.2f),
                     static_cast<int>(s * 0.3f)},
                    s * 0.04f, darker(glass, 0.5f));
    c.fillCircle(cx, cy + s * 0.1f, s * 0.33f, darker(glass, 0.5f));
    c.fillCircle(cx, cy + s * 0.1f, s * 0.3f, glass);
    // Filled after the bulb on purpose. The neck runs from 0.38 s to 0.08 s above the centre and
    // crosses the bulb's top at 0.2 s, so it wipes out the dark rim there and the two read as one
    // bottle.
    c.fillRect({static_cast<int>(cx - s * 0.07f), static_cast<int>(cy - s * 0.38f), static_cast<int>(s * 0.14f),
                static_cast<int>(s * 0.3f)},
               glass);
    c.fillEllipse(cx, cy + s * 0.18f, s * 0.27f, s * 0.2f, potion);
    c.fillRect({static_cast<int>(cx - s * 0.26f), static_cast<int>(cy + s * 0.05f), static_cast<int>(s * 0.52f),
                static_cast<int>(s * 0.12f)},
               potion);
    c.fillRoundRect({static_cast<int>(cx - s * 0.11f), static_cast<int>(cy - s * 0.5f), static_cast<int>(s * 0.22f),
                     static_cast<int>(s * 0.12f)},
                    s * 0.03f, Rgba(170, 120, 70, 255));
    for (auto [bx, by, r] : {std::tuple{-0.08f, 0.12f, 0.04f}, {0.1f, 0.2f, 0.03f}, {0.02f, 0.02f, 0.025f}})
      c.fillCircle(cx + bx * s, cy + by * s, r * s, Rgba(255, 180, 190, 230));
    c.fillEllipse(cx - s * 0.14f, cy - s * 0.02f, s * 0.05f, s * 0.09f, Rgba(255, 255, 255, 170));
  } else if (name == "冰雹") {
    cloud(c, cx, cy - s * 0.18f, s * 0.8f, Rgba(190, 205, 225, 255));
    for (auto [hx, hy] : {std::pair{-0.2f, 0.25f}, {0.05f, 0.36f}, {0.25f, 0.22f}}) {
      c.star(cx + hx * s, cy + hy * s, s * 0.1f, s * 0.075f, 6, 0.3f, Rgba(90, 150, 210, 255));
      c.star(cx + hx * s, cy + hy * s, s * 0.08f, s * 0.06f, 6, 0.3f, Rgba(210, 240, 255, 255));
    }
  } else if (name == "雷电") {
    // The bolt goes before the cloud, whose base hides its top end: the bolt starts near cy - 0.16
    // s, inside the cloud's slab.
    boltShape(c, cx + s * 0.04f, cy + s * 0.14f, s * 0.6f, Rgba(255, 225, 50, 255));
    cloud(c, cx, cy - s * 0.22f, s * 0.8f, Rgba(120, 120, 150, 255));
  } else if (name == "火雨") {
    // The three balls share one angle, so their tails run parallel.
    fireballShape(c, cx - s * 0.22f, cy - s * 0.12f, s * 0.1f, kPi * 0.7f);
    fireballShape(c, cx + s * 0.16f, cy - s * 0.2f, s * 0.09f, kPi * 0.7f);
    fireballShape(c, cx + s * 0.02f, cy + s * 0.2f, s * 0.13f, kPi * 0.7f);
  } else {
    c.star(cx, cy, s * 0.4f, s * 0.18f, 5, 0, Rgba(255, 210, 40, 255));
  }
}

// Rows choose the weapon and columns the moment of the swing, so the name comes from the sheet's
// caption list by row and not from the cell's own caption.
void weaponSwing(Ctx& x) {
  int frame = x.col(), row = x.row();
  auto caps = x.e.captions();
  // Rows beyond the list yield an empty name and so take the same unused path as a blank caption:
  // with three captions, row 3 is left undrawn.
  std::string name = row < static_cast<int>(caps.size()) ? caps[static_cast<std::size_t>(row)] : "";
  if (name.empty()) {
    x.unused();
    return;
  }
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  Pt grip{W * 0.47f, H * 0.78f};
  float len = W * 0.5f;
  // Each frame turns the weapon by 40 degrees from a start of 150: frames 0 to 3 stand at 150,
  // 110, 70 and 30.
  float start = 150.f * kPi / 180.f, angle = (150.f - 40.f * frame) * kPi / 180.f;
  // In frame 0 the angle equals start, so there is no sweep to show.
  if (frame > 0) {
    // A swoosh behind the swing.
    std::vector<Pt> arc;
    int n = 16;
    for (int i = 0; i <= n; ++i) {
      float a = start + (angle - start) * i / n;
      arc.push_back({grip.x + std::cos(a) * len * 1.05f, grip.y - std::sin(a) * len * 1.05f});
    }
    // Returns along the inner edge in reverse, so the outline closes without crossing itself.
    for (int i = n; i >= 0; --i) {
      float a = start + (angle - start) * i / n;
      // The inner radius grows from 0.55 len at the start to 0.9 len at the weapon, while the
      // outer stays at 1.05. The swoosh is thus 0.5 len wide where the swing began and 0.15 len
      // where it is now.
      float r = len * (0.55f + 0.35f * i / n);
      arc.push_back({grip.x + std::cos(a) * r, grip.y - std::sin(a) * r});
    }
    c.fillPolygon(arc, Rgba(255, 255, 255, 90));
  }
  drawWeapon(c, name, grip, angle, len);
  x.debugText(name + " " + std::to_string(frame), {0, static_cast<int>(H * 0.82f), x.w, x.h / 6}, x.h / 9, kWhite, 2);
}

void weaponIcon(Ctx& x) {
  if (x.caption.empty() || x.caption == "-") {
    x.unused();
    return;
  }
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  Rgba tint = weaponTint(x.caption);
  Box b = x.all().inset(std::max(2, x.minSide() / 30));
  float r = x.minSide() / 7.f;
  c.fillRoundRect(b, r, Rgba(120, 80, 40, 255));
  // The second inset leaves the brown plate showing as a border. At a smaller side of 120 the
  // margin is 4 pixels and the border 3; the floor of 2 keeps both present on small icons.
  c.fillRoundRect(b.inset(std::max(2, x.minSide() / 40)), r * 0.85f, Rgba(255, 244, 214, 255));
  // Both ends have the same colour and differ in alpha alone, so the glow fades out without a
  // change of hue.
  c.radial(W / 2, H / 2, x.side() * 0.42f, withAlpha(lighter(tint, 0.55f), 255), withAlpha(lighter(tint, 0.55f), 0));
  // Runs from lower left to upper right. On a square cell the nominal tip lands near 0.75 W, 0.25
  // H, which leaves room for weapons that reach past their length, such as the flaming staff.
  drawWeapon(c, x.caption, {W * 0.24f, H * 0.76f}, 45.f * kPi / 180.f, x.side() * 0.72f);
  c.star(W * 0.8f, H * 0.2f, x.side() * 0.06f, x.side() * 0.02f, 4, 0, Rgba(255, 255, 255, 230));
  x.debugMarker();
  x.debugText(x.caption, {4, static_cast<int>(H * 0.72f), x.w - 8, x.h / 4}, x.h / 6, kWhite, 2);
}

void propIcon(Ctx& x) {
  if (x.caption == "-" || x.caption.empty()) {
    x.unused();
    return;
  }
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  // The hue depends on the caption alone, so renaming a prop also recolours its disc.
  Rgba back = hsv(hueOf(x.caption), 0.35f, 1.f);
  c.fillCircle(W / 2, H / 2, x.side() * 0.46f, darker(back, 0.55f));
  c.fillCircle(W / 2, H / 2, x.side() * 0.43f, back);
  c.fillEllipse(W / 2, H * 0.32f, x.side() * 0.3f, x.side() * 0.14f, Rgba(255, 255, 255, 90));
  drawProp(c, x.caption, W / 2, H / 2, x.side() * 0.72f);
  x.debugMarker();
  x.debugText(x.caption, {2, static_cast<int>(H * 0.7f), x.w - 4, static_cast<int>(H * 0.28f)},
              static_cast<int>(H * 0.2f), kWhite, 2);
}

void coin(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H, r = x.side() * 0.47f;
  c.fillCircle(W / 2, H / 2, r, Rgba(160, 105, 10, 255));
  // Shifting the face up by 0.04 r leaves 0.06 r of dark rim at the top and 0.14 r at the bottom,
  // which makes the coin look thick.
  c.fillCircle(W / 2, H / 2 - r * 0.04f, r * 0.9f, Rgba(255, 200, 40, 255));
  c.ring(W / 2, H / 2 - r * 0.04f, r * 0.7f, std::max(1.f, r * 0.08f), Rgba(220, 150, 20, 255));
  c.star(W / 2, H / 2, r * 0.45f, r * 0.2f, 5, 0, Rgba(230, 160, 20, 255));
  c.fillEllipse(W / 2 - r * 0.35f, H / 2 - r * 0.4f, r * 0.22f, r * 0.12f, Rgba(255, 255, 230, 200));
  x.debugText("金", x.all().inset(static_cast<int>(W * 0.2f)), x.h / 2, Rgba(170, 110, 0, 255), 0);
}

void coins(Ctx& x) {
  if (x.caption == "-") {
    x.unused();
    return;
  }
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  int n = x.index + 1;
  float cw = W * 0.2f, ch = H * 0.1f;
  // Stacks side by side, the tallest in the middle.
  int stacks = n >= 3 ? 3 : n;
  for (int s = 0; s < stacks; ++s) {
    // Shares n among the stacks, gives the remainder to the leftmost ones and adds one coin to the
    // middle. For index 4, n is 5 and the heights are 2, 3 and 1. The picture therefore holds n +
    // 1 coins and is not an exact count.
    int height = n / stacks + (s < n % stacks ? 1 : 0) + (s == stacks / 2 ? 1 : 0);
    // Centres the row whatever the number of stacks: three land at 0.16, 0.5 and 0.84 of W, a
    // single one at 0.5.
    float sx = W / 2 + (s - (stacks - 1) / 2.f) * cw * 1.7f;
    for (int k = 0; k < height; ++k) {
      // Builds from the bottom up, so a higher coin covers the back of the one below and leaves
      // its front edge in view.
      float sy = H * 0.8f - k * ch * 0.9f;
      c.fillEllipse(sx, sy + 2, cw, ch, Rgba(160, 105, 10, 255));
      c.fillEllipse(sx, sy, cw, ch, Rgba(255, 200, 40, 255));
      c.ring(sx, sy, std::min(cw, ch) * 0.95f, 1.2f, Rgba(220, 150, 20, 255));
    }
  }
  c.star(W * 0.82f, H * 0.22f, H * 0.1f, H * 0.035f, 4, 0, Rgba(255, 255, 220, 240));
  x.debugMarker();
  x.debugText(x.label(), {0, 0, x.w, x.h / 5}, x.h / 6);
}

// The level lock: shut, shaking (a tap on a locked level), broken open.
void lock(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  Rgba metal(235, 185, 60, 255);
  float s = std::min(W, H) * 0.78f;
  // Indexes other than 1 and 2 fall through to the lock at rest.
  if (x.index == 1) {
    padlock(c, W / 2 + W * 0.06f, H * 0.52f, s, metal);
    for (float side : {-1.f, 1.f})
      for (int k = 0; k < 2; ++k)
        capsule(c, {W / 2 + side * W * (0.4f + 0.06f * k), H * (0.45f + 0.1f * k)},
                {W / 2 + side * W * (0.44f + 0.06f * k), H * (0.55f + 0.1f * k)}, 3, Rgba(255, 255, 255, 220));
  } else if (x.index == 2) {
    padlock(c, W / 2, H * 0.55f, s, metal, true);
    capsule(c, {W * 0.45f, H * 0.52f}, {W * 0.52f, H * 0.64f}, 3, kInk);
    // Continues from the exact end of the first stroke; move that shared point in both calls or
    // the crack splits in two.
    capsule(c, {W * 0.52f, H * 0.64f}, {W * 0.47f, H * 0.76f}, 3, kInk);
    for (auto [fx, fy] : {std::pair{0.2f, 0.3f}, {0.8f, 0.26f}, {0.86f, 0.6f}})
      c.star(W * fx, H * fy, W * 0.05f, W * 0.02f, 4, 0.4f, Rgba(255, 240, 150, 255));
  } else {
    padlock(c, W / 2, H * 0.52f, s, metal);
  }
  x.debugMarker();
  x.debugCaption({0, static_cast<int>(H * 0.05f), x.w, static_cast<int>(H * 0.2f)});
  x.debugLabel();
}

void star(Ctx& x) {
  float W = x.W, H = x.H, S = x.side();
  // The centre is below the middle because a five-pointed star with one point up reaches a full
  // radius upwards but only about 0.81 of it downwards.
  x.c.star(W / 2, H * 0.53f, S * 0.48f, S * 0.22f, 5, 0, Rgba(180, 110, 0, 255));
  x.c.star(W / 2, H * 0.53f, S * 0.42f, S * 0.19f, 5, 0, Rgba(255, 215, 40, 255));
  x.c.star(W / 2 - S * 0.04f, H * 0.5f, S * 0.2f, S * 0.09f, 5, 0, Rgba(255, 245, 150, 255));
}

void starSlot(Ctx& x) {
  float W = x.W, H = x.H, S = x.side();
  x.c.fillCircle(W / 2, H / 2, S * 0.48f, Rgba(90, 60, 40, 200));
  // Both discs are partly transparent, so the inner one mixes with the outer and with the
  // background instead of replacing them.
  x.c.fillCircle(W / 2, H / 2, S * 0.44f, Rgba(60, 40, 30, 200));
  x.c.star(W / 2, H * 0.53f, S * 0.38f, S * 0.16f, 5, 0, Rgba(120, 100, 80, 255));
}

// Story prizes: a three-star rosette and a medal on a ribbon.
void badge(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H, S = x.side();
  // Index 0 gets the red ribbon, the scalloped edge and three stars; other indexes get blue, no
  // edge and one star.
  Rgba ribbon = x.index == 0 ? Rgba(220, 60, 60, 255) : Rgba(60, 120, 220, 255);
  // Each tail ends in a notch, its middle point at 0.86 H between corners at 0.95 H. The straight
  // tops at 0.5 H disappear behind the disc, so the disc has to be painted later.
  for (float side : {-1.f, 1.f})
    c.fillPolygon({{W / 2 + side * S * 0.08f, H * 0.5f},
                   {W / 2 + side * S * 0.3f, H * 0.5f},
                   {W / 2 + side * S * 0.26f, H * 0.95f},
                   {W / 2 + side * S * 0.17f, H * 0.86f},
                   {W / 2 + side * S * 0.1f, H * 0.95f}},
                  ribbon);
  float cy = H * 0.42f, r = S * 0.34f;
  if (x.index == 0) c.star(W / 2, cy, r * 1.15f, r * 0.95f, 14, 0, darker(ribbon, 0.8f));
  c.fillCircle(W / 2, cy, r, Rgba(170, 110, 0, 255));
  c.fillCircle(W / 2, cy, r * 0.9f, Rgba(255, 205, 50, 255));
  c.ring(W / 2, cy, r * 0.72f, 1.5f, Rgba(220, 150, 20, 255));
  int stars = x.index == 0 ? 3 : 1;
  for (int s = 0; s < stars; ++s) {
    // Three stars sit at -0.55 r, 0 and 0.55 r with the outer two slightly lower, in a shallow
    // arch. With one star both offsets are zero and it stays in the centre.
    float sx = W / 2 + (s - (stars - 1) / 2.f) * r * 0.55f, sy = cy + (stars > 1 && s != 1 ? r * 0.08f : 0.f);
    float so = stars > 1 ? r * 0.3f : r * 0.5f;
    c.star(sx, sy, so, so * 0.45f, 5, 0, Rgba(255, 250, 220, 255));
  }
  x.debugMarker();
  x.debugCaption({0, static_cast<int>(H * 0.72f), x.w, static_cast<int>(H * 0.26f)});
}

void bomb(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  blob(c, W / 2, H * 0.6f, W * 0.34f, W * 0.34f, Rgba(60, 60, 75, 255), 2.f);
  capsule(c, {W / 2 + W * 0.1f, H * 0.3f}, {W * 0.72f, H * 0.16f}, 3, Rgba(170, 130, 70, 255));
  // The fuse tip is the part that changes between frames: a bright burst at index 0, a small ember
  // otherwise.
  if (x.index == 0) {
    c.star(W * 0.74f, H * 0.14f, W * 0.15f, W * 0.06f, 8, 0, Rgba(255, 200, 40, 255));
    c.fillCircle(W * 0.74f, H * 0.14f, W * 0.05f, Rgba(255, 255, 220, 255));
  } else {
    c.fillCircle(W * 0.74f, H * 0.14f, W * 0.07f, Rgba(255, 90, 20, 255));
  }
  x.debugText(std::to_string(x.index), {0, static_cast<int>(H * 0.5f), x.w, x.h / 4}, x.h / 5);
}

void spikes(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  // Sets how far the spikes stand out: the dark tips reach 0.69 H at index 0 and 0.45 H otherwise,
  // while the bases stay put.
  float up = x.index == 0 ? 0.35f : 0.75f;
  c.fillEllipse(W / 2, H * 0.9f, W * 0.48f, H * 0.08f, Rgba(90, 60, 30, 200));
  for (int k = 0; k < 4; ++k) {
    float cx = W * (0.14f + 0.24f * k);
    c.fillPolygon({{cx - W * 0.11f, H * 0.92f}, {cx + W * 0.11f, H * 0.92f}, {cx, H * (0.9f - up * 0.6f)}},
                  Rgba(80, 85, 100, 255));
    // Its right edge is pulled in more than its left, which leaves a darker strip as the shaded
    // side.
    c.fillPolygon({{cx - W * 0.08f, H * 0.9f}, {cx + W * 0.06f, H * 0.9f}, {cx - W * 0.005f, H * (0.92f - up * 0.6f)}},
                  Rgba(200, 205, 220, 255));
  }
  x.debugText(std::to_string(x.index), {0, 0, x.w, x.h / 4}, x.h / 5);
}

namespace {

// One wooden picket standing on `foot` (y grows downwards).
void picket(Canvas& c, float cx, float foot, float w, float h, Rgba wood) {
  // The shoulders lie half a width below the tip, so the top slopes at 45 degrees. The height has
  // to exceed w / 2 for a straight part to remain.
  c.fillPolygon({{cx - w / 2, foot},
                 {cx + w / 2, foot},
                 {cx + w / 2, foot - h + w / 2},
                 {cx, foot - h},
                 {cx - w / 2, foot - h + w / 2}},
                darker(wood, 0.6f));
  // Inset by fixed pixels, 1.5 on each side, so a picket must be wider than 3 pixels; the fence's
  // minimum of 6 ensures that.
  c.fillPolygon({{cx - w / 2 + 1.5f, foot - 1},
                 {cx + w / 2 - 1.5f, foot - 1},
                 {cx + w / 2 - 1.5f, foot - h + w / 2 + 1},
                 {cx, foot - h + 2},
                 {cx - w / 2 + 1.5f, foot - h + w / 2 + 1}},
                wood);
}

void rail(Canvas& c, float x0, float x1, float y, float t, Rgba wood) {
  // Start and width are cut to whole pixels separately, so the right end can fall nearly two
  // pixels short of x1.
  c.fillRect({static_cast<int>(x0), static_cast<int>(y - t / 2), static_cast<int>(x1 - x0), static_cast<int>(t)},
             darker(wood, 0.7f));
}

}  // namespace

// The fence round the garden: transparent inside, so the plots show through;
// the back half is drawn under the monsters, the front half over them.
void fence(Ctx& x) {
  Canvas& c = x.c;
  const float W = x.W, H = x.H;
  const Rgba wood(196, 140, 82, 255);
  // The sprite's short name decides the half: containing "Up" gives the back, anything else the
  // front.
  const bool back = x.shortName().find("Up") != std::string::npos;
  const float pw = std::max(6.f, W / 14), ph = std::max(10.f, H * 0.28f);
  // The back row's foot is one picket height plus 2 down, which puts its tips at y = 2, just
  // inside the cell.
  const float topFoot = ph + 2, bottomFoot = H - 1;
  if (back) {
    // Rails come before the pickets, so the boards appear nailed on in front of them.
    rail(c, pw / 2, W - pw / 2, topFoot - ph * 0.35f, 3, wood);
    rail(c, pw / 2, W - pw / 2, topFoot - ph * 0.75f, 3, wood);
    // A step of 1.4 widths leaves gaps of 0.4. The extra half pixel absorbs rounding from the
    // repeated additions. At W = 140 there are ten pickets, the last centred at 131.
    for (float cx = pw / 2; cx <= W - pw / 2 + 0.5f; cx += pw * 1.4f) picket(c, cx, topFoot, pw, ph, wood);
    // The sides' upper halves.
    for (float foot = topFoot + ph * 0.8f; foot < H * 0.55f; foot += ph * 0.8f) {
      picket(c, pw / 2, foot, pw, ph, wood);
      picket(c, W - pw / 2, foot, pw, ph, wood);
    }
  } else {
    // Starts one step below 0.55 H, where the back half stops, so the halves join. At H = 200 the
    // back's side picket stands at 102.8 and this one at 154.8 with its tip at 98.8, so they
    // overlap. Going downwards lets nearer pickets cover farther ones.
    for (float foot = H * 0.55f + ph * 0.8f; foot < bottomFoot - ph * 0.4f; foot += ph * 0.8f) {
      picket(c, pw / 2, foot, pw, ph, wood);
      picket(c, W - pw / 2, foot, pw, ph, wood);
    }
    rail(c, pw / 2, W - pw / 2, bottomFoot - ph * 0.35f, 3, wood);
    rail(c, pw / 2, W - pw / 2, bottomFoot - ph * 0.75f, 3, wood);
    // The front row comes last, over the side pickets, because it is nearest to the viewer.
    for (float cx = pw / 2; cx <= W - pw / 2 + 0.5f; cx += pw * 1.4f) picket(c, cx, bottomFoot, pw, ph, wood);
  }
  x.debugLabel();
}

}  // namespace resgen::paint
