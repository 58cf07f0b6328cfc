// Monsters, bosses, the vegetables the player guards, faces and the hand.
#include <tuple>

#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

namespace {

// Paints the figures of the game procedurally, one picture or grid cell per call, onto the canvas
// that the passed context carries. The entry painters turn the cell's row, column or index into a
// kind and a pose, then hand over to a shared routine: monster and boss to creature, plot and
// vegetable to drawVeg, which builds its foliage with leaf. Nothing is kept between calls apart
// from constant tables, so the same cell gives the same parameters whatever was painted before.
// Shapes are laid down back to front, a darker and slightly larger one first to leave a rim, so
// the order of the drawing calls matters. Sizes are fractions of the cell, with pixel minimums for
// thin strokes.
const Rgba kMonsterColours[] = {Rgba(130, 200, 80, 255), Rgba(160, 110, 215, 255), Rgba(80, 165, 235, 255),
                                Rgba(245, 155, 55, 255), Rgba(240, 120, 170, 255), Rgba(60, 190, 170, 255),
                                Rgba(225, 85, 75, 255),  Rgba(230, 205, 65, 255)};

// One monster: `kind` picks the body, colour and extras, `frame` 0 and 1
// walk, 2 is the hit pose.
void creature(Ctx& x, int kind, int frame, bool isBoss) {
  // Everything below is measured in `size`, not in the full side. A boss gives up the top 14% for
  // its crown and is scaled to the remaining 86%, so a new body part must use `size` and `top` to
  // stay in proportion for both.
  Canvas& c = x.c;
  float S = x.side();
  float top = isBoss ? S * 0.14f : 0.f;  // room for the crown
  float size = S - top;
  float cx = x.W / 2;
  // Shape repeats every 6 kinds, while the extra moves on by 7, that is by 3 modulo 4, over the
  // same distance. Kinds 0, 6, 12 and 18 therefore share shape 0 but get extras 0, 3, 2 and 1.
  int shape = kind % 6;
  int extra = (kind / 6 + kind) % 4;
  // Multiplying by 5, which has no common factor with 8, gives kinds 0 to 7 eight different
  // colours. Kind 8 lands on the colour of kind 0 again, so kinds from 8 are darkened and kinds
  // from 16 lightened to keep them apart. The boss offset of 3 separates a boss from a monster
  // drawn with the same kind.
  Rgba body = kMonsterColours[(kind * 5 + (isBoss ? 3 : 0)) % 8];
  if (kind >= 8) body = kind >= 16 ? lighter(body, 0.2f) : darker(body, 0.85f);
  bool hit = frame == 2;
  float bob = frame == 1 ? -size * 0.035f : 0.f;
  float squash = hit ? 0.9f : 1.f;
  float tilt = hit ? size * 0.05f : 0.f;
  float feetY = top + size * 0.9f;
  float by = top + size * 0.58f + bob;  // body centre
  float rx = size * 0.3f, ry = size * 0.27f;
  if (shape == 1) rx *= 0.82f, ry *= 1.12f;
  if (shape == 2) rx *= 1.18f, ry *= 0.85f;
  // Dividing one radius and multiplying the other keeps the area of the body: on a hit, radii of
  // 0.30 and 0.27 become about 0.33 and 0.24, wider and flatter. In the walk poses squash is 1 and
  // changes nothing.
  rx /= squash;
  ry *= squash;

  shadow(c, cx, feetY + size * 0.04f, size * 0.3f, size * 0.05f);
  // Feet: stepping on the walk frames, apart on the hit frame.
  Rgba foot = darker(body, 0.6f);
  // The sign of step selects the raised foot, the one where s * step is positive: right on frame
  // 0, left on frame 1. As the offset is mirrored too, the feet stand 0.18 of size from the centre
  // on frame 0 and 0.08 on frame 1. On a hit step is 0, so both stay down.
  float step = frame == 0 ? size * 0.05f : frame == 1 ? -size * 0.05f : 0.f;
  float spread = hit ? size * 0.2f : size * 0.13f;
  for (float s : {-1.f, 1.f}) {
    float fx = cx + s * spread + s * step;
    c.fillEllipse(fx, feetY - (s * step > 0 ? size * 0.03f : 0.f), size * 0.09f, size * 0.05f, darker(foot, 0.6f));
    c.fillEllipse(fx, feetY - (s * step > 0 ? size * 0.03f : 0.f) - 1, size * 0.08f, size * 0.04f, foot);
  }
  // Arms swing against the feet; thrown up when hit.
  float armY = by + ry * 0.1f;
  for (float s : {-1.f, 1.f}) {
    // Y grows downwards, so the negative hit value lifts the hand: 0.1 - 0.2 puts it 0.1 of size
    // above the shoulder. In the walk poses the arm on the side of the raised foot hangs lower.
    float swing = hit ? -size * 0.2f : s * step * 1.4f;
    capsule(c, {cx + s * rx * 0.85f, armY}, {cx + s * (rx + size * 0.1f), armY + size * 0.1f + swing}, size * 0.09f,
            darker(body, 0.45f));
    capsule(c, {cx + s * rx * 0.85f, armY}, {cx + s * (rx + size * 0.1f), armY + size * 0.1f + swing}, size * 0.06f,
            darker(body, 0.85f));
  }
  // Horns or ears behind the body.
  float headTop = by - ry;
  // Shape 4 gets horns whatever its extra is, and the antenna test further down leaves it out so
  // that both never share one head. Kind 22 is such a case, with shape 4 and extra 1. The inner
  // corners reach below headTop, where the body painted afterwards covers them.
  if (extra == 2 || shape == 4) {
    for (float s : {-1.f, 1.f})
      c.fillPolygon({{cx + s * rx * 0.35f + tilt, headTop + ry * 0.2f},
                     {cx + s * rx * 0.8f + tilt, headTop - size * 0.12f},
                     {cx + s * rx * 0.7f + tilt, headTop + ry * 0.35f}},
                    Rgba(250, 240, 210, 255));
  }
  if (extra == 3) {
    for (float s : {-1.f, 1.f})
      blob(c, cx + s * rx * 0.75f + tilt, headTop + ry * 0.2f, size * 0.09f, size * 0.09f, body, 1.5f);
  }
  // Body.
  if (shape == 3) {
    // The spiky body is built from three layers: a dark star for the rim, a smaller one in the
    // body colour, and a disc that evens out the middle. Its spikes reach 1.18 * rx, further out
    // than the rx that the arms and face are placed by.
    c.star(cx + tilt, by, rx * 1.18f, rx * 0.95f, 10, 0.f, darker(body, 0.45f));
    c.star(cx + tilt, by, rx * 1.1f, rx * 0.88f, 10, 0.f, body);
    c.fillCircle(cx + tilt, by, rx * 0.8f, body);
    c.fillEllipse(cx + tilt - rx * 0.35f, by - ry * 0.45f, rx * 0.25f, ry * 0.15f, Rgba(255, 255, 255, 110));
  } else {
    blob(c, cx + tilt, by, rx, ry, body, std::max(1.5f, size * 0.03f));
  }
  // Belly.
  c.fillEllipse(cx + tilt, by + ry * 0.4f, rx * 0.55f, ry * 0.38f, withAlpha(lighter(body, 0.5f), 200));
  // Antenna.
  if (extra == 1 && shape != 4) {
    capsule(c, {cx + tilt, headTop + 2}, {cx + tilt + size * 0.05f, headTop - size * 0.12f},
            std::max(1.5f, size * 0.025f), darker(body, 0.45f));
    c.fillCircle(cx + tilt + size * 0.05f, headTop - size * 0.13f, size * 0.04f, Rgba(255, 230, 80, 255));
  }
  // Face.
  float ey = by - ry * 0.25f;
  float look = frame == 0 ? -0.6f : frame == 1 ? 0.6f : 0.f;
  // Shape 5 has a single eye. For the hit pose it reuses the shared eye routine with 0 in place of
  // the offset that the two-eyed call sets to 0.38 * rx; the open eye is drawn by hand, its pupil
  // shifted sideways by look * 0.04 of size, so it glances left on frame 0 and right on frame 1.
  if (shape == 5) {
    if (hit)
      eyes(c, cx + tilt, ey, 0, size * 0.09f, 0, 0, true);
    else {
      c.fillCircle(cx + tilt, ey, size * 0.12f, kInk);
      c.fillCircle(cx + tilt, ey, size * 0.105f, kWhite);
      c.fillCircle(cx + tilt + look * size * 0.04f, ey + size * 0.01f, size * 0.055f, kInk);
      c.fillCircle(cx + tilt + look * size * 0.04f - size * 0.02f, ey - size * 0.015f, size * 0.02f, kWhite);
    }
  } else {
    eyes(c, cx + tilt, ey, rx * 0.38f, size * 0.065f, look, 0.2f, hit);
  }
  if (isBoss && !hit) {
    // Angry brows.
    for (float s : {-1.f, 1.f})
      capsule(c, {cx + tilt + s * rx * 0.62f, ey - size * 0.1f}, {cx + tilt + s * rx * 0.12f, ey - size * 0.05f},
              std::max(2.f, size * 0.03f), kInk);
  }
  float my = by + ry * 0.22f;
  if (hit) {
    c.fillEllipse(cx + tilt, my + size * 0.02f, size * 0.06f, size * 0.05f, Rgba(90, 20, 30, 255));
  } else {
    float mw = rx * 0.5f;
    c.fillEllipse(cx + tilt, my, mw, size * 0.05f, Rgba(90, 20, 30, 255));
    // The grin is a full ellipse whose upper half is painted over with the body colour. The patch
    // is 0.06 of size high against a half height of 0.05, so it hides that half, and the extra
    // pixel of width makes up for truncation to int. The fangs must come after it and hang from
    // the same line my.
    c.fillRect({static_cast<int>(cx + tilt - mw), static_cast<int>(my - size * 0.06f), static_cast<int>(2 * mw) + 1,
                static_cast<int>(size * 0.06f)},
               body);
    // Fangs.
    for (float s : {-1.f, 1.f})
      c.fillPolygon({{cx + tilt + s * mw * 0.55f - size * 0.025f, my},
                     {cx + tilt + s * mw * 0.55f + size * 0.025f, my},
                     {cx + tilt + s * mw * 0.55f, my + size * 0.045f}},
                    kWhite);
  }
  if (hit) {
    // A white flash and little impact stars.
    c.fillEllipse(cx + tilt, by, rx, ry, Rgba(255, 255, 255, 70));
    for (int k = 0; k < 3; ++k) {
      // The angles are straight up and 0.7 radians, about 40 degrees, to either side, which fans
      // the three stars out above the body.
      float a = -kPi / 2 + (k - 1) * 0.7f;
      c.star(cx + std::cos(a) * size * 0.42f, by - ry * 0.3f + std::sin(a) * size * 0.42f, size * 0.07f, size * 0.03f,
             4, 0.3f, Rgba(255, 240, 120, 255));
    }
  }
  if (isBoss) {
    float crownY = headTop - (shape == 4 || extra == 2 ? size * 0.02f : 0.f);
    // The crown is as high as the reserved strip plus 2% of size. This ties it to the 14% kept
    // free at the start; changing one without the other either clips the crown or leaves a gap.
    float cw = rx * 0.7f, ch = top + size * 0.02f;
    std::vector<Pt> crown = {{cx + tilt - cw, crownY + 3},
                             {cx + tilt - cw, crownY - ch * 0.8f},
                             {cx + tilt - cw * 0.5f, crownY - ch * 0.3f},
                             {cx + tilt, crownY - ch},
                             {cx + tilt + cw * 0.5f, crownY - ch * 0.3f},
                             {cx + tilt + cw, crownY - ch * 0.8f},
                             {cx + tilt + cw, crownY + 3}};
    c.fillPolygon(crown, Rgba(170, 110, 0, 255));
    // Shrinks the same points in place towards the middle of the crown's base, to 88% in width and
    // 85% in height. The dark fill has to happen before this, because the outer outline is gone
    // afterwards.
    for (auto& p : crown) p = {cx + tilt + (p.x - cx - tilt) * 0.88f, crownY + (p.y - crownY) * 0.85f};
    c.fillPolygon(crown, Rgba(255, 210, 40, 255));
    c.fillCircle(cx + tilt, crownY - ch * 0.35f, size * 0.025f, Rgba(230, 40, 60, 255));
  }
}

// The first index is the season number worked out in seasonVeg, the second the row of the picture,
// so the order of both must match that function.
const Veg kSeasonVeg[4][3] = {{Veg::Cabbage, Veg::Carrot, Veg::Radish},
                              {Veg::Tomato, Veg::Eggplant, Veg::Corn},
                              {Veg::Pumpkin, Veg::Pepper, Veg::Carrot},
                              {Veg::Cabbage, Veg::Radish, Veg::Broccoli}};

// The angle is counted anticlockwise from the right, with the sine subtracted because y grows
// downwards: kPi / 2 points up and larger angles lean left. The ellipse is centred half a length
// from (x0, y0), so the leaf grows out of that point; with a length of 10 and kPi / 2 its centre
// lies 5 above it.
void leaf(Canvas& c, float x0, float y0, float len, float angle, float width, Rgba col) {
  float cx = x0 + std::cos(angle) * len / 2, cy = y0 - std::sin(angle) * len / 2;
  rotatedEllipse(c, cx, cy, len / 2 + 1, width / 2 + 1, -angle, darker(col, 0.55f));
  rotatedEllipse(c, cx, cy, len / 2, width / 2, -angle, col);
}

}  // namespace

