// Panels, buttons, banners, bars and the other pieces of the screens' frames.
#include "tools/resgen/paint_help.h"
#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

namespace {

// Colours run from the outside in: rim is the outermost line, band the frame inside it, fill the
// light interior. fillLow is the colour the interior fades to at its bottom edge. Both panel and
// card read these four in that order.
struct PanelLook {
  Rgba rim, band, fill, fillLow;
};

// Wood-and-cream, leaf, sky and peach panels, picked by the picture's name.
PanelLook panelLook(const std::string& name) {
  // The 4 handed to pick below has to equal the number of rows here. A larger number would index
  // past the end of the table, and a smaller one would leave the last rows unreachable.
  static const PanelLook looks[] = {
      {Rgba(110, 66, 30, 255), Rgba(196, 132, 70, 255), Rgba(255, 246, 220, 255), Rgba(246, 226, 186, 255)},
      {Rgba(46, 100, 40, 255), Rgba(110, 180, 80, 255), Rgba(240, 252, 224, 255), Rgba(214, 238, 190, 255)},
      {Rgba(40, 80, 140, 255), Rgba(100, 160, 220, 255), Rgba(236, 246, 255, 255), Rgba(204, 226, 248, 255)},
      {Rgba(140, 60, 30, 255), Rgba(236, 140, 70, 255), Rgba(255, 240, 222, 255), Rgba(252, 214, 180, 255)},
  };
  // One look per family of pictures ("tipWindow_top" goes with "tipWindow").
  std::size_t end = name.find_first_of("_0123456789");
  // With no digit or underscore, end is npos and substr keeps the whole name. A name that begins
  // with one, such as "7box", gives end == 0 and is kept whole too, since an empty prefix would
  // put such names under one look. "box12" is looked up as "box".
  return looks[pick(name.substr(0, end == 0 ? name.size() : end), 4)];
}

const Rgba kCheerful[] = {Rgba(100, 190, 60, 255),  Rgba(250, 150, 40, 255), Rgba(70, 150, 230, 255),
                          Rgba(240, 100, 130, 255), Rgba(240, 190, 40, 255), Rgba(150, 100, 210, 255)};

// The name picks a starting place in the palette and index steps on from there, wrapping at six. A
// start of 4 with index 3 gives (4 + 3) % 6 = 1, the orange. Neighbouring indexes therefore differ
// in colour; index must not be negative.
Rgba buttonColour(const std::string& name, int index) { return kCheerful[(pick(name, 6) + index) % 6]; }

// A button's colour follows its word, so the same word looks the same on
// every screen: yes-words green, no-words red.
Rgba wordColour(const std::string& word) {
  // The comparison is with the whole word, so "开始" and "开" need separate entries. Any mark around
  // the word must be gone by now, which is why button strips its "*" before calling.
  for (const char* yes : {"确定", "领取", "开始", "继续", "购买", "已拥有", "开"})
    if (word == yes) return kCheerful[0];
  for (const char* no : {"取消", "离开", "退出", "关", "未拥有"})
    if (word == no) return Rgba(230, 80, 70, 255);
  // Other words, the empty one included, hash into the same palette, so a neutral word can also
  // come out in the yes-green.
  return buttonColour(word, 0);
}

}  // namespace

