#include "engine/text/truetype_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"

namespace engine {
namespace {

// Every code point is 10 wide.
float tenEach(const std::string& s) {
  float w = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the three bytes of "你"
  // add 10 once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) w += 10;
  return w;
}

struct WrapCase {
  const char* text;
  float width;
  std::vector<std::string> lines;
};

TEST(TrueTypeWrap, BreaksLatinAtSpacesAndCjkAnywhere) {
  const std::vector<WrapCase> cases = {
      {"hello world foo", 110, {"hello world", "foo"}},
      {"hello world foo", 0, {"hello world foo"}},
      {"你好世界你好", 35, {"你好世", "界你好"}},
      {"ab 你好 cd", 45, {"ab 你", "好 cd"}},
      {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"one two\nthree four", 50, {"one", "two", "three", "four"}},
      {"很长的句子，需要换行。", 40, {"很长的句", "子，需要", "换行。"}},
      // One or two characters left over join the line before when it is then
      // at most a quarter too wide (it is drawn condensed); three do not.
      {"可以更好的攻击怪兽。", 80, {"可以更好的攻击怪兽。"}},
      {"可以更好的攻击怪兽。", 70, {"可以更好的攻击", "怪兽。"}},
      {"有几率掉落道具哦。", 40, {"有几率掉", "落道具哦。"}},
      {"有几率掉落道具哦。", 35, {"有几率", "掉落道", "具哦。"}},
      {"abcdefghij", 45, {"abcd", "efgh", "ij"}},  // Latin keeps its breaks
      {"abcdefghi j", 80, {"abcdefgh", "i j"}},
  };
  for (const WrapCase& c : cases)
    EXPECT_EQ(text::wrapText(c.text, c.width, tenEach), c.lines) << c.text << " @" << c.width;
}

class TrueTypeLabelTest : public ::testing::Test {
 protected:
  // A font name is logged only the first time it is missing. Forgetting the names lets each test
  // see its own message, whatever ran before it.
  void SetUp() override { TrueTypeLabel::forgetLoggedFonts(); }
  // Releases the autoreleased objects here, so that none live on into the next test.
  void TearDown() override { AutoreleasePool::current().drain(); }
  // Columns (x) holding any ink.
  static std::pair<int, int> inkColumns(const Texture& t) {
    // The start values are reversed on purpose: a blank texture gives lo = width and hi = −1,
    // which fails any check that lo is below hi.
    int lo = t.pixelsWide(), hi = -1;
    // Pixels are four bytes with alpha last, hence × 4 + 3. The threshold of 64 passes over the
    // faint edges of smoothed glyphs.
    for (int y = 0; y < t.pixelsHigh(); ++y)
      for (int x = 0; x < t.pixelsWide(); ++x)
        if (t.pixels()[(static_cast<std::size_t>(y) * t.pixelsWide() + x) * 4 + 3] > 64) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
};

TEST_F(TrueTypeLabelTest, UnknownAndEmptyFontNamesUseTheDefaultCjkFont) {
  LogCapture logs;
  RefPtr<TrueTypeLabel> a = TrueTypeLabel::create("锁定", "Arail", 24);
  RefPtr<TrueTypeLabel> b = TrueTypeLabel::create("锁定", "", 24);
  EXPECT_EQ(a->getFontPath(), TrueTypeLabel::kDefaultFontPath);
  EXPECT_EQ(b->getFontPath(), TrueTypeLabel::kDefaultFontPath);
  EXPECT_EQ(logs.count("no font file \"Arail\""), 1u);
  EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Two CJK glyphs of a 24 px font: about 48 × 24, and actually drawn.
  EXPECT_GT(a->getContentSize().width, 40);
  EXPECT_LT(a->getContentSize().width, 56);
  EXPECT_GE(a->getContentSize().height, 24);
  auto [lo, hi] = inkColumns(*a->getTexture());
  EXPECT_LT(lo, hi);
}

TEST_F(TrueTypeLabelTest, FixedWidthWrapsAndTheHeightFollowsTheText) {
  const std::string text =
      "本游戏中的所有内容均为虚构，与现实中的人物、团体或事件无关。游戏数据保存在本机，卸载后将无法恢复。";
  // A single line in the same font and size, measured to get the line height without writing a
  // number for it.
  RefPtr<TrueTypeLabel> one = TrueTypeLabel::create("本", "", 19);
  // A height of 0 fixes only the width and lets the label grow with its lines.
  RefPtr<TrueTypeLabel> l = TrueTypeLabel::create(text, "", 19, Size(550, 0), TextAlign::Left);
  ASSERT_GE(l->getLines().size(), 2u);
  EXPECT_EQ(l->getContentSize().width, 550);
  const float lineHeight = one->getContentSize().height;
  // The half line is slack for rounding: 3 lines must be taller than 2.5 line heights, which a
  // label one line short would not be.
  EXPECT_GT(l->getContentSize().height, lineHeight * (l->getLines().size() - 0.5f));
  // Left-aligned: ink starts at the left edge.
  auto [lo, hi] = inkColumns(*l->getTexture());
  EXPECT_LT(lo, 4);
  EXPECT_LE(hi, 550);
  std::string joined;
  for (const std::string& s : l->getLines()) joined += s;
  // The text has no spaces that a break could swallow, so the lines joined together must give it
  // back exactly.
  EXPECT_EQ(joined, text) << "nothing is lost at the breaks";
}

// A line kept over the width is squeezed into the box, not cut at its edge.
TEST_F(TrueTypeLabelTest, ALineKeptOverTheWidthIsCondensedIntoIt) {
  RefPtr<TrueTypeLabel> wide = TrueTypeLabel::create("可以更好的攻击怪兽。", "", 16);
  RefPtr<TrueTypeLabel> boxed = TrueTypeLabel::create("可以更好的攻击怪兽。", "", 16, Size(130, 50));
  ASSERT_GT(wide->getContentSize().width, 130);
  EXPECT_EQ(boxed->getLines(), std::vector<std::string>{"可以更好的攻击怪兽。"});
  auto [lo, hi] = inkColumns(*boxed->getTexture());
  EXPECT_LT(lo, 4);
  EXPECT_GT(hi, 120) << "the last character is drawn";
  EXPECT_LE(hi, 129);
}

TEST_F(TrueTypeLabelTest, LinesAlignInTheBoxAndCentreVertically) {
  struct Case {
    TextAlign align;
    int minLo, maxLo;
  };
  // Each range is where the first ink column may fall in the 130 px box. The ranges do not
  // overlap, so one alignment cannot pass for another.
  for (const Case& c :
       {Case{TextAlign::Left, 0, 3}, Case{TextAlign::Center, 45, 62}, Case{TextAlign::Right, 100, 125}}) {
    RefPtr<TrueTypeLabel> l = TrueTypeLabel::create("ab", "", 16, Size(130, 50), c.align);
    EXPECT_EQ(l->getContentSize(), Size(130, 50));
    auto [lo, hi] = inkColumns(*l->getTexture());
    EXPECT_GE(lo, c.minLo);
    EXPECT_LE(lo, c.maxLo);
    EXPECT_LE(hi, 129);
  }
  // Vertically the ink sits in the middle of the 50 px box.
  RefPtr<TrueTypeLabel> l = TrueTypeLabel::create("ab", "", 16, Size(130, 50));
  const Texture& t = *l->getTexture();
  // −1 stands for no ink yet. top is set once, by the first inked row, and bottom moves on to the
  // last. A blank texture leaves top at −1 and fails the check below.
  int top = -1, bottom = -1;
  for (int y = 0; y < t.pixelsHigh(); ++y)
    for (int x = 0; x < t.pixelsWide(); ++x)
      if (t.pixels()[(static_cast<std::size_t>(y) * t.pixelsWide() + x) * 4 + 3] > 64) {
        if (top < 0) top = y;
        bottom = y;
      }
  EXPECT_GT(top, 10);
  EXPECT_LT(bottom, 40);
}

TEST_F(TrueTypeLabelTest, ColourTintsWithoutRenderingAndReloadRendersAgain) {
  RefPtr<TrueTypeLabel> l = TrueTypeLabel::create("加载中", "", 24);
  RefPtr<Texture> t = l->getTexture();
  // A copy, since the same texture object is overwritten and rendered again below.
  const std::vector<uint8_t> before = t->pixels();
  l->setColor({2, 2, 131});
  EXPECT_EQ(l->getTexture(), t.get());
  EXPECT_EQ(l->getColor(), Rgb(2, 2, 131));

  // Stands in for lost contents: one transparent pixel, so both the size and the data have to come
  // back from the reload.
  t->setPixels(1, 1, std::vector<uint8_t>(4, 0));  // lost
  ASSERT_TRUE(t->reload());
  // Equal to the pixels from before the colour change, so the colour is not drawn into the texture
  // but applied as a tint.
  EXPECT_EQ(t->pixels(), before);
  EXPECT_EQ(t->pixelsWide(), static_cast<int>(l->getContentSize().width));

  l->setString("");
  EXPECT_EQ(l->getContentSize(), Size(0, 0));
}

// Sizes from layout files: a font size that is not a usable number gives the
// default size, a box past the largest texture is cut to it, both logged.
TEST_F(TrueTypeLabelTest, SizesOutOfRangeFallBackOrAreCut) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fontSize;
    Size dims;
    float wantFont;
    Size wantDims;
    bool logged;
  };
  // Too large and infinite sizes are logged, while NaN and negative font sizes quietly become 12.
  // In a box, inf is cut to 4096, and −inf and NaN become 0. A box of exactly 4096 passes
  // untouched.
  for (const Case& c : std::vector<Case>{{inf, {}, 12, {}, true},
                                         {1e9f, {}, 12, {}, true},
                                         {nan, {}, 12, {}, false},
                                         {-3, {}, 12, {}, false},
                                         {512, {}, 512, {}, false},
                                         {16, {inf, 20}, 16, {4096, 20}, true},
                                         {16, {1e9f, -inf}, 16, {4096, 0}, true},
                                         {16, {nan, nan}, 16, {0, 0}, false},
                                         {16, {4096, 30}, 16, {4096, 30}, false}}) {
    LogCapture logs;
    RefPtr<TrueTypeLabel> l = TrueTypeLabel::create("ab", "", c.fontSize, c.dims);
    SCOPED_TRACE(testing::Message() << c.fontSize << " " << c.dims.width << " × " << c.dims.height);
    EXPECT_EQ(l->getFontSize(), c.wantFont);
    EXPECT_EQ(l->getDimensions(), c.wantDims);
    // One line for each label, even in the case where both sides of the box are out of range.
    EXPECT_EQ(logs.count("out of range"), c.logged ? 1u : 0u);
    EXPECT_LE(l->getTexture()->pixelsWide(), 4096);
  }
}

// Text that needs a texture larger than any is cut at its largest side.
TEST_F(TrueTypeLabelTest, TextPastTheLargestTextureIsCut) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "W\n";
  struct Case {
    std::string text;
    float fontSize;
  };
  // The first text is one very long line and too wide, the second is 20000 short lines and too
  // tall, so each side's limit is reached.
  for (const Case& c : std::vector<Case>{{std::string(20000, 'W'), 24}, {lines, 512}}) {
    LogCapture logs;
    RefPtr<TrueTypeLabel> l = TrueTypeLabel::create(c.text, "", c.fontSize);
    const Texture& t = *l->getTexture();
    EXPECT_LE(t.pixelsWide(), 4096);
    EXPECT_LE(t.pixelsHigh(), 4096);
    // The cut side uses the full 4096 px: the text is neither shrunk to fit nor dropped.
    EXPECT_EQ(std::max(t.pixelsWide(), t.pixelsHigh()), 4096);
    EXPECT_EQ(logs.count("cut to"), 1u);
    auto [lo, hi] = inkColumns(t);
    EXPECT_LT(lo, hi);  // what fits is drawn
  }
}

}  // namespace
}  // namespace engine