// A name other than the three tested, the empty string included, falls back to the first season,
// and the row is clamped to 0..2, so the table is never read out of bounds. For example, "summer"
// with row 5 gives Corn.
Veg seasonVeg(const std::string& s, int row) {
  int i = s == "summer" ? 1 : s == "autumn" ? 2 : s == "winter" ? 3 : 0;
  return kSeasonVeg[i][std::clamp(row, 0, 2)];
}

// `bottom` is the ground line and `s` the nominal height, with y counted upwards from the ground
// by subtracting. Sway is added to leaf angles as radians, but scaled by s where a stalk or crown
// is shifted sideways. Each case may move fy, the height of the face, which is drawn last so that
// it lies on top.
void drawVeg(Canvas& c, Veg v, float cx, float bottom, float s, float sway, bool face) {
  Rgba green(70, 160, 60, 255), dark(40, 110, 40, 255);
  float fy = bottom - s * 0.35f;  // where the face goes
  switch (v) {
    case Veg::Cabbage: {
      Rgba col(150, 210, 100, 255);
      // The leaves go first so that the round head hides the ends where they meet.
      for (float a : {-1.f, 1.f}) leaf(c, cx, bottom - s * 0.3f, s * 0.45f, kPi / 2 + a * 0.9f + sway, s * 0.3f, green);
      blob(c, cx, bottom - s * 0.36f, s * 0.36f, s * 0.33f, col, 1.5f);
      c.line({cx, bottom - s * 0.66f}, {cx, bottom - s * 0.2f}, std::max(1.f, s * 0.03f), lighter(col, 0.4f));
      c.line({cx, bottom - s * 0.4f}, {cx - s * 0.18f, bottom - s * 0.55f}, std::max(1.f, s * 0.025f),
             lighter(col, 0.4f));
      c.line({cx, bottom - s * 0.4f}, {cx + s * 0.18f, bottom - s * 0.55f}, std::max(1.f, s * 0.025f),
             lighter(col, 0.4f));
      break;
    }
    case Veg::Tomato: {
      Rgba red(230, 60, 45, 255);
      blob(c, cx, bottom - s * 0.36f, s * 0.38f, s * 0.34f, red, 1.5f);
      c.star(cx + sway * s * 0.2f, bottom - s * 0.68f, s * 0.18f, s * 0.07f, 5, 0, green);
      capsule(c, {cx, bottom - s * 0.7f}, {cx + sway * s * 0.3f + s * 0.04f, bottom - s * 0.86f},
              std::max(1.5f, s * 0.05f), dark);
      break;
    }
    case Veg::Carrot: {
      Rgba orange(245, 140, 30, 255);
      for (float a : {-0.5f, 0.f, 0.5f})
        leaf(c, cx, bottom - s * 0.78f, s * 0.3f, kPi / 2 + a + sway, s * 0.12f, green);
      std::vector<Pt> root = {{cx - s * 0.24f, bottom - s * 0.8f}, {cx + s * 0.24f, bottom - s * 0.8f}, {cx, bottom}};
      c.fillPolygon(root, darker(orange, 0.55f));
      // Pulls the triangle in around a point 0.78 * s above the ground, which leaves the dark one
      // showing as a rim; the lower tip ends about 0.05 * s higher. The disc that follows rounds
      // off the flat top.
      for (auto& p : root) p = {cx + (p.x - cx) * 0.85f, bottom - s * 0.78f + (p.y - bottom + s * 0.78f) * 0.93f};
      c.fillPolygon(root, orange);
      c.fillCircle(cx, bottom - s * 0.78f, s * 0.21f, orange);
      // The grooves start on the left edge of the dark triangle and end at the middle. At k = 0.45
      // the height is 0.54 * s and the length 0.162 * s, which is exactly the half width of the
      // root there, so changing the root's 0.24 or 0.8 means adapting these factors.
      for (float k : {0.45f, 0.3f, 0.18f})
        c.line({cx - s * 0.12f * k * 3, bottom - s * k * 1.2f}, {cx, bottom - s * k * 1.2f}, 1.2f,
               darker(orange, 0.7f));
      // The root tapers to a point, so the default height of 0.35 * s would leave too little room;
      // the face moves up to the wider part.
      fy = bottom - s * 0.62f;
      break;
    }
    case Veg::Eggplant: {
      Rgba purple(130, 60, 170, 255);
      rotatedEllipse(c, cx, bottom - s * 0.38f, s * 0.24f, s * 0.38f, 0.25f, darker(purple, 0.45f));
      rotatedEllipse(c, cx, bottom - s * 0.38f, s * 0.22f, s * 0.36f, 0.25f, purple);
      c.fillEllipse(cx - s * 0.08f, bottom - s * 0.5f, s * 0.06f, s * 0.12f, Rgba(255, 255, 255, 90));
      c.star(cx + s * 0.06f, bottom - s * 0.74f, s * 0.15f, s * 0.06f, 5, sway, green);
      fy = bottom - s * 0.38f;
      break;
    }
    case Veg::Pumpkin: {
      Rgba orange(240, 140, 30, 255);
      c.fillEllipse(cx, bottom - s * 0.32f, s * 0.44f, s * 0.32f, darker(orange, 0.5f));
      // The middle rib comes last in the list so that it overlaps the two outer ones, and it is
      // recognised by its offset of 0 to get the lighter colour.
      for (float k : {-0.22f, 0.22f, 0.f})
        c.fillEllipse(cx + k * s, bottom - s * 0.32f, s * 0.2f, s * 0.3f, k == 0.f ? lighter(orange, 0.12f) : orange);
      capsule(c, {cx, bottom - s * 0.6f}, {cx + s * 0.06f + sway * s * 0.2f, bottom - s * 0.78f},
              std::max(2.f, s * 0.08f), Rgba(100, 130, 40, 255));
      fy = bottom - s * 0.32f;
      break;
    }
    case Veg::Corn: {
      Rgba yellow(250, 210, 60, 255);
      c.fillEllipse(cx, bottom - s * 0.48f, s * 0.2f, s * 0.42f, darker(yellow, 0.6f));
      c.fillEllipse(cx, bottom - s * 0.48f, s * 0.18f, s * 0.4f, yellow);
      for (int r = 0; r < 5; ++r)
        for (int k = -1; k <= 1; ++k)
          c.fillCircle(cx + k * s * 0.08f, bottom - s * (0.22f + 0.1f * r), s * 0.03f, lighter(yellow, 0.45f));
      leaf(c, cx, bottom - s * 0.1f, s * 0.5f, kPi / 2 + 0.35f + sway, s * 0.16f, green);
      leaf(c, cx, bottom - s * 0.1f, s * 0.5f, kPi / 2 - 0.35f + sway, s * 0.16f, green);
      fy = bottom - s * 0.55f;
      break;
    }
    case Veg::Radish: {
      Rgba pink(240, 120, 160, 255), white(250, 245, 240, 255);
      for (float a : {-0.6f, 0.f, 0.6f})
        leaf(c, cx, bottom - s * 0.62f, s * 0.34f, kPi / 2 + a + sway, s * 0.16f, green);
      blob(c, cx, bottom - s * 0.36f, s * 0.3f, s * 0.3f, pink, 1.5f);
      c.fillPolygon(
          {{cx - s * 0.12f, bottom - s * 0.15f}, {cx + s * 0.12f, bottom - s * 0.15f}, {cx, bottom + s * 0.02f}},
          white);
      break;
    }
    case Veg::Pepper: {
      Rgba red(220, 40, 40, 255);
      blob(c, cx - s * 0.12f, bottom - s * 0.34f, s * 0.2f, s * 0.32f, red, 1.5f);
      blob(c, cx + s * 0.12f, bottom - s * 0.34f, s * 0.2f, s * 0.32f, red, 1.5f);
      c.fillEllipse(cx, bottom - s * 0.36f, s * 0.16f, s * 0.3f, lighter(red, 0.1f));
      capsule(c, {cx, bottom - s * 0.64f}, {cx + s * 0.1f + sway * s * 0.2f, bottom - s * 0.82f},
              std::max(2.f, s * 0.07f), dark);
      break;
    }
    case Veg::Broccoli: {
      Rgba stem(150, 200, 110, 255), top(60, 150, 60, 255);
      c.fillRect({static_cast<int>(cx - s * 0.1f), static_cast<int>(bottom - s * 0.4f), static_cast<int>(s * 0.2f),
                  static_cast<int>(s * 0.4f)},
                 stem);
      // All three dark discs are drawn before the green ones. With both in a single loop, the rim
      // of a later floret would cut across its neighbour; this way only the outer contour stays
      // dark.
      for (auto [ox, oy, r] : {std::tuple{-0.2f, 0.55f, 0.2f}, {0.2f, 0.55f, 0.2f}, {0.f, 0.68f, 0.24f}})
        c.fillCircle(cx + ox * s + sway * s * 0.1f, bottom - oy * s, r * s + 1.5f, darker(top, 0.5f));
      for (auto [ox, oy, r] : {std::tuple{-0.2f, 0.55f, 0.2f}, {0.2f, 0.55f, 0.2f}, {0.f, 0.68f, 0.24f}}) {
        c.fillCircle(cx + ox * s + sway * s * 0.1f, bottom - oy * s, r * s, top);
        c.fillCircle(cx + (ox - 0.06f) * s + sway * s * 0.1f, bottom - (oy + 0.06f) * s, r * s * 0.35f,
                     lighter(top, 0.3f));
      }
      fy = bottom - s * 0.6f;
      break;
    }
  }
  // Below 16 pixels a face would be a smudge, so none is drawn even if asked for. From 16 up to 48
  // the simple dots are used, with minimum sizes that keep them visible; from 48 the shared eye
  // routine takes over.
  if (!face || s < 16) return;
  if (s < 48) {
    // Small faces: dot eyes with a glint and a little smile.
    float r = std::max(1.3f, s * 0.045f), gap = std::max(2.5f, s * 0.1f);
    for (float side : {-1.f, 1.f}) {
      c.fillCircle(cx + side * gap, fy, r, kInk);
      // The glint needs a dot radius of at least 1.8, reached at about s = 40; smaller eyes stay
      // plain.
      if (r >= 1.8f) c.fillCircle(cx + side * gap - r * 0.3f, fy - r * 0.35f, r * 0.4f, kWhite);
    }
    smile(c, cx, fy + r * 0.6f, std::max(2.f, s * 0.07f), std::max(1.f, s * 0.03f));
    return;
  }
  eyes(c, cx, fy, s * 0.09f, s * 0.05f, 0, 0.3f);
  smile(c, cx, fy + s * 0.06f, s * 0.07f, std::max(1.f, s * 0.025f));
}