// A plain framed panel: a dark rim, a coloured band and a light inside.
void panel(Ctx& x) {
  Canvas& c = x.c;
  PanelLook l = panelLook(x.shortName());
  Box b = x.all();
  // Corner and frame grow with the shorter side but stay within limits. A side of 60 gives a
  // radius of 10 and a band of 4; a side of 200 stops at 18 and 10.
  float r = std::clamp(x.minSide() / 6.f, 3.f, 18.f);
  int band = std::clamp(x.minSide() / 14, 2, 10);
  c.fillRoundRect(b, r, l.rim);
  c.fillRoundRect(b.inset(1), r - 1, l.band);
  // A shine one band high along the top of the frame. Clipping it to b.inset(1) makes it follow
  // the rounded corners instead of covering the dark rim there.
  roundGradient(c, {b.x, b.y + 1, b.w, std::max(1, band)}, b.inset(1), r - 1, withAlpha(lighter(l.band, 0.4f), 200),
                withAlpha(l.band, 0));
  // Very small pictures stop at the band colour. A square of 10 has a band of 2, leaving 10 - 2 *
  // 3 = 4 pixels inside, which fails the test below.
  Box inner = b.inset(band + 1);
  if (inner.w > 4 && inner.h > 4) {
    float ri = std::max(2.f, r - band);
    // inset(-1) grows the box by a pixel, so once the fill is laid on top a thin dark line remains
    // around the interior.
    c.fillRoundRect(inner.inset(-1), ri + 1, darker(l.band, 0.6f));
    c.fillRoundRect(inner, ri, l.fill);
    // The height is inner.h - inner.h / 2 so that odd heights are covered to the last row: 31 rows
    // start at 15 and run for 16. Starting fully transparent hides the place where the shading
    // begins.
    roundGradient(c, {inner.x, inner.y + inner.h / 2, inner.w, inner.h - inner.h / 2}, inner, ri,
                  withAlpha(l.fillLow, 0), l.fillLow);
  }
  // The padlock belongs to the picture and is painted whether or not captions are on; the
  // character itself appears only through debugCaption below.
  if (x.caption == "锁") padlock(c, x.W / 2, x.H / 2, x.side() * 0.55f, Rgba(235, 185, 60, 255));
  x.debugMarker();
  if (!x.caption.empty()) {
    x.debugCaption({4, 4, x.w - 8, x.h * 2 / 3});
    x.debugLabel();
  } else {
    // Without a caption the picture's name takes over the middle of the panel, at a fifth of the
    // shorter side held between 8 and 24 pixels.
    x.debugText(x.label(), b.inset(3), std::clamp(x.minSide() / 5, 8, 24), kWhite, 1, Rgba(0, 0, 0, 200));
  }
}

// A panel that carries its word (the HUD's "暂停" in place of the wave
// counter while the battle is halted).
void wordPanel(Ctx& x) {
  const std::string word = x.caption;
  x.caption.clear();
  panel(x);
  x.caption = word;
  const int band = std::clamp(x.minSide() / 14, 2, 10) + 2;
  x.gameCaption(x.all().inset(band), kWhite, (x.h - 2 * band) * 9 / 10);
}

// A panel for white writing: a wooden rim round a dark slate, so a white
// label over it reads (the loading screen's tips).
void darkPanel(Ctx& x) {
  Canvas& c = x.c;
  Box b = x.all();
  float r = std::clamp(x.minSide() / 6.f, 3.f, 18.f);
  int band = std::clamp(x.minSide() / 14, 2, 10);
  Rgba rim(110, 66, 30, 255), wood(196, 132, 70, 255), slate(62, 74, 70, 255);
  c.fillRoundRect(b, r, rim);
  c.fillRoundRect(b.inset(1), r - 1, wood);
  Box inner = b.inset(band + 1);
  float ri = std::max(2.f, r - band);
  c.fillRoundRect(inner.inset(-1), ri + 1, darker(wood, 0.6f));
  c.fillRoundRect(inner, ri, slate);
  roundGradient(c, {inner.x, inner.y, inner.w, inner.h / 2}, inner, ri, withAlpha(lighter(slate, 0.2f), 255),
                withAlpha(slate, 0));
  x.debugText(x.label(), b.inset(3), std::clamp(x.minSide() / 5, 8, 24), kWhite, 1, Rgba(0, 0, 0, 200));
}

