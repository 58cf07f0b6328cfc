/*
 * Checks labels drawn with a bitmap font, from the parsed font text to the commands the backend
 * receives. The fixture writes a small page image and a matching font file, and the tests then
 * create labels by the font's path, which loads the font and takes its page from the texture
 * cache. Glyphs with a picture become child sprites, whose positions are compared with sums done
 * by hand. The later tests cover missing glyphs, removed pages, very wide lines and fonts that
 * must be refused.
 */
#include "engine/text/bitmap_label.h"

#include "engine/scene/sprite.h"
#include "tests/engine/assets/assets_fixture.h"

using namespace engine;

namespace {

// A font of 'A' (advance 10), 'B' (advance 6), space (advance 4), and the
// Chinese "关" (advance 12), kerning A→B −1, line height 16.
class LabelTest : public assets_test::AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    png("fnt/brim.png", 32, 32, {255, 255, 255, 255});
    formats::BitmapFontDesc f;
    f.face = "brim";
    f.size = 16;
    f.lineHeight = 16;
    f.base = 12;
    f.scaleW = f.scaleH = 32;
    f.pages = {"brim.png"};
    // The fields are code, x, y, width, height, x offset, y offset, advance and page. 'A' is thus
    // an 8 × 12 cell at (0, 0), drawn 1 right and 2 down from the pen, which then moves on by 10.
    f.chars = {{'A', 0, 0, 8, 12, 1, 2, 10, 0},
               {'B', 10, 0, 6, 12, 0, 2, 6, 0},
               {' ', 0, 0, 0, 0, 0, 0, 4, 0},
               {0x5173, 16, 16, 12, 12, 0, 2, 12, 0}};
    f.kernings = {{'A', 'B', -1}};
    // A fatal failure in SetUp keeps the test body from running, so no test works with a
    // half-written font.
    ASSERT_TRUE(formats::writeFnt(res("fnt/brim.fnt"), f));
  }
};

}  // namespace

TEST_F(LabelTest, ThreeLinesAreCentredAndSizedByTheWidestLine) {
  // "AB" = 10 − 1 + 6 = 15; "A A" = 24; "关" = 12.
  BitmapLabel* label = BitmapLabel::create("AB\nA A\n\xE5\x85\xB3", "fnt/brim.fnt");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->lineCount(), 3);
  // The widest line gives 24, and three lines of 16 give 48.
  EXPECT_EQ(label->getContentSize(), Size(24, 48));
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
  ASSERT_EQ(label->getChildrenCount(), 5u);  // the space draws nothing

  // First line starts (24 − 15) / 2 = 4.5 in; 'A' has xoffset 1, yoffset 2.
  auto* a = static_cast<Sprite*>(label->getChildren()[0].get());
  // Sprites are placed by their centre, so half the glyph's width of 8 is added to the line start
  // and the x offset: 4.5 + 1 + 4 = 9.5.
  EXPECT_FLOAT_EQ(a->getPositionX(), 4.5f + 1 + 4);
  // y grows upwards, so the first line hangs from the top at 48: down 2 for the offset and 6 for
  // half the height gives 40.
  EXPECT_FLOAT_EQ(a->getPositionY(), 48 - 2 - 6);
  // Third line: "关" centred, cut from its cell on the page.
  auto* han = static_cast<Sprite*>(label->getChildren()[4].get());
  EXPECT_FLOAT_EQ(han->getPositionX(), 6 + 6);
  // The third line's top is at 48 − 2 × 16 = 16, which puts the centre at 8.
  EXPECT_FLOAT_EQ(han->getPositionY(), 16 - 2 - 6);
  EXPECT_EQ(han->getTextureRect(), Rect(16, 16, 12, 12));
  EXPECT_EQ(han->getTexture()->key(), "fnt/brim.png");  // derived key

  // Colour and scale are set after the glyph sprites exist, so the frame below shows whether they
  // carry through to the children.
  label->setColor(Rgb::black());
  label->setScale(0.5f);
  label->setPosition(400, 240);
  scene()->addChild(label);
  fx->step();
  const auto& cmds = fx->backend().lastFrame().commands();
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[0].color, Rgba(0, 0, 0, 255));
  EXPECT_FLOAT_EQ(cmds[0].bounds().size.width, 4);  // 8 px glyph at scale 0.5
}

TEST_F(LabelTest, MissingGlyphIsSkippedWithAFixedAdvanceAndLoggedOnce) {
  BitmapLabel* label = BitmapLabel::create("AZA", "fnt/brim.fnt");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getChildrenCount(), 2u);
  // 'Z' still takes up room, 16 / 2 = 8, so the line is 28 wide although only two sprites are
  // made.
  EXPECT_EQ(label->getContentSize().width, 10 + 8 + 10);  // half the line height for 'Z'
  BitmapLabel::create("Z", "fnt/brim.fnt");
  // Two labels lacked the glyph, yet there is one log line, so the record of what was logged
  // outlives a single label.
  EXPECT_EQ(fx->log().count("U+005A"), 1u);
  // Broken UTF-8 is a missing glyph too, not a crash.
  EXPECT_NE(BitmapLabel::create("A\xFF\xE5", "fnt/brim.fnt"), nullptr);
}

TEST_F(LabelTest, PageRemovedFromTheCacheIsLoadedAgain) {
  RefPtr<BitmapLabel> first = BitmapLabel::create("A", "fnt/brim.fnt");
  // Holding the old texture keeps its address in use, so the new page cannot be given the same one
  // and the pointer comparison below means something.
  RefPtr<Texture> page = static_cast<Sprite*>(first->getChildren()[0].get())->getTexture();
  textures().remove("fnt/brim.png");
  BitmapLabel* second = BitmapLabel::create("A", "fnt/brim.fnt");
  Texture* again = static_cast<Sprite*>(second->getChildren()[0].get())->getTexture();
  EXPECT_NE(again, page.get());
  EXPECT_TRUE(again->hasPixels());
  // The reloaded page is back in the cache under the same key, so later labels can share it.
  EXPECT_EQ(textures().find("fnt/brim.png"), again);
}

