// Ground, map tiles, obstacles and the season backdrops.
#include <cstdint>
#include <tuple>

#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

namespace {

// A small deterministic random source, so every build paints the same bytes.
struct Dice {
  uint32_t s;
  // The multiplication spreads neighbouring seeds far apart, and the added constant keeps seed 0
  // from starting at state 0. Unsigned arithmetic wraps, which both this and next rely on.
  explicit Dice(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  float next() {
    s = s * 1664525u + 1013904223u;
    // Bits 8 to 23 are used because the lowest bits of such a generator repeat after very few
    // steps. Dividing by 65535 makes both 0 and 1 possible, so in can return either of its bounds.
    return static_cast<float>((s >> 8) & 0xffff) / 65535.f;
  }
  // Each call moves the shared state on, so adding or removing a draw changes the values of those
  // that follow in the same picture.
  float in(float a, float b) { return a + (b - a) * next(); }
};

// The first four colours serve the ground tiles, the last four the backdrop; the season painter
// also darkens hill for its foreground.
struct SeasonLook {
  Rgba grass, grassB, soil, path, sky, skyLow, hill, hillFar;
};

SeasonLook look(const std::string& s) {
  if (s == "summer")
    return {Rgba(86, 168, 58, 255),  Rgba(98, 178, 64, 255),   Rgba(128, 84, 48, 255), Rgba(214, 184, 128, 255),
            Rgba(70, 160, 240, 255), Rgba(180, 225, 255, 255), Rgba(70, 150, 50, 255), Rgba(120, 180, 110, 255)};
  if (s == "autumn")
    return {Rgba(176, 172, 72, 255),  Rgba(188, 180, 80, 255),  Rgba(126, 80, 44, 255),  Rgba(206, 170, 118, 255),
            Rgba(240, 170, 110, 255), Rgba(255, 224, 170, 255), Rgba(196, 120, 40, 255), Rgba(210, 160, 110, 255)};
  if (s == "winter")
    return {Rgba(232, 240, 248, 255), Rgba(222, 234, 246, 255), Rgba(120, 94, 80, 255),   Rgba(196, 190, 186, 255),
            Rgba(150, 180, 220, 255), Rgba(225, 235, 250, 255), Rgba(240, 246, 252, 255), Rgba(196, 212, 232, 255)};
  // Spring is the fallback for any text other than the three names above, in agreement with
  // seasonOf.
  return {Rgba(128, 196, 70, 255),  Rgba(140, 204, 78, 255),  Rgba(134, 88, 50, 255),  Rgba(222, 194, 136, 255),
          Rgba(120, 200, 250, 255), Rgba(210, 240, 255, 255), Rgba(110, 190, 70, 255), Rgba(160, 210, 130, 255)};
}

// Grass blades (or snow sparkles) scattered over the box, away from its edges
// so neighbouring tiles meet without seams.
void grass(Canvas& c, Box b, Rgba base, uint32_t seed, bool snow, bool flowers, bool leaves = false) {
  Dice d(seed);
  c.fillRect(b, base);
  // One blade for about 60 square pixels, so a tile of 64 by 64 gets 4096 / 60 = 68.
  int n = b.w * b.h / 60;
  for (int k = 0; k < n; ++k) {
    // The margin is larger at the top than at the bottom because blades grow upward from this
    // point.
    float x = d.in(b.x + 3.f, b.x + b.w - 3.f), y = d.in(b.y + 5.f, b.y + b.h - 2.f);
    if (snow) {
      c.fillCircle(x, y, d.in(0.6f, 1.4f), d.next() < 0.5f ? Rgba(200, 215, 235, 200) : Rgba(255, 255, 255, 230));
      // Sparkles take the place of blades, so a snowy tile uses up the random numbers differently
      // from a grassy one with the same seed.
      continue;
    }
    Rgba col = d.next() < 0.5f ? darker(base, 0.78f) : lighter(base, 0.22f);
    float lean = d.in(-1.5f, 1.5f);
    c.line({x, y}, {x + lean, y - d.in(3.f, 5.5f)}, 1.3f, col);
  }
  if (leaves) {
    for (int k = 0; k < 4; ++k) {
      float x = d.in(b.x + 6.f, b.x + b.w - 6.f), y = d.in(b.y + 6.f, b.y + b.h - 6.f);
      Rgba leaf = k % 2 ? Rgba(220, 110, 40, 255) : Rgba(200, 60, 40, 255);
      // One turn is shared by both ellipses; a second draw would set the light leaf at an angle to
      // its dark outline.
      float turn = d.in(0, kPi);
      rotatedEllipse(c, x, y, 3.2f, 1.6f, turn, darker(leaf, 0.6f));
      rotatedEllipse(c, x, y, 2.6f, 1.1f, turn, leaf);
    }
  }
  if (flowers) {
    for (int k = 0; k < 2; ++k) {
      float x = d.in(b.x + 8.f, b.x + b.w - 8.f), y = d.in(b.y + 8.f, b.y + b.h - 8.f);
      Rgba petal = d.next() < 0.5f ? Rgba(255, 255, 255, 255) : Rgba(255, 220, 80, 255);
      // Petals sit 72 degrees apart on a circle of radius 2, and the centre is painted last to
      // cover where they meet.
      for (int p = 0; p < 5; ++p) {
        float a = p * 2 * kPi / 5;
        c.fillCircle(x + std::cos(a) * 2.f, y + std::sin(a) * 2.f, 1.6f, petal);
      }
      c.fillCircle(x, y, 1.3f, Rgba(240, 150, 40, 255));
    }
  }
}

void soil(Canvas& c, Box b, Rgba base, uint32_t seed, bool snow) {
  Dice d(seed);
  c.fillRect(b, base);
  // Furrows: dark grooves with light ridges.
  for (int y = b.y + 6; y < b.y + b.h; y += 12) {
    c.fillRoundRect({b.x + 3, y, b.w - 6, 4}, 2, darker(base, 0.7f));
    c.fillRoundRect({b.x + 3, y + 4, b.w - 6, 3}, 1.5f, lighter(base, 0.15f));
  }
  for (int k = 0; k < 6; ++k)
    c.fillCircle(d.in(b.x + 4.f, b.x + b.w - 4.f), d.in(b.y + 4.f, b.y + b.h - 4.f), d.in(0.8f, 1.6f),
                 lighter(base, 0.3f));
  // Patches of snow go on after the furrows and crumbs and are slightly translucent, so the soil's
  // pattern remains visible under them.
  if (snow)
    for (int k = 0; k < 10; ++k)
      c.fillEllipse(d.in(b.x + 5.f, b.x + b.w - 5.f), d.in(b.y + 5.f, b.y + b.h - 5.f), d.in(2.f, 4.f), 1.5f,
                    Rgba(250, 252, 255, 200));
}

void dirtPath(Canvas& c, Box b, Rgba base, uint32_t seed) {
  Dice d(seed);
  c.fillRect(b, base);
  // Faint stains first, pebbles after, so that no stain darkens a stone. All of them are placed a
  // few pixels inside the tile.
  for (int k = 0; k < 14; ++k)
    c.fillEllipse(d.in(b.x + 4.f, b.x + b.w - 4.f), d.in(b.y + 4.f, b.y + b.h - 4.f), d.in(2.f, 5.f), d.in(1.f, 2.5f),
                  withAlpha(darker(base, 0.85f), 160));
  for (int k = 0; k < 5; ++k) {
    float x = d.in(b.x + 6.f, b.x + b.w - 6.f), y = d.in(b.y + 6.f, b.y + b.h - 6.f), r = d.in(1.5f, 3.f);
    // The same ellipse in a darker tone, 0.8 pixels lower, gives the pebble its shadow; the stone
    // then covers the rest of it.
    c.fillEllipse(x, y + 0.8f, r, r * 0.7f, darker(base, 0.6f));
    c.fillEllipse(x, y, r, r * 0.7f, Rgba(190, 180, 170, 255));
  }
}

}  // namespace

void ground(Ctx& x) {
  // The season comes from the caption here, while groundTiles takes it from the file name. The
  // constant seed 7 repeats the same scatter for pictures of equal size and season.
  std::string s = seasonOf(x.caption);
  SeasonLook l = look(s);
  grass(x.c, x.all(), l.grass, 7, s == "winter", s == "spring", s == "autumn");
  x.debugLabel();
}

void groundTiles(Ctx& x) {
  std::string s = seasonOf(x.shortName());
  SeasonLook l = look(s);
  bool snow = s == "winter";
  // The index shifts the seed by 31, so cells of one sheet do not share a pattern. The rest
  // depends on the season and not on the file, so two sheets of one season with equal cells match.
  uint32_t seed = static_cast<uint32_t>(x.index * 31 + pick(s, 97));
  switch (x.index) {
    case 0:
      grass(x.c, x.all(), l.grass, seed, snow, s == "spring", s == "autumn");
      break;
    case 1:
      grass(x.c, x.all(), l.grassB, seed, snow, false, false);
      break;
    case 2:
      soil(x.c, x.all(), l.soil, seed, snow);
      break;
    // Cell 3 and any later ones are paths. Paths take no snow flag; their winter look comes from
    // the colour alone.
    default:
      dirtPath(x.c, x.all(), l.path, seed);
      break;
  }
  x.debugMarker();
  x.debugText(x.caption, {0, x.h - 16, x.w, 14}, 11);
}

void obstacles(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  const std::string& k = x.caption;
  // The shadow is laid first so the obstacle stands on it. Shapes below are mostly fractions of
  // the cell and scale with it, while thin lines and small dots keep a fixed pixel size.
  shadow(c, W / 2, H * 0.86f, W * 0.38f, H * 0.09f);
  if (k == "rock") {
    std::vector<Pt> stone = {{W * 0.12f, H * 0.84f}, {W * 0.18f, H * 0.5f},  {W * 0.38f, H * 0.3f},
                             {W * 0.62f, H * 0.28f}, {W * 0.84f, H * 0.46f}, {W * 0.9f, H * 0.84f}};
    c.fillPolygon(stone, Rgba(80, 84, 96, 255));
    // The outline is shrunk towards (W / 2, 0.6H) and painted again in light grey. The base moves
    // from 0.84H to about 0.81H, which leaves a dark rim underneath as well.
    for (auto& p : stone) p = {W / 2 + (p.x - W / 2) * 0.9f, H * 0.6f + (p.y - H * 0.6f) * 0.88f};
    c.fillPolygon(stone, Rgba(150, 154, 166, 255));
    c.fillPolygon({{W * 0.3f, H * 0.42f}, {W * 0.5f, H * 0.33f}, {W * 0.62f, H * 0.36f}, {W * 0.4f, H * 0.5f}},
                  Rgba(200, 204, 214, 255));
    c.line({W * 0.55f, H * 0.55f}, {W * 0.66f, H * 0.7f}, 1.5f, Rgba(90, 94, 106, 255));
    c.fillEllipse(W * 0.3f, H * 0.78f, W * 0.1f, H * 0.05f, Rgba(90, 160, 70, 220));
  } else if (k == "bush") {
    Rgba leaf(60, 150, 60, 255);
    // The dark circles are finished before any green one is drawn. Pairing them in one loop would
    // let the rim of a later clump cut across an earlier one; this way only the outer silhouette
    // is outlined.
    for (auto [bx, by, r] : {std::tuple{0.3f, 0.62f, 0.22f}, {0.7f, 0.62f, 0.22f}, {0.5f, 0.45f, 0.27f}})
      c.fillCircle(W * bx, H * by, W * r + 2, darker(leaf, 0.45f));
    for (auto [bx, by, r] : {std::tuple{0.3f, 0.62f, 0.22f}, {0.7f, 0.62f, 0.22f}, {0.5f, 0.45f, 0.27f}}) {
      c.fillCircle(W * bx, H * by, W * r, leaf);
      c.fillCircle(W * bx - W * r * 0.3f, H * by - W * r * 0.35f, W * r * 0.45f, lighter(leaf, 0.25f));
    }
    for (auto [bx, by] : {std::pair{0.36f, 0.5f}, {0.62f, 0.42f}, {0.74f, 0.64f}, {0.44f, 0.7f}})
      c.fillCircle(W * bx, H * by, W * 0.035f, Rgba(220, 40, 60, 255));
  } else if (k == "stump") {
    Rgba bark(120, 78, 42, 255);
    c.fillRoundRect({static_cast<int>(W * 0.22f), static_cast<int>(H * 0.38f), static_cast<int>(W * 0.56f),
                     static_cast<int>(H * 0.46f)},
                    W * 0.06f, darker(bark, 0.55f));
    c.fillRoundRect({static_cast<int>(W * 0.24f), static_cast<int>(H * 0.4f), static_cast<int>(W * 0.52f),
                     static_cast<int>(H * 0.42f)},
                    W * 0.05f, bark);
    for (float bx : {0.33f, 0.46f, 0.6f}) c.line({W * bx, H * 0.5f}, {W * bx, H * 0.78f}, 1.5f, darker(bark, 0.65f));
    // The cut surface comes after the trunk and hides its straight upper edge, so the stump reads
    // as a cylinder seen from slightly above.
    c.fillEllipse(W / 2, H * 0.4f, W * 0.28f, H * 0.1f, darker(bark, 0.55f));
    c.fillEllipse(W / 2, H * 0.4f, W * 0.26f, H * 0.085f, Rgba(222, 186, 130, 255));
    c.ring(W / 2, H * 0.4f, W * 0.15f, 1.2f, Rgba(170, 120, 70, 255));
    c.fillEllipse(W / 2, H * 0.4f, W * 0.04f, H * 0.02f, Rgba(170, 120, 70, 255));
  } else if (k == "tree") {
    Rgba leaf(50, 140, 60, 255);
    c.fillRect({static_cast<int>(W * 0.44f), static_cast<int>(H * 0.56f), static_cast<int>(W * 0.12f),
                static_cast<int>(H * 0.3f)},
               Rgba(110, 70, 36, 255));
    c.fillCircle(W / 2, H * 0.38f, W * 0.34f, darker(leaf, 0.45f));
    c.fillCircle(W / 2, H * 0.38f, W * 0.32f, leaf);
    c.fillCircle(W * 0.4f, H * 0.3f, W * 0.16f, lighter(leaf, 0.2f));
    c.fillCircle(W * 0.36f, H * 0.26f, W * 0.06f, lighter(leaf, 0.45f));
    for (auto [bx, by] : {std::pair{0.62f, 0.3f}, {0.56f, 0.5f}, {0.36f, 0.48f}})
      c.fillCircle(W * bx, H * by, W * 0.04f, Rgba(240, 70, 50, 255));
  } else if (k == "pumpkin") {
    Rgba orange(240, 140, 30, 255);
    c.fillEllipse(W / 2, H * 0.6f, W * 0.4f, H * 0.28f, darker(orange, 0.5f));
    // The middle lobe is last in the list so that it overlaps both side lobes. Comparing with 0.f
    // is exact here because bx is that very literal.
    for (float bx : {-0.22f, 0.22f, 0.f})
      c.fillEllipse(W * (0.5f + bx), H * 0.6f, W * 0.17f, H * 0.26f, bx == 0.f ? lighter(orange, 0.1f) : orange);
    c.fillEllipse(W * 0.4f, H * 0.5f, W * 0.05f, H * 0.06f, Rgba(255, 255, 255, 90));
    capsule(c, {W * 0.5f, H * 0.36f}, {W * 0.56f, H * 0.22f}, 5, Rgba(80, 120, 40, 255));
    c.fillEllipse(W * 0.66f, H * 0.3f, W * 0.1f, H * 0.05f, Rgba(90, 160, 50, 255));
  } else if (k == "log") {
    Rgba bark(140, 90, 46, 255);
    Box body{static_cast<int>(W * 0.14f), static_cast<int>(H * 0.46f), static_cast<int>(W * 0.72f),
             static_cast<int>(H * 0.34f)};
    c.fillRoundRect(body, H * 0.17f, darker(bark, 0.5f));
    c.fillRoundRect(body.inset(2), H * 0.15f, bark);
    c.line({W * 0.3f, H * 0.56f}, {W * 0.66f, H * 0.56f}, 1.5f, darker(bark, 0.7f));
    c.line({W * 0.26f, H * 0.7f}, {W * 0.6f, H * 0.7f}, 1.5f, darker(bark, 0.7f));
    // The sawn end is painted over the right end of the body, with the dark ellipse slightly
    // larger than the pale one to form a ring of bark.
    c.fillEllipse(W * 0.78f, H * 0.63f, W * 0.1f, H * 0.16f, darker(bark, 0.5f));
    c.fillEllipse(W * 0.78f, H * 0.63f, W * 0.085f, H * 0.14f, Rgba(226, 190, 136, 255));
    c.ring(W * 0.78f, H * 0.63f, W * 0.05f, 1.2f, Rgba(170, 120, 70, 255));
    c.fillEllipse(W * 0.46f, H * 0.47f, W * 0.16f, H * 0.04f, Rgba(250, 252, 255, 220));
  } else if (k == "ice block") {
    Box b{static_cast<int>(W * 0.16f), static_cast<int>(H * 0.24f), static_cast<int>(W * 0.68f),
          static_cast<int>(H * 0.62f)};
    c.fillRoundRect(b, 6, Rgba(70, 130, 190, 255));
    c.fillRoundRect(b.inset(2), 5, Rgba(160, 214, 250, 240));
    c.fillRoundRect({b.x + 2, b.y + 2, b.w - 4, b.h / 3}, 5, Rgba(220, 244, 255, 240));
    c.line({W * 0.3f, H * 0.5f}, {W * 0.44f, H * 0.38f}, 2.5f, Rgba(255, 255, 255, 230));
    c.line({W * 0.5f, H * 0.72f}, {W * 0.7f, H * 0.54f}, 2, Rgba(255, 255, 255, 180));
  } else {
    // A snowman with a carrot nose.
    Rgba snow(248, 250, 255, 255), rim(150, 170, 200, 255);
    // This branch also takes empty and unknown captions. Body before head before scarf: in a
    // square cell the body begins at 0.41H and the head ends at 0.51H, and the scarf at 0.47H
    // covers the overlap.
    c.fillCircle(W / 2, H * 0.66f, W * 0.25f, rim);
    c.fillCircle(W / 2, H * 0.66f, W * 0.23f, snow);
    c.fillCircle(W / 2, H * 0.34f, W * 0.17f, rim);
    c.fillCircle(W / 2, H * 0.34f, W * 0.155f, snow);
    c.fillRect({static_cast<int>(W * 0.38f), static_cast<int>(H * 0.47f), static_cast<int>(W * 0.24f), 3},
               Rgba(220, 50, 50, 255));
    c.fillCircle(W * 0.45f, H * 0.31f, 1.8f, kInk);
    c.fillCircle(W * 0.55f, H * 0.31f, 1.8f, kInk);
    c.fillPolygon({{W * 0.5f, H * 0.35f}, {W * 0.5f, H * 0.39f}, {W * 0.66f, H * 0.38f}}, Rgba(240, 130, 30, 255));
    for (float by : {0.6f, 0.7f}) c.fillCircle(W / 2, H * by, 1.8f, kInk);
    c.fillRect({static_cast<int>(W * 0.38f), static_cast<int>(H * 0.14f), static_cast<int>(W * 0.24f), 3}, kInk);
    c.fillRect({static_cast<int>(W * 0.42f), static_cast<int>(H * 0.04f), static_cast<int>(W * 0.16f),
                static_cast<int>(H * 0.1f)},
               kInk);
  }
  x.debugText(k, {0, x.h - 14, x.w, 13}, 10);
}

void metaTiles(Ctx& x) {
  // The collision layer the game keeps hidden: red for blocked, green for free.
  if (x.index == 0) {
    // The tint is translucent so that tiles beneath remain readable. Index 0 alone is the blocked
    // tile; any other index falls to the green branch.
    x.c.fillRect(x.all(), Rgba(230, 40, 40, 120));
    cross(x);
  } else {
    x.c.fillRect(x.all(), Rgba(40, 200, 60, 120));
  }
  x.debugText(x.caption, {0, x.h - 16, x.w, 14}, 11);
}

void tileTint(Ctx& x) {
  // Alpha 110 tints the tile without hiding it. The light border and the thin green line inside it
  // keep the tile's edge visible on both dark and bright ground.
  x.c.fillRoundRect(x.all(), 6, Rgba(90, 240, 110, 110));
  x.c.strokeRoundRect(x.all(), 6, 3, Rgba(250, 255, 250, 230));
  x.c.strokeRoundRect(x.all().inset(3), 4, 1.5f, Rgba(40, 180, 70, 200));
}

void cross(Ctx& x) {
  float W = x.W, H = x.H;
  // Both dark bars go down before the bright ones, or the second bar's dark edge would cut through
  // the first at the crossing. At a width of 100 the bars are 18 and 12 thick, leaving a rim of 3.
  capsule(x.c, {W * 0.2f, H * 0.2f}, {W * 0.8f, H * 0.8f}, W * 0.18f, Rgba(130, 10, 20, 230));
  capsule(x.c, {W * 0.8f, H * 0.2f}, {W * 0.2f, H * 0.8f}, W * 0.18f, Rgba(130, 10, 20, 230));
  capsule(x.c, {W * 0.2f, H * 0.2f}, {W * 0.8f, H * 0.8f}, W * 0.12f, Rgba(240, 50, 50, 240));
  capsule(x.c, {W * 0.8f, H * 0.2f}, {W * 0.2f, H * 0.8f}, W * 0.12f, Rgba(240, 50, 50, 240));
}

// A landscape: sky, sun or snow, clouds, two rows of hills, and the
// season's trees or flowers along the front.
void season(Ctx& x) {
  std::string s = seasonOf(x.caption);
  SeasonLook l = look(s);
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  // Seeding from the file name gives backdrops of one season different clouds and trees, while
  // each file repeats its own. From here on the layers are painted back to front.
  Dice d(static_cast<uint32_t>(pick(x.shortName(), 1000)));
  c.vgradient(x.all(), l.sky, l.skyLow);
  // Sun.
  float sunX = W * 0.82f, sunY = H * 0.18f, sunR = H * 0.09f;
  c.radial(sunX, sunY, sunR * 2.4f, Rgba(255, 250, 210, 160), Rgba(255, 250, 210, 0));
  c.fillCircle(sunX, sunY, sunR, s == "winter" ? Rgba(255, 250, 235, 255) : Rgba(255, 226, 90, 255));
  // Clouds.
  for (int k = 0; k < 3; ++k) {
    // Clouds start at 15%, 45% and 75% of the width, with the middle one lower. The shift of up to
    // 20 is in pixels, so it weighs more in a small picture.
    float cx = W * (0.15f + 0.3f * k) + d.in(-20, 20), cy = H * (0.14f + 0.08f * (k % 2));
    float r = H * 0.05f;
    for (auto [ox, oy, s2] : {std::tuple{-1.2f, 0.3f, 0.8f}, {0.f, 0.f, 1.1f}, {1.2f, 0.3f, 0.8f}, {0.5f, 0.4f, 0.9f}})
      c.fillCircle(cx + ox * r, cy + oy * r, r * s2, Rgba(255, 255, 255, 235));
  }
  // Far and near hills.
  auto hills = [&](float baseY, float amp, float freq, float phase, Rgba col) {
    // The polygon starts in the bottom left corner, follows the 41 points of the ridge and closes
    // through the bottom right, so the hill is solid down to the edge.
    std::vector<Pt> pts = {{0, H}};
    for (int i = 0; i <= 40; ++i) {
      float px = W * i / 40.f;
      // The sine is mapped to 0..1, so the ridge stays between baseY - amp and baseY. The far row
      // lies between 0.50H and 0.62H, the near one between 0.68H and 0.78H.
      pts.push_back({px, baseY - amp * (0.5f + 0.5f * std::sin(px / W * freq * 2 * kPi + phase))});
    }
    pts.push_back({W, H});
    c.fillPolygon(pts, col);
  };
  hills(H * 0.62f, H * 0.12f, 1.5f, 0.4f, l.hillFar);
  hills(H * 0.78f, H * 0.1f, 2.2f, 2.0f, l.hill);
  // The height is what remains below the rounded start, so the strip reaches the last row whatever
  // the rounding.
  c.fillRect({0, static_cast<int>(H * 0.86f), x.w, x.h - static_cast<int>(H * 0.86f)}, darker(l.hill, 0.9f));
  // Trees along the hills.
  for (int k = 0; k < 7; ++k) {
    float tx = W * (0.06f + 0.145f * k) + d.in(-10, 10), ty = H * (0.74f + d.in(0.f, 0.08f));
    float r = H * d.in(0.045f, 0.07f);
    Rgba crown = s == "autumn"   ? (k % 2 ? Rgba(230, 120, 30, 255) : Rgba(210, 70, 40, 255))
                 : s == "winter" ? Rgba(60, 120, 90, 255)
                                 : (k % 2 ? Rgba(60, 150, 60, 255) : Rgba(40, 130, 70, 255));
    // The trunk goes first and the crown then covers its upper end. It is at least 2 pixels wide,
    // so it does not vanish on small trees.
    c.fillRect({static_cast<int>(tx - r * 0.15f), static_cast<int>(ty), std::max(2, static_cast<int>(r * 0.3f)),
                static_cast<int>(r * 1.2f)},
               Rgba(110, 70, 40, 255));
    if (s == "winter") {
      c.fillPolygon({{tx - r, ty + r * 0.3f}, {tx, ty - r * 1.8f}, {tx + r, ty + r * 0.3f}}, crown);
      // The snow cap shares the fir's tip and is 0.5r wide to each side at its base, where the
      // tree itself is about 0.57r, so a little green shows along the edges.
      c.fillPolygon({{tx - r * 0.5f, ty - r * 0.6f}, {tx, ty - r * 1.8f}, {tx + r * 0.5f, ty - r * 0.6f}},
                    Rgba(250, 252, 255, 255));
    } else {
      c.fillCircle(tx, ty - r * 0.4f, r + 1.5f, darker(crown, 0.5f));
      c.fillCircle(tx, ty - r * 0.4f, r, crown);
      c.fillCircle(tx - r * 0.35f, ty - r * 0.75f, r * 0.35f, lighter(crown, 0.25f));
    }
  }
  // Flowers, falling leaves or snowflakes.
  for (int k = 0; k < 40; ++k) {
    // Snow and leaves may fall anywhere in the picture; flowers are kept to the front strip, which
    // begins at 0.86H.
    float fx = d.in(0, W), fy = s == "winter" || s == "autumn" ? d.in(0, H) : d.in(H * 0.86f, H);
    if (s == "winter") {
      c.fillCircle(fx, fy, d.in(1.f, 2.5f), Rgba(255, 255, 255, 220));
    } else if (s == "autumn") {
      // Leaves that land below 0.6H are skipped, which keeps the hills clear and leaves roughly
      // 60% of the 40.
      if (fy < H * 0.6f) rotatedEllipse(c, fx, fy, 4, 2, d.in(0, kPi), Rgba(230, 130, 40, 220));
    } else {
      Rgba petal = k % 3 == 0 ? Rgba(255, 120, 160, 255) : k % 3 == 1 ? Rgba(255, 230, 90, 255) : kWhite;
      for (int p = 0; p < 5; ++p) {
        float a = p * 2 * kPi / 5;
        c.fillCircle(fx + std::cos(a) * 2.5f, fy + std::sin(a) * 2.5f, 2.f, petal);
      }
      c.fillCircle(fx, fy, 1.6f, Rgba(240, 150, 40, 255));
    }
  }
  if (x.captions) {
    const char* name = s == "spring"   ? "春 spring"
                       : s == "summer" ? "夏 summer"
                       : s == "autumn" ? "秋 autumn"
                                       : "冬 winter";
    x.debugText(name, {0, x.h / 4, x.w, x.h / 4}, x.h / 6, kWhite, 2);
    x.debugText(x.label(), {0, x.h / 2, x.w, x.h / 8}, std::max(12, x.h / 14));
  }
}

}  // namespace resgen::paint