void monster(Ctx& x) {
  // The grid holds two blocks of kinds side by side, and the right one continues the numbering of
  // the left. With 6 columns and 4 rows, half is 3, so column 4 in row 1 is kind 1 + 4 = 5, frame
  // 1. The minimum of 1 keeps the remainder below from dividing by zero in a one-column picture.
  int half = std::max(1, x.e.cols / 2);
  int kind = x.row() + (x.col() >= half ? x.e.rows : 0);
  int frame = x.col() % half;
  creature(x, kind, frame, false);
  x.debugText(std::string("M") + std::to_string(kind) + (frame == 2 ? " hit" : " w" + std::to_string(frame)),
              {0, 0, x.w, std::max(9, x.h / 7) + 3}, std::max(9, x.h / 7));
}

void boss(Ctx& x) {
  int half = std::max(1, x.e.cols / 2);
  int kind = x.row() + (x.col() >= half ? x.e.rows : 0);
  int frame = x.col() % half;
  // The grid is read as for monsters, but the kind is raised by 3 for drawing only: boss 0 has the
  // body of kind 3 in another colour. The debug label keeps the unshifted number.
  creature(x, kind + 3, frame, true);
  x.debugText(std::string("B") + std::to_string(kind) + (frame == 2 ? " hit" : " w" + std::to_string(frame)),
              {0, 0, x.w, std::max(9, x.h / 7) + 3}, std::max(9, x.h / 7));
}