// A glossy candy button with its word; "*" marks the pressed look.
void button(Ctx& x) {
  // "-" stands for a cell with no button. The painter returns before drawing a face, and unused
  // adds its grey cross only when captions are on.
  if (x.caption == "-") {
    x.unused();
    return;
  }
  Canvas& c = x.c;
  // The star has to come off before wordColour and gameCaption see the caption; otherwise "确定*"
  // would miss the yes-words and the star would be painted. Removing one byte is enough because
  // "*" is a single byte in UTF-8.
  bool pressed = !x.caption.empty() && x.caption.back() == '*';
  if (pressed) x.caption.pop_back();
  Rgba fill = wordColour(x.caption);
  if (pressed) fill = darker(fill, 0.8f);
  Box b = x.all().inset(1);
  float r = std::min(x.minSide() / 3.f, 16.f);
  // depth is the height of the visible lower edge and sink is how far a pressed face moves down.
  // At a height of 48, depth is 4 and sink is 3, so pressing shrinks the edge from 4 pixels to 1.
  // For depths 1 to 5, sink never exceeds depth, so the face stays within the body.
  int depth = std::clamp(x.h / 12, 1, 5);
  int sink = pressed ? depth / 2 + 1 : 0;
  // Edge below, then the face.
  c.fillRoundRect({b.x, b.y + sink, b.w, b.h - sink}, r, darker(fill, 0.4f));
  // What is added to y is taken off the height, so the bottom of the button stays in place while
  // its top sinks.
  c.fillRoundRect({b.x + 1, b.y + 1 + sink, b.w - 2, b.h - 2 - sink}, r - 1, darker(fill, 0.7f));
  // The face keeps its height in both states and only shifts by sink, so the word inside it moves
  // with it.
  Box face{b.x + 1, b.y + 1 + sink, b.w - 2, b.h - 2 - depth};
  c.fillRoundRect(face, r - 1, fill);
  roundGradient(c, {face.x, face.y, face.w, std::max(1, face.h / 2)}, face, r - 1, withAlpha(lighter(fill, 0.5f), 230),
                withAlpha(lighter(fill, 0.15f), 120));
  // A highlight in the upper left corner, left out on low faces. Its radius of face.h / 12 is half
  // its height, which rounds its ends fully.
  if (face.h > 14)
    c.fillRoundRect({face.x + static_cast<int>(r * 0.6f), face.y + 2, std::max(1, face.w / 3), std::max(1, face.h / 6)},
                    face.h / 12.f, Rgba(255, 255, 255, 150));
  x.debugMarker();
  bool roomForLabel = x.h >= 44 && x.w >= 60;
  Box words{face.x + 3, face.y + 1, face.w - 6, face.h - 2};
  // The word moves up for the debug label only when that label will be drawn. With captions off it
  // is centred on the full face, so its position differs between the two modes.
  if (x.captions && roomForLabel) words.h -= 16;
  x.gameCaption(words);
  if (roomForLabel) x.debugLabel();
}

// A tab of the help screen; "*" marks the open tab, drawn bright in a gold
// ring with a notch towards its page, while the others fade back.
void tab(Ctx& x) {
  bool open = !x.caption.empty() && x.caption.back() == '*';
  if (open) x.caption.pop_back();
  button(x);
  Canvas& c = x.c;
  if (open) {
    Rgba gold(255, 214, 40, 255);
    c.strokeRoundRect(x.all(), std::min(x.minSide() / 3.f, 16.f), 3, darker(gold, 0.55f));
    c.strokeRoundRect(x.all().inset(1), std::min(x.minSide() / 3.f, 16.f) - 1, 2, gold);
    c.fillPolygon({{x.W - 1, x.H / 2}, {x.W - 9, x.H / 2 - 7}, {x.W - 9, x.H / 2 + 7}}, darker(gold, 0.55f));
    return;
  }
  for (int y = 0; y < x.h; ++y)
    for (int px = 0; px < x.w; ++px) {
      Rgba p = x.img.pixel(px, y);
      if (!p.a) continue;
      Rgba pale(static_cast<uint8_t>((p.r + 214) / 2), static_cast<uint8_t>((p.g + 214) / 2),
                static_cast<uint8_t>((p.b + 220) / 2), p.a);
      x.img.setPixel(px, y, pale);
    }
}

