// The generated pictures and fonts against the layouts the screens put them
// in: labels that stand out from what is behind them, texts that fit their
// bubbles and panels, and pictures whose sizes keep the screens' fixed
// positions inside their frames. Everything is measured on the generated
// tree, so a picture resized in the manifest fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/image_decoder.h"
#include "engine/platform/file_utils.h"
#include "engine/text/bitmap_font.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tests/tools/generated_tree_fixture.h"
#include "tools/resgen/manifest.h"

using quvora::Global;
using quvora::Weapon;
using quvora::weaponPriceTable;
using quvora::weaponUnlockLevelTable;

namespace {

constexpr float W = 800, H = 480;

struct Box {
  float x0, y0, x1, y1;  // y up, as the screens place things
  bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1 << ")";
}

Box anchored(float x, float y, float w, float h, float ax, float ay) {
  return {x - w * ax, y - h * ay, x - w * ax + w, y - h * ay + h};
}
Box inset(Box b, float by) { return {b.x0 + by, b.y0 + by, b.x1 - by, b.y1 - by}; }

class ReadableArt : public qvtest::GeneratedTreeFixture {
 protected:
  // The size of a picture, or of one cell of a sheet.
  static float width(const std::string& path) { return static_cast<float>(entry(path).cellWidth()); }
  static float height(const std::string& path) { return static_cast<float>(entry(path).cellHeight()); }
  static const resgen::Entry& entry(const std::string& path) {
    const resgen::Entry* e = manifest_.find(path);
    if (!e) {
      ADD_FAILURE() << "no " << path;
      static resgen::Entry none;
      return none;
    }
    return *e;
  }
  // The block a bitmap label of `text` covers: the widest line's advances
  // by the lines' heights.
  static std::pair<float, float> textBlock(const std::string& font, const std::string& text) {
    engine::BitmapFont* f = engine::BitmapFont::load(font);
    if (!f) {
      ADD_FAILURE() << font;
      return {0, 0};
    }
    float widest = 0, line = 0;
    int lines = 1;
    for (uint32_t cp : resgen::decodeUtf8(text)) {
      if (cp == '\n') {
        ++lines;
        line = 0;
        continue;
      }
      const auto* g = f->glyph(cp);
      line += g ? static_cast<float>(g->xadvance) : 0;
      widest = std::max(widest, line);
    }
    return {widest, static_cast<float>(lines * f->lineHeight())};
  }
};

std::string guideText(int index) {
  char* raw = Global::getGuidName(index);
  std::string s(raw);
  std::free(raw);
  return s;
}

// The glyphs of the fonts the screens draw over pictures carry a dark rim
// round their white, and a shadow; the ones tinted black are plain white, so
// the tint leaves a crisp black letter and no smear.
TEST_F(ReadableArt, LabelGlyphsHaveTheirRimOrNone) {
  struct Case {
    const char* font;
    const char* character;
    int rim;  // the rim's width in pixels, 0 for none
  } cases[] = {
      {"fnt/signin2.fnt", "喜", 2},                                   // the sign-in reward over the rays
      {"fnt/brim.fnt", "武", 2},                                      // message boxes
      {"fnt/newGuide.fnt", "怪", 2},  {"fnt/tollgate1.fnt", "0", 2},  // level numbers on the cards
      {"fnt/chart.fnt", "5", 1},                                      // also the mall's black prices
      {"fnt/tollgate2.fnt", "锁", 0},                                 // the locked-level message, tinted black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    engine::BitmapFont* f = engine::BitmapFont::load(c.font);
    ASSERT_NE(f, nullptr);
    const auto* g = f->glyph(resgen::decodeUtf8(c.character).front());
    ASSERT_NE(g, nullptr);
    std::string page = std::string(QV_RES_DIR) + "/" + f->pageKey(0);
    engine::DecodedImage img = engine::decodeImageFile(page);
    ASSERT_TRUE(img.ok()) << page;
    int white = 0, dark = 0, shadow = 0;
    for (int y = g->y; y < g->y + g->height; ++y)
      for (int x = g->x; x < g->x + g->width; ++x) {
        const uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        if (p[3] > 200 && p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
        if (p[3] > 200 && p[0] < 90 && p[1] < 90 && p[2] < 90) ++dark;
        if (p[3] > 40 && p[3] < 200 && p[0] < 60) ++shadow;
      }
    EXPECT_GT(white, 10);
    if (c.rim == 0) {
      EXPECT_EQ(dark, 0) << "a rim under a tint";
      EXPECT_EQ(shadow, 0);
    } else {
      // A rim of w pixels round the strokes outweighs a good part of their white.
      EXPECT_GT(dark, white * c.rim / 4) << "white " << white << ", dark " << dark;
    }
    if (c.rim == 2) {
      EXPECT_GT(shadow, 10) << "a shadow";
    }
  }
}

// Every tutorial text fits the bubble's body, wherever the tutorial opens it
// (the label's centre is (85, 42) in the bubble, (110, 42) when mirrored,
// and the body leaves the tail its side), and the level-2 rain-of-fire
// bubble stays above the window's bottom edge.
TEST_F(ReadableArt, TutorialTextsFitTheirBubble) {
  const float bw = width("v3/guide_dia1.png"), bh = height("v3/guide_dia1.png");
  const float body = bw * 0.86f;  // the tail takes the rest of the width
  for (int i = 0; i < 17; ++i) {
    const std::string text = guideText(i);
    auto [tw, th] = textBlock(i == 16 ? "fnt/showHail.fnt" : "fnt/newGuide.fnt", text);
    for (bool flipped : {false, true}) {
      SCOPED_TRACE(text + (flipped ? " (mirrored)" : ""));
      Box label = anchored(flipped ? 110 : 85, 42, tw, th, 0.5f, 0.5f);
      Box inner = flipped ? Box{bw - body + 2, 2, bw - 2, bh - 2} : Box{2, 2, body - 2, bh - 2};
      EXPECT_TRUE(label.inside(inner)) << label << " in " << inner;
    }
  }
  // Step 12: the bubble at (761, 62) has moved by (-120, -20); three lines.
  auto [tw, th] = textBlock("fnt/newGuide.fnt", guideText(7));
  Box bubble = anchored(641, 42, bw, bh, 0.5f, 0.5f);
  Box label = anchored(bubble.x0 + 85, bubble.y0 + 42, tw, th, 0.5f, 0.5f);
  EXPECT_GE(bubble.y0, 0) << bubble;
  EXPECT_TRUE(label.inside({0, 0, W, H})) << label;
  // Step 2: the rage lesson's bubble at (80, 422), mirrored, has moved by
  // (120, -20); it stays under the gold counter at (85, 470 - h).
  Box rage = anchored(200, 402, bw, bh, 0.5f, 0.5f);
  EXPECT_LE(rage.y1, 470 - height("v3/digtal.png")) << rage;
}

// The weapon cards show the weapon's name, price and unlock level from the
// game's own tables (cell k is weapon 10 - k).
TEST_F(ReadableArt, WeaponCardsCarryTheGamesTables) {
  const resgen::Entry& signs = entry("v3/weapon_sign.png");
  auto caps = signs.captions();
  ASSERT_EQ(caps.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const int id = 10 - k;
    char* raw = Weapon::getName(id);
    std::string name(raw);
    std::free(raw);
    std::string price = weaponPriceTable[id] ? std::to_string(weaponPriceTable[id]) : "免费";
    std::string level = "第" + std::to_string(weaponUnlockLevelTable[id]) + "关";
    EXPECT_EQ(caps[static_cast<std::size_t>(k)], name + " " + price + " " + level) << "cell " << k;
  }
}

// The fixed positions of the screens, with the sizes of the pictures they
// place, land inside the frames they belong to.
TEST_F(ReadableArt, FixedPositionsLandInsideTheirFrames) {
  const float rim = 8;  // a panel's rim and band
  // The chart: the panel's top at the window's top; the fifth row at y 81
  // clears the bottom rim and the back arrow its right one.
  {
    Box panel = anchored(96, H - height("v3/chart_bg.png"), width("v3/chart_bg.png"), height("v3/chart_bg.png"), 0, 0);
    auto [tw, th] = textBlock("fnt/chart.fnt", "2013.12.24");
    Box row5 = anchored(545.5f, 81, tw, th, 0.5f, 0.5f);
    EXPECT_TRUE(row5.inside(inset(panel, rim))) << row5 << " in " << panel;
    const float b = height("v3/back.png");
    Box back = anchored(657, H - b - 21, width("v3/back.png"), b, 0, 0);
    EXPECT_TRUE(back.inside(panel)) << back << " in " << panel;
  }
  // The music panel's back arrow inside its window.
  {
    Box window = anchored(400, 240, width("v3/tipWindow.png"), height("v3/tipWindow.png"), 0.5f, 0.5f);
    const float b = height("v3/back.png");
    Box back = anchored(540, H - b - 110, width("v3/back.png"), b, 0, 0);
    EXPECT_TRUE(back.inside(window)) << back << " in " << window;
  }
  // The loss overlay: the hand (turned 340 degrees, bobbing 20 up) stays
  // above the score box.
  {
    const float hw = width("v3/game_hand.png"), hh = height("v3/game_hand.png");
    const float a = 20.f * 3.14159265f / 180.f;
    const float halfH = (hh * std::cos(a) + hw * std::sin(a)) / 2;
    const float handBottom = H - hh - 210 - halfH;
    const float scoreTop = H - 345 + height("v3/game_frame_point.png");
    EXPECT_GE(handBottom, scoreTop);
  }
  // The weapon choice: the top card of the list fits the list's view and
  // the panel behind it.
  {
    Box view{84, H - 416, 84 + 348, H - 416 + 351};
    Box panel = anchored(70, 22, width("v3/weapon_scroll_bg.png"), height("v3/weapon_scroll_bg.png"), 0, 0);
    for (int i = 0; i < 3; ++i) {
      Box card =
          anchored(258, H - 364.5f + 124 * i, width("v3/weapon_sign.png"), height("v3/weapon_sign.png"), 0.5f, 0.5f);
      EXPECT_TRUE(card.inside(view)) << i << ": " << card;
      EXPECT_TRUE(card.inside(inset(panel, rim))) << i << ": " << card << " in " << panel;
    }
    // The owned badge (scale 0.54 at (95, 67) in the card) within the card.
    Box badge = anchored(95, 67, width("v3/weapon_get.png") * 0.54f, height("v3/weapon_get.png") * 0.54f, 0.5f, 0.5f);
    EXPECT_TRUE(badge.inside({0, 0, width("v3/weapon_sign.png"), height("v3/weapon_sign.png")})) << badge;
    EXPECT_GE(badge.y1 - badge.y0, 24) << "a badge that reads";
  }
  // The prop-unlock box: its title at (400, 165) stays under the picture's
  // panel at (400, 255).
  {
    Box inner = anchored(400, 255, width("v3/tipWindow_new_bk.png"), height("v3/tipWindow_new_bk.png"), 0.5f, 0.5f);
    auto [tw, th] = textBlock("fnt/unlockprop.fnt", "恭喜您已经解锁了");
    Box title = anchored(400, H / 2 - 75, tw, th, 0.5f, 0.5f);
    EXPECT_LE(title.y1, inner.y0) << title << " under " << inner;
    Box icon = anchored(400, 255, width("v3/prop.png") * 0.865f, height("v3/prop.png") * 0.865f, 0.5f, 0.5f);
    EXPECT_TRUE(icon.inside(inner)) << icon << " in " << inner;
  }
}

// The help screen shows tab r open with cell 2r and closed with cell 2r + 1:
// the open one is ringed in gold and in full colour, the closed ones faded.
TEST_F(ReadableArt, TheOpenHelpTabIsMarked) {
  const resgen::Entry& tabs = entry("v3/help_btn.png");
  engine::DecodedImage img = engine::decodeImageFile(std::string(QV_RES_DIR) + "/" + tabs.path);
  ASSERT_TRUE(img.ok());
  const int cw = tabs.cellWidth(), ch = tabs.cellHeight();
  struct Look {
    int gold = 0;
    double saturation = 0;
  };
  auto look = [&](int cell) {
    Look l;
    int n = 0;
    for (int y = (cell / tabs.cols) * ch; y < (cell / tabs.cols + 1) * ch; ++y)
      for (int x = (cell % tabs.cols) * cw; x < (cell % tabs.cols + 1) * cw; ++x) {
        const uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        if (p[3] < 200) continue;
        const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        l.gold += p[0] > 230 && p[1] > 180 && p[1] < 235 && p[2] < 90;
        l.saturation += hi ? (hi - lo) / static_cast<double>(hi) : 0;
        ++n;
      }
    if (n) l.saturation /= n;
    return l;
  };
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const Look open = look(2 * r), closed = look(2 * r + 1);
    EXPECT_GT(open.gold, 2 * (cw + ch)) << "a gold ring round the open tab";
    EXPECT_LT(closed.gold, open.gold / 4);
    EXPECT_GT(open.saturation, closed.saturation * 1.5) << open.saturation << " vs " << closed.saturation;
  }
}

}  // namespace