// A vegetable patch: a soil mound with three (full) or two (half eaten)
// vegetables, swaying a little between the idle frames.
void plot(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  int row = x.row(), col = x.col();
  Veg v = seasonVeg(seasonOf(x.shortName()), row);
  c.fillEllipse(W / 2, H * 0.84f, W * 0.47f, H * 0.13f, Rgba(90, 56, 30, 255));
  c.fillEllipse(W / 2, H * 0.82f, W * 0.44f, H * 0.11f, Rgba(138, 92, 52, 255));
  c.fillEllipse(W * 0.4f, H * 0.79f, W * 0.18f, H * 0.03f, Rgba(170, 122, 76, 255));
  // Columns 0 to 2 are the idle frames of the full patch, later ones those of the eaten patch.
  // Within each group the first frame stands still and the second leans one way; only the full
  // patch has a third that leans back.
  bool full = col < 3;
  float sway = (col == 1 || col == 4) ? 0.15f : (col == 2 ? -0.15f : 0.f);
  float s = full ? H * 0.5f : H * 0.46f;
  if (full) {
    // The two at the back are smaller, stand higher and have no face. The front one follows,
    // overlapping them, and sways against its right neighbour so that the patch does not move as
    // one block.
    drawVeg(c, v, W * 0.25f, H * 0.8f, s * 0.85f, sway, false);
    drawVeg(c, v, W * 0.75f, H * 0.8f, s * 0.85f, -sway, false);
    drawVeg(c, v, W * 0.5f, H * 0.86f, s, sway, true);
  } else {
    drawVeg(c, v, W * 0.32f, H * 0.82f, s, sway, true);
    // A bitten stub where the third one was.
    c.fillEllipse(W * 0.72f, H * 0.8f, W * 0.08f, H * 0.03f, Rgba(70, 150, 60, 255));
    drawVeg(c, v, W * 0.7f, H * 0.84f, s * 0.75f, -sway, false);
  }
  x.debugText("P" + std::to_string(row) + " " + x.caption, {0, 0, x.w, std::max(8, x.h / 6) + 3}, std::max(8, x.h / 6));
}