// The hue comes from the file name alone, so the cells of one digit strip share a pale tint. A
// blank or empty caption leaves its cell untouched.
void digits(Ctx& x) {
  // Transparent cell with the digit in the font, filling the height.
  Rgba colour = hsv(hueOf(x.shortName()), 0.35f, 1.f);
  if (x.caption.empty() || x.caption == " ") return;
  x.text.drawCentred(x.c, x.caption, x.all(), x.h, colour, std::max(1, x.h / 14), Rgba(40, 20, 0, 255));
}

namespace {

// A card's rounded frame and its light inside, in the look `l`.
void cardFrame(Ctx& x, const PanelLook& l) {
  Canvas& c = x.c;
  Box b = x.all().inset(2);
  float r = std::min(14.f, x.minSide() / 8.f);
  c.fillRoundRect(b, r, l.rim);
  c.fillRoundRect(b.inset(2), r - 1, l.band);
  Box inner = b.inset(std::max(5, x.minSide() / 18));
  c.fillRoundRect(inner, r * 0.7f, l.fill);
  roundGradient(c, {inner.x, inner.y + inner.h / 2, inner.w, inner.h / 2 + 1}, inner, r * 0.7f, withAlpha(l.fillLow, 0),
                l.fillLow);
}

}  // namespace

// A card: the shop's weapon signs carry the weapon, the sign-in days a
// highlight for today.
void card(Ctx& x) {
  Canvas& c = x.c;
  PanelLook l = panelLook(x.shortName());
  bool today = x.caption == "今天";
  if (today) l = {Rgba(150, 90, 0, 255), Rgba(250, 200, 50, 255), Rgba(255, 250, 220, 255), Rgba(255, 236, 170, 255)};
  cardFrame(x, l);
  bool weapon = !x.caption.empty() && x.caption != "今天" && x.caption != "其他";
  if (weapon) {
    c.radial(x.W / 2, x.H / 2, x.side() * 0.4f, Rgba(255, 255, 255, 200), Rgba(255, 255, 255, 0));
    drawWeapon(c, x.caption, {x.W * 0.27f, x.H * 0.72f}, 45.f * kPi / 180.f, x.side() * 0.66f);
  }
  if (today) {
    for (auto [sx, sy] : {std::pair{0.2f, 0.18f}, {0.82f, 0.2f}, {0.8f, 0.84f}})
      c.star(x.W * sx, x.H * sy, x.side() * 0.06f, x.side() * 0.025f, 4, 0, Rgba(255, 255, 255, 230));
  }
  x.debugMarker();
  if (!x.caption.empty()) x.debugCaption({6, x.h / 3, x.w - 12, x.h / 3}, kWhite);
  x.debugLabel();
}

