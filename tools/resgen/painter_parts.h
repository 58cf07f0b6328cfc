// Shared by the painter's subject files (tiles, characters, items, panels
// and buttons, effects): the per-cell drawing context and a few cartoon
// drawing helpers. Not used outside the painter.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/resgen/canvas.h"
#include "tools/resgen/manifest.h"
#include "tools/resgen/painter.h"

namespace resgen::paint {

constexpr float kPi = 3.14159265358979f;
const Rgba kWhite(255, 255, 255, 255);
const Rgba kBlack(0, 0, 0, 255);
const Rgba kInk(40, 30, 40, 255);
const Rgba kClear(0, 0, 0, 0);

struct Ctx {
  const Entry& e;
  int index;
  int count;
  Image& img;
  Canvas c;
  TextPainter& text;
  bool captions;  // the debugging look: file names and captions over the art
  std::string caption;
  float hue;
  Rgba base;
  int w, h;
  float W, H;

  Ctx(const Entry& entry, int i, Image& cell, TextPainter& t, bool withCaptions);
  Box all() const { return {0, 0, w, h}; }
  int minSide() const { return std::min(w, h); }
  float side() const { return static_cast<float>(std::min(w, h)); }
  // The picture's file name without folder and ".png" (the frame name for frames).
  std::string shortName() const;
  // "name#k" for sheets, the name alone for whole pictures.
  std::string label() const;
  // The frame number a single-frame animation carries in its name.
  int nameNumber() const;
  // The cell's column and row in its sheet.
  int col() const { return e.cols > 0 ? index % e.cols : 0; }
  int row() const { return e.cols > 0 ? index / e.cols : 0; }

  // Words that belong to the picture itself (a button's text, a title):
  // drawn in every mode.
  void gameCaption(Box box, Rgba colour = kWhite, int px = 0);
  // Debugging texts: drawn only with captions on.
  void debugText(const std::string& s, Box box, int px, Rgba colour = kWhite, int outline = 1,
                 Rgba outlineColour = kInk);
  void debugLabel(Rgba colour = kWhite);
  void debugCaption(Box box, Rgba colour = kWhite, int px = 0);
  void debugMarker();
  // A cell the game never shows: empty, or crossed out with captions on.
  void unused();
};

// A stable pick from a small list by name.
int pick(const std::string& name, int n);

// Cartoon helpers.
// An ellipse with a dark rim and a soft highlight at the upper left.
void blob(Canvas& c, float cx, float cy, float rx, float ry, Rgba fill, float rim = 2.f);
// A rotated ellipse (angle in radians, clockwise on screen).
void rotatedEllipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, Rgba col);
// A gradient over `area` (top to bottom, or left to right when
// `across`) painted only inside the rounded rectangle `shape`.
void roundGradient(Canvas& c, Box area, Box shape, float r, Rgba from, Rgba to, bool across = false);
// A thick line with round ends.
void capsule(Canvas& c, Pt a, Pt b, float width, Rgba col);
// Two eyes centred on (cx, cy): white with pupils looking by (lookX, lookY)
// (-1..1); `shut` draws them as crosses.
void eyes(Canvas& c, float cx, float cy, float gap, float r, float lookX, float lookY, bool shut = false);
// A small smile (or an open mouth) under (cx, cy).
void smile(Canvas& c, float cx, float cy, float r, float width, bool open = false);
// A shadow ellipse on the ground.
void shadow(Canvas& c, float cx, float cy, float rx, float ry);
// A padlock centred on (cx, cy), `s` its height.
void padlock(Canvas& c, float cx, float cy, float s, Rgba metal, bool open = false);

// Local coordinates along an axis: u runs from `origin` along `angle`
// (radians, counter-clockwise, y up on screen), v across it.
struct Axis {
  Pt origin;
  float angle;
  Pt at(float u, float v) const {
    float cu = std::cos(angle), su = std::sin(angle);
    return {origin.x + cu * u + su * v, origin.y - su * u + cu * v};
  }
  // A band from u0 to u1 with half-widths r0 and r1.
  std::vector<Pt> band(float u0, float u1, float r0, float r1) const {
    return {at(u0, -r0), at(u1, -r1), at(u1, r1), at(u0, r0)};
  }
};

// Vegetables: the kinds of the plots and the loading pictures.
enum class Veg { Cabbage, Tomato, Carrot, Eggplant, Pumpkin, Corn, Radish, Pepper, Broccoli };
// The vegetable of sheet row `row` in a season's plot pictures.
Veg seasonVeg(const std::string& season, int row);
// Draws a vegetable standing on (cx, bottom), `s` its height; a face when `face`.
void drawVeg(Canvas& c, Veg v, float cx, float bottom, float s, float sway, bool face);

// Weapons by their name in the game ("报纸卷" ...): drawn from the handle
// at `grip` along `angle`, `len` long.
void drawWeapon(Canvas& c, const std::string& name, Pt grip, float angle, float len);
// Props by their name in the game ("陷阱" ...), centred, `s` across.
void drawProp(Canvas& c, const std::string& name, float cx, float cy, float s);

// The season a picture belongs to ("spring" ...), from its name or caption.
std::string seasonOf(const std::string& text);

// Painters, one per manifest style, by subject.
// Tiles.
void ground(Ctx& x);
void season(Ctx& x);
void groundTiles(Ctx& x);
void obstacles(Ctx& x);
void metaTiles(Ctx& x);
void tileTint(Ctx& x);
void cross(Ctx& x);
// Characters.
void monster(Ctx& x);
void boss(Ctx& x);
void figure(Ctx& x);
void hand(Ctx& x);
void plot(Ctx& x);
void vegetable(Ctx& x);
// Items.
void weaponSwing(Ctx& x);
void weaponIcon(Ctx& x);
void propIcon(Ctx& x);
void coin(Ctx& x);
void coins(Ctx& x);
void lock(Ctx& x);
void star(Ctx& x);
void starSlot(Ctx& x);
void badge(Ctx& x);
void bomb(Ctx& x);
void spikes(Ctx& x);
// The garden fence: the back half ("...Up") or the front half ("...Down").
void fence(Ctx& x);
// Panels and buttons.
void panel(Ctx& x);
void darkPanel(Ctx& x);
void wordPanel(Ctx& x);
void button(Ctx& x);
void tab(Ctx& x);
void digits(Ctx& x);
void card(Ctx& x);
void weaponSign(Ctx& x);
void banner(Ctx& x);
void glyphPanel(Ctx& x);
void topPlate(Ctx& x);
void stripe(Ctx& x);
void glass(Ctx& x);
void gauge(Ctx& x);
void bloodBar(Ctx& x);
void arrow(Ctx& x);
void mask(Ctx& x);
void frameOutline(Ctx& x);
void bubble(Ctx& x);
void guideBubble(Ctx& x);
void page(Ctx& x);
void countdown(Ctx& x);
// Effects.
void flame(Ctx& x);
void fireRow(Ctx& x);
void glowAnim(Ctx& x);
void bolt(Ctx& x);
void circlingStars(Ctx& x);
void burst(Ctx& x);
void drop(Ctx& x);
void pulse(Ctx& x);
void portal(Ctx& x);
void streak(Ctx& x);
void iceBlock(Ctx& x);
void hailStone(Ctx& x);
void fireball(Ctx& x);
void rays(Ctx& x);
void glow(Ctx& x);
void spotRing(Ctx& x);
void anim(Ctx& x);

}  // namespace resgen::paint