// The small vegetables (two bobbing frames per row) and the loading pictures.
void vegetable(Ctx& x) {
  float W = x.W, H = x.H;
  Veg v = Veg::Cabbage;
  int frame = 0;
  // A grid picks its vegetable by season and row. A single picture has no such position, so its
  // caption decides by exact comparison, and any other caption gives a cabbage.
  if (x.count > 1) {
    v = seasonVeg(seasonOf(x.shortName()), x.row());
    frame = x.col();
  } else if (x.caption == "番茄") {
    v = Veg::Tomato;
  } else if (x.caption == "胡萝卜") {
    v = Veg::Carrot;
  }
  // Only the vegetable is lifted, by 6% of the height, while the shadow stays on the ground; that
  // makes it look like a hop.
  float bob = frame ? -H * 0.06f : 0.f;
  shadow(x.c, W / 2, H * 0.92f, W * 0.3f, H * 0.05f);
  drawVeg(x.c, v, W / 2, H * 0.9f + bob, H * 0.78f, frame ? 0.12f : 0.f, true);
  std::string tag = x.count > 1 ? "P" + std::to_string(x.row()) + "." + std::to_string(frame) : x.caption;
  int px = std::max(8, x.h / 5);
  x.debugText(tag, {0, x.h - px - 3, x.w, px + 3}, px);
}