// A weapon's card in the weapon choice: the weapon at the left, its name
// and price at the right, and under the owned badge the game pins at
// (95, 67) the level that unlocks it. The caption holds the three words,
// "name price level".
void weaponSign(Ctx& x) {
  Canvas& c = x.c;
  std::vector<std::string> words;
  for (std::size_t at = 0; at <= x.caption.size();) {
    std::size_t end = std::min(x.caption.find(' ', at), x.caption.size());
    if (end > at) words.push_back(x.caption.substr(at, end - at));
    at = end + 1;
  }
  words.resize(3);
  const std::string &name = words[0], &price = words[1], &level = words[2];
  PanelLook l = panelLook(x.shortName());
  cardFrame(x, l);
  c.radial(x.H * 0.42f, x.H / 2, x.H * 0.42f, Rgba(255, 255, 255, 220), Rgba(255, 255, 255, 0));
  drawWeapon(c, name, {x.H * 0.12f, x.H * 0.86f}, 45.f * kPi / 180.f, x.H * 0.8f);
  const Rgba ink(70, 45, 20, 255), gold(150, 95, 0, 255);
  const int right = x.w * 45 / 100, rw = x.w - right - 10;
  x.text.drawCentred(c, name, {right, x.h / 10, rw, x.h * 4 / 10}, x.h * 3 / 10, ink);
  // The price with a coin before it, when it is a number.
  auto [pw, ph] = x.text.measure(price, x.h / 4);
  const bool priced = !price.empty() && price[0] >= '0' && price[0] <= '9';
  const int coinR = x.h / 10, rowY = x.h * 7 / 10;
  int startX = right + (rw - pw - (priced ? coinR * 2 + 6 : 0)) / 2;
  if (priced) {
    c.fillCircle(startX + coinR, rowY, coinR, Rgba(160, 105, 10, 255));
    c.fillCircle(startX + coinR, rowY - 1, coinR * 0.85f, Rgba(255, 200, 40, 255));
    startX += coinR * 2 + 6;
  }
  x.text.drawCentred(c, price, {startX, rowY - ph / 2 - 2, pw + 2, ph + 4}, x.h / 4, gold);
  x.text.drawCentred(c, level, {x.w * 16 / 100, x.h * 56 / 100, x.w * 27 / 100, x.h * 34 / 100}, x.h / 5, ink);
  x.debugLabel();
}

// A ribbon banner with its title.
void banner(Ctx& x) {
  Canvas& c = x.c;
  float W = x.W, H = x.H;
  Rgba col = buttonColour(x.shortName(), 0);
  float notch = H * 0.2f;
  // The outline runs clockwise from the top left. At half height both ends step inward by notch,
  // which cuts the ribbon's tails; at H = 60 that is 12 pixels.
  std::vector<Pt> outer = {{0, H * 0.15f}, {W, H * 0.15f}, {W - notch, H * 0.5f},
                           {W, H * 0.85f}, {0, H * 0.85f}, {notch, H * 0.5f}};
  c.fillPolygon(outer, darker(col, 0.45f));
  std::vector<Pt> inner = {{4, H * 0.2f},     {W - 4, H * 0.2f}, {W - notch - 3, H * 0.5f},
                           {W - 4, H * 0.8f}, {4, H * 0.8f},     {notch + 3, H * 0.5f}};
  c.fillPolygon(inner, col);
  // The gloss narrows by about half a notch at 0.36H, where the slanted ends have come in about
  // that far, so it stays on the ribbon.
  c.fillPolygon({{5, H * 0.21f}, {W - 5, H * 0.21f}, {W - notch * 0.5f - 4, H * 0.36f}, {notch * 0.5f + 4, H * 0.36f}},
                withAlpha(lighter(col, 0.5f), 150));
  // Stitching along the edges.
  for (float px = notch + 6; px < W - notch - 6; px += 10) {
    c.fillRect({static_cast<int>(px), static_cast<int>(H * 0.25f), 5, 1}, withAlpha(lighter(col, 0.6f), 200));
    c.fillRect({static_cast<int>(px), static_cast<int>(H * 0.74f), 5, 1}, withAlpha(lighter(col, 0.6f), 200));
  }
  // The side margins of 0.3H are wider than the notch of 0.2H, so the title's box stays clear of
  // the cut ends.
  x.gameCaption({static_cast<int>(H * 0.3f), static_cast<int>(H * 0.2f), x.w - static_cast<int>(H * 0.6f),
                 static_cast<int>(H * 0.6f)});
  if (x.h >= 60) x.debugLabel();
}

// The non-zero size bypasses the fitting in gameCaption: the character is asked for at 80% of the
// cell height whatever its width.
void glyphPanel(Ctx& x) {
  Box b = x.all();
  x.c.fillRoundRect(b, 10, Rgba(120, 20, 20, 255));
  x.c.fillRoundRect(b.inset(3), 8, Rgba(230, 60, 40, 255));
  x.c.vgradient({b.x + 4, b.y + 4, b.w - 8, b.h / 3}, Rgba(255, 255, 255, 80), Rgba(255, 255, 255, 0));
  x.gameCaption(b.inset(4), Rgba(255, 230, 80, 255), x.h * 8 / 10);
}