TEST_F(LabelTest, UnreadableFontGivesAnEmptyLabel) {
  // This font has no common line. The second name in the loop has no file behind it at all.
  formats::writeFile(res("fnt/bad.fnt"), std::string("info face=\"x\"\nchar id=65\n"));
  for (const char* file : {"fnt/bad.fnt", "fnt/none.fnt"}) {
    BitmapLabel* label = BitmapLabel::create("A", file);
    // The caller gets a label of size zero, not null, so a layout that uses a broken font can go
    // on.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_EQ(label->getContentSize(), Size());
  }
  EXPECT_TRUE(fx->log().contains("fnt/bad.fnt"));
}

TEST_F(LabelTest, FontWhoseGlyphLostItsPageGivesAnEmptyLabelAndOneLogLine) {
  // The glyph is valid when it is read, as two pages are announced by then. The second common line
  // cuts the list to one, leaving the glyph pointing at page 1 of a list that ends at 0.
  formats::writeFile(
      res("fnt/shrunk.fnt"),
      std::string("common lineHeight=16 pages=2\npage id=0 file=\"brim.png\"\npage id=1 file=\"brim.png\"\n"
                  "char id=65 x=0 y=0 width=8 height=12 xadvance=10 page=1\n"
                  "common lineHeight=16 pages=1\npage id=0 file=\"brim.png\"\n"));
  BitmapLabel* label = BitmapLabel::create("AA", "fnt/shrunk.fnt");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getChildrenCount(), 0u);
  EXPECT_EQ(label->getContentSize(), Size());
  // The text has two such glyphs, but the font is reported only once.
  EXPECT_EQ(fx->log().count("fnt/shrunk.fnt"), 1u);
}

// The widest advance a font may have, on a line long enough that the sum
// passes int: the label is as wide as its advances and kernings add up to.
TEST_F(LabelTest, WidthOfALongLineOfWideAdvancesDoesNotOverflow) {
  // The glyph has no area, so it adds width without drawing. Its kerning with itself applies
  // between neighbours, which is n − 1 times and not n.
  formats::writeFile(res("fnt/wide.fnt"), std::string("common lineHeight=16 pages=1\npage id=0 file=\"brim.png\"\n"
                                                      "char id=65 x=0 y=0 width=0 height=0 xadvance=65536 page=0\n"
                                                      "kerning first=65 second=65 amount=65536\n"));
  // An int ends at 2147483647, well below this sum, so the width has to be added up in a wider
  // type.
  const std::size_t n = 20000;  // (65536 + 65536) × 19999 + 65536 ≈ 2.6e9
  BitmapLabel* label = BitmapLabel::create(std::string(n, 'A'), "fnt/wide.fnt");
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->getContentSize().width, 131072.0f * static_cast<float>(n - 1) + 65536.0f);
  EXPECT_EQ(label->getContentSize().height, 16);
}

TEST(BitmapFontParser, RefusesMalformedFonts) {
  // A complete beginning of a font, so the cases that start with it are refused for the line added
  // after it and nothing else.
  const std::string head = "common lineHeight=16 base=12 scaleW=32 scaleH=32 pages=1\npage id=0 file=\"p.png\"\n";
  formats::BitmapFontDesc f;
  std::string error;
  // The line ends in \r\n, and the carriage return must not be taken for part of the last number.
  ASSERT_TRUE(parseBitmapFont(head + "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\r\n", f,
                              &error))
      << error;
  EXPECT_EQ(f.chars.size(), 1u);
  // Some values are one step past a limit: an advance of 65537, code 1114112 right after the last
  // Unicode code point U+10FFFF, and 9223372036854775808, which no signed 64-bit number holds.
  for (std::string bad :
       {std::string(""), std::string("page id=0 file=\"p.png\"\n"),
        std::string("common lineHeight=0 pages=1\npage id=0 file=\"p.png\"\n"),
        std::string("common lineHeight=16 pages=1\n"), head + "page id=3 file=\"q.png\"\n",
        head + "char id=65 width=1 height=1 page=1\n", head + "char id=65 width=-4 height=1\n",
        head + "char id=99999999999999999999\n", std::string("common lineHeight=16 pages=100000\n"),
        // Numbers past what a font can mean.
        head + "char id=65 x=-1 y=0 width=1 height=1\n", head + "char id=65 x=0 y=-3 width=1 height=1\n",
        head + "char id=65 xadvance=65537\n", head + "char id=1114112\n",
        head + "kerning first=65 second=66 amount=-70000\n", head + "kerning first=65 second=2147483648 amount=1\n",
        std::string("common lineHeight=16 scaleW=-32 pages=1\npage id=0 file=\"p.png\"\n"),
        std::string("common lineHeight=9223372036854775808 pages=1\npage id=0 file=\"p.png\"\n"),
        // A second common line shrinks the page list under a glyph read before it.
        std::string("common lineHeight=16 pages=2\npage id=0 file=\"p.png\"\npage id=1 file=\"q.png\"\n"
                    "char id=65 width=1 height=1 page=1\ncommon lineHeight=16 pages=1\npage id=0 file=\"p.png\"\n")}) {
    // An error left by the previous case would otherwise pass the check that this one sets a
    // message.
    error.clear();
    EXPECT_FALSE(parseBitmapFont(bad, f, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}