// The crying face of the lost-battle talk: small tears, then streams.
void figure(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  float cx = W / 2, cy = H * 0.46f, r = H * 0.34f;
  blob(c, cx, cy, r, r, Rgba(252, 214, 160, 255), 2.5f);
  c.fillEllipse(cx - r * 0.55f, cy + r * 0.25f, r * 0.16f, r * 0.1f, Rgba(250, 140, 140, 160));
  c.fillEllipse(cx + r * 0.55f, cy + r * 0.25f, r * 0.16f, r * 0.1f, Rgba(250, 140, 140, 160));
  for (float s : {-1.f, 1.f}) {
    capsule(c, {cx + s * r * 0.5f, cy - r * 0.12f}, {cx + s * r * 0.18f, cy - r * 0.05f}, std::max(2.f, r * 0.08f),
            kInk);
    capsule(c, {cx + s * r * 0.5f, cy - r * 0.38f}, {cx + s * r * 0.2f, cy - r * 0.28f}, std::max(2.f, r * 0.06f),
            kInk);
  }
  Rgba tear(90, 170, 255, 230);
  if (x.index == 0) {
    for (float s : {-1.f, 1.f}) {
      c.fillCircle(cx + s * r * 0.35f, cy + r * 0.12f, r * 0.07f, tear);
      c.fillPolygon({{cx + s * r * 0.35f - r * 0.06f, cy + r * 0.1f},
                     {cx + s * r * 0.35f, cy - r * 0.02f},
                     {cx + s * r * 0.35f + r * 0.06f, cy + r * 0.1f}},
                    tear);
    }
    c.fillEllipse(cx, cy + r * 0.45f, r * 0.16f, r * 0.1f, Rgba(90, 20, 30, 255));
  } else {
    // The streams start just below the eyes and end at about 93% of the height, well past the chin
    // at 80%.
    for (float s : {-1.f, 1.f})
      c.fillRoundRect({static_cast<int>(cx + s * r * 0.35f - r * 0.08f), static_cast<int>(cy - r * 0.05f),
                       static_cast<int>(r * 0.16f), static_cast<int>(H * 0.95f - cy)},
                      r * 0.08f, tear);
    c.fillEllipse(cx, cy + r * 0.45f, r * 0.24f, r * 0.18f, Rgba(90, 20, 30, 255));
    c.fillEllipse(cx, cy + r * 0.55f, r * 0.14f, r * 0.07f, Rgba(240, 110, 120, 255));
  }
  x.debugCaption({0, static_cast<int>(H * 0.78f), x.w, static_cast<int>(H * 0.2f)});
}