// The top bar of the battle: a wooden plank with a scalloped fringe over the map.
void topPlate(Ctx& x) {
  Canvas& c = x.c;
  // The plank gives up the lowest 35 rows to the fringe, and keeps at least one row on low
  // pictures. At a height of 100 it ends at 65 and the scallops reach about 78; the rows below
  // them are not painted.
  int solid = std::max(1, x.h - 35);
  Rgba wood(170, 110, 56, 255);
  Box b{0, 0, x.w, solid};
  c.vgradient(b, lighter(wood, 0.2f), wood);
  for (int y = 8; y < solid - 4; y += 12) c.fillRect({0, y, x.w, 1}, withAlpha(darker(wood, 0.75f), 160));
  for (int px = 60; px < x.w; px += 160) {
    c.fillEllipse(static_cast<float>(px), solid * 0.5f, 7, 3, withAlpha(darker(wood, 0.6f), 200));
    c.fillRect({px + 40, 0, 2, solid - 3}, withAlpha(darker(wood, 0.6f), 200));
  }
  c.fillRect({0, 0, x.w, 2}, lighter(wood, 0.4f));
  c.fillRect({0, solid - 4, x.w, 4}, darker(wood, 0.5f));
  // Scalloped fringe.
  Rgba cloth(90, 160, 60, 255);
  // Centres lie 24 pixels apart and the dark circles are 25 wide, so they overlap slightly and
  // leave no gap along the fringe. The smaller light circles leave their rims showing.
  for (int px = 0; px < x.w; px += 24) {
    c.fillCircle(px + 12.f, solid + 1.f, 12.5f, darker(cloth, 0.5f));
    c.fillCircle(px + 12.f, solid, 11.f, cloth);
  }
  c.fillRect({0, solid - 2, x.w, 3}, darker(cloth, 0.5f));
  x.debugText(x.label(), b.inset(4), 20);
}

// The side dress strips of the battle: vertical bunting in four colours.
void stripe(Ctx& x) {
  Canvas& c = x.c;
  // The number ending the file name sets the hue in steps of 0.22: 1 gives 0.30, 2 gives 0.52. A
  // name without a number counts as 0 and gives 0.08.
  int n = x.nameNumber();
  Rgba col = hsv(0.08f + n * 0.22f, 0.55f, 0.92f);
  c.fillRect(x.all(), lighter(col, 0.6f));
  c.fillRect({0, 0, 3, x.h}, darker(col, 0.6f));
  c.fillRect({x.w - 3, 0, 3, x.h}, darker(col, 0.6f));
  // Each pennant takes a 24 pixel step: the point is at 18 and the bead ends at 22.5, just before
  // the next pennant.
  for (int y = 0; y < x.h; y += 24) {
    c.fillPolygon({{3, static_cast<float>(y)}, {x.W - 3, static_cast<float>(y)}, {x.W / 2, y + 18.f}}, col);
    c.fillCircle(x.W / 2, y + 20.f, 2.5f, Rgba(255, 255, 255, 220));
  }
  x.debugText(std::to_string(n), {0, x.h / 2 - 20, x.w, 40}, 20, kWhite, 2);
}

// Only an outline and translucent strokes are drawn, so whatever lies beneath stays visible. The
// marks double in distance: at a width of 120 they stand at 10, 20, 40 and 80.
void glass(Ctx& x) {
  x.c.strokeRoundRect(x.all(), x.h / 2.f, 2, Rgba(240, 240, 255, 230));
  x.c.fillRoundRect({2, 2, x.w - 4, x.h / 3}, x.h / 6.f, Rgba(255, 255, 255, 60));
  for (int t : {1, 2, 4, 8}) {
    int px = x.w * t / 12;
    x.c.fillRect({px, 0, 2, x.h}, Rgba(255, 255, 255, 160));
  }
}

void gauge(Ctx& x) {
  x.c.fillRoundRect(x.all(), x.h / 2.f, Rgba(60, 30, 10, 255));
  Box in = x.all().inset(std::max(1, x.h / 8));
  float r = in.h / 2.f;
  // The last argument turns the gradient sideways, green on the left to red on the right. The next
  // call has equal end colours: it is a flat shine that uses roundGradient for its clipping to the
  // round ends.
  roundGradient(x.c, in, in, r, Rgba(90, 210, 70, 255), Rgba(250, 80, 40, 255), true);
  roundGradient(x.c, {in.x, in.y, in.w, in.h / 3 + 1}, in, r, Rgba(255, 255, 255, 80), Rgba(255, 255, 255, 80));
  x.debugText(x.label(), x.all(), x.h - 2);
}

void bloodBar(Ctx& x) {
  if (x.index == 0) {
    // Red fill; the rightmost column stays transparent so a sliding rect
    // empties the bar from the right.
    x.c.hgradient({0, 0, x.w - 1, x.h}, Rgba(200, 20, 20, 255), Rgba(255, 80, 60, 255));
    // The shine stops at w - 1 as well, or it would tint the column that must stay transparent.
    x.c.fillRect({0, 1, x.w - 1, x.h / 3}, Rgba(255, 255, 255, 70));
  } else {
    x.c.strokeRoundRect(x.all(), 2, 2, Rgba(30, 20, 20, 255));
  }
}

void arrow(Ctx& x) {
  // Points LEFT; the game mirrors it for the right arrow.
  float W = x.W, H = x.H;
  Rgba col(250, 170, 40, 255);
  std::vector<Pt> pts = {{W * 0.08f, H / 2},     {W * 0.6f, H * 0.1f},  {W * 0.6f, H * 0.33f}, {W * 0.92f, H * 0.33f},
                         {W * 0.92f, H * 0.67f}, {W * 0.6f, H * 0.67f}, {W * 0.6f, H * 0.9f}};
  x.c.fillPolygon(pts, darker(col, 0.45f));
  // The points are pulled to 80% of their distance from the centre, so the tip moves from 0.08W to
  // 0.164W and the dark shape already painted shows as a rim. The gloss below reuses these
  // shrunken points and must come after this step.
  for (auto& p : pts) p = {W / 2 + (p.x - W / 2) * 0.8f, H / 2 + (p.y - H / 2) * 0.8f};
  x.c.fillPolygon(pts, col);
  x.c.fillPolygon({pts[0], pts[1], pts[2], pts[3], {pts[3].x, H / 2}, {pts[0].x + W * 0.06f, H / 2}},
                  withAlpha(lighter(col, 0.45f), 200));
}

// The locked level's veil: a pale grey wash, so the card reads as out of
// reach while the black message the grid writes over it stays legible (the
// grid draws the padlock itself).
void mask(Ctx& x) {
  x.c.fillRoundRect(x.all(), 10, Rgba(214, 218, 226, 190));
  x.debugText("锁", x.all().inset(x.w / 4), x.h / 3, Rgba(220, 220, 220, 230), 0);
}

void frameOutline(Ctx& x) {
  Rgba gold(255, 210, 60, 240);
  // Three strokes of falling width, each a pixel further in, build a dark edge, a gold bar and a
  // thin light line. The middle is left unpainted so the framed picture shows.
  x.c.strokeRoundRect(x.all(), 12, 6, darker(gold, 0.6f));
  x.c.strokeRoundRect(x.all().inset(1), 11, 4, gold);
  x.c.strokeRoundRect(x.all().inset(2), 10, 1, Rgba(255, 250, 210, 230));
  x.debugText(x.label(), {0, 6, x.w, 18}, 14);
}