void hand(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  // Only the second picture of a series is pushed down, by 8% of the height; a single picture
  // keeps the resting pose.
  float press = x.count > 1 && x.index == 1 ? H * 0.08f : 0.f;
  Rgba skin(252, 214, 170, 255), rim(150, 96, 60, 255), cuff(90, 160, 230, 255);
  // Takes position and size as fractions of the picture and adds the press offset itself. Shapes
  // drawn without it, such as the knuckle lines and the nail, have to add press on their own or
  // they would stay behind when the hand moves.
  auto rr = [&](float fx, float fy, float fw, float fh, float r, Rgba col) {
    c.fillRoundRect({static_cast<int>(W * fx), static_cast<int>(H * fy + press), static_cast<int>(W * fw),
                     static_cast<int>(H * fh)},
                    W * r, col);
  };
  // Index finger pointing up, fist below, a sleeve cuff.
  rr(0.38f, 0.05f, 0.2f, 0.5f, 0.1f, rim);
  rr(0.4f, 0.07f, 0.16f, 0.48f, 0.08f, skin);
  // The fist is painted over the lower end of the finger, and the cuff later over the lower edge
  // of the fist, so each part hides the open end of the one before.
  rr(0.2f, 0.42f, 0.6f, 0.42f, 0.15f, rim);
  rr(0.22f, 0.44f, 0.56f, 0.38f, 0.13f, skin);
  for (float fx : {0.36f, 0.5f, 0.64f}) c.line({W * fx, H * 0.5f + press}, {W * fx, H * 0.6f + press}, 1.5f, rim);
  c.fillEllipse(W * 0.48f, H * 0.12f + press, W * 0.05f, H * 0.03f, Rgba(255, 255, 255, 140));
  rr(0.24f, 0.8f, 0.52f, 0.14f, 0.05f, darker(cuff, 0.5f));
  rr(0.26f, 0.81f, 0.48f, 0.11f, 0.04f, cuff);
  if (x.count > 1) x.debugText(std::to_string(x.index), {0, 0, x.w / 3, x.h / 4}, x.h / 5);
}

}  // namespace resgen::paint