void bubble(Ctx& x) {
  float W = x.W, H = x.H;
  Rgba rim(90, 70, 60, 255), fill(255, 252, 240, 255);
  // The order matters: the tail's fill goes last and covers the body's rim where the two meet, so
  // no line crosses the opening of the tail.
  x.c.fillPolygon({{W * 0.15f, H * 0.7f}, {W * 0.05f, H * 0.98f}, {W * 0.35f, H * 0.7f}}, rim);
  x.c.fillRoundRect({0, 0, x.w, static_cast<int>(H * 0.8f)}, H * 0.2f, rim);
  x.c.fillRoundRect({2, 2, x.w - 4, static_cast<int>(H * 0.8f) - 4}, H * 0.2f - 2, fill);
  x.c.fillPolygon({{W * 0.17f, H * 0.7f}, {W * 0.08f, H * 0.93f}, {W * 0.32f, H * 0.7f}}, fill);
}

// The tutorial's bubble: the body on the left, where the game centres its
// text, and the tail out of the right edge towards the pointing hand (the
// game mirrors the picture for a hand on the left).
void guideBubble(Ctx& x) {
  float W = x.W, H = x.H;
  Rgba rim(90, 70, 60, 255), fill(255, 252, 240, 255);
  int body = static_cast<int>(W * 0.86f);
  x.c.fillPolygon({{body - 14.f, H * 0.45f}, {W - 1, H * 0.96f}, {body - 14.f, H * 0.82f}}, rim);
  x.c.fillRoundRect({0, 0, body, x.h}, H * 0.22f, rim);
  x.c.fillRoundRect({2, 2, body - 4, x.h - 4}, H * 0.22f - 2, fill);
  x.c.fillPolygon({{body - 16.f, H * 0.5f}, {W - 5, H * 0.9f}, {body - 16.f, H * 0.76f}}, fill);
}

// A help page: paper with a picture frame and lines of writing.
void page(Ctx& x) {
  if (helpPage(x)) return;
  Canvas& c = x.c;
  Rgba accent = buttonColour(x.shortName(), 0);
  c.fillRoundRect(x.all(), 12, Rgba(200, 170, 120, 255));
  c.fillRoundRect(x.all().inset(2), 10, Rgba(252, 244, 220, 255));
  Box pic{x.w / 10, x.h / 10, x.w * 8 / 10, x.h * 4 / 10};
  c.fillRoundRect(pic, 6, lighter(accent, 0.6f));
  c.strokeRoundRect(pic, 6, 2, darker(accent, 0.7f));
  c.fillCircle(pic.x + pic.w * 0.25f, pic.y + pic.h * 0.5f, pic.h * 0.25f, accent);
  c.star(pic.x + pic.w * 0.7f, pic.y + pic.h * 0.5f, pic.h * 0.28f, pic.h * 0.12f, 5, 0, Rgba(255, 210, 40, 255));
  for (int k = 0; k < 4; ++k)
    c.fillRoundRect({x.w / 8, x.h * 6 / 10 + k * x.h / 11, x.w * 3 / 4 - (k % 2) * x.w / 6, std::max(2, x.h / 60)}, 2,
                    Rgba(190, 170, 130, 255));
  x.debugText(x.label(), {0, 8, x.w, x.h / 6}, x.h / 8, darker(accent, 0.5f), 0);
}

// The start countdown: a round badge with the number (the game's own 3, 2, 1, GO).
void countdown(Ctx& x) {
  float W = x.W, H = x.H;
  // The fixed word, used in place of the file name, gives every countdown sheet the same colour
  // sequence, and the cell index moves one colour on for each number.
  Rgba col = buttonColour("countdown", x.index);
  x.c.fillCircle(W / 2, H / 2, W * 0.45f, withAlpha(darker(col, 0.45f), 230));
  x.c.fillCircle(W / 2, H / 2, W * 0.42f, withAlpha(col, 230));
  x.c.fillEllipse(W / 2, H * 0.3f, W * 0.3f, H * 0.14f, Rgba(255, 255, 255, 70));
  x.gameCaption(x.all().inset(static_cast<int>(W * 0.15f)), kWhite);
  x.debugLabel();
}

}  // namespace resgen::paint
