/*
 * Checks the path from a sheet's frame list to a drawn sprite, and the plist parser beneath it.
 * The fixture writes one texture and two lists that share it and one frame name, so tests can
 * follow which list owns a name as lists are added and removed. The remaining tests feed broken
 * text and out-of-range numbers, and expect a refusal, a fallback or a skipped frame.
 */
#include "engine/assets/plist_reader.h"
#include "engine/scene/sprite.h"
#include "tests/engine/assets/assets_fixture.h"

using namespace engine;
using assets_test::AssetsTest;

namespace {

class FramesTest : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    png("v3/sheet.png", 64, 32, {9, 9, 9, 255});
    formats::FrameList list;
    list.textureFileName = "sheet.png";
    list.textureWidth = 64;
    list.textureHeight = 32;
    list.frames = {{"hit_1.png", 0, 0, 16, 8, false, 0, 0, 16, 8},
                   // stored turned: 10 wide upright, 20 high, occupying 20×10 in the sheet
                   {"turned.png", 20, 0, 10, 20, true, 1, -2, 12, 24},
                   {"shared.png", 0, 16, 4, 4}};
    ASSERT_TRUE(formats::writeFrameList(res("v3/sheet.plist"), list));
    formats::FrameList other;
    other.textureFileName = "sheet.png";
    // "shared.png" also stands in the first list with another rectangle, so the rectangle found
    // tells which list supplied it.
    other.frames = {{"other.png", 40, 0, 8, 8}, {"shared.png", 40, 16, 6, 6}};
    ASSERT_TRUE(formats::writeFrameList(res("v3/other.plist"), other));
  }
  SpriteFrameCache& frames() { return SpriteFrameCache::instance(); }
};

}  // namespace

TEST_F(FramesTest, ListFramesIncludingARotatedOne) {
  ASSERT_TRUE(frames().addList("v3/sheet.plist"));
  SpriteFrame* plain = frames().find("hit_1.png");
  SpriteFrame* turned = frames().find("turned.png");
  ASSERT_TRUE(plain && turned);
  EXPECT_EQ(plain->getTexture(), textures().find("v3/sheet.png"));  // derived key
  EXPECT_EQ(plain->getRect(), Rect(0, 0, 16, 8));
  EXPECT_FALSE(plain->isRotated());
  EXPECT_TRUE(turned->isRotated());
  EXPECT_EQ(turned->getRect(), Rect(20, 0, 10, 20));
  EXPECT_EQ(turned->getOffset(), Vec2(1, -2));
  EXPECT_EQ(turned->getOriginalSize(), Size(12, 24));
  EXPECT_EQ(frames().find("absent.png"), nullptr);

  // Drawn upright: a 10 × 20 quad whose corners sample the turned area.
  Sprite* s = Sprite::createWithFrameName("turned.png");
  // The content size is the original 12 × 24, while the quad drawn below covers only the 10 × 20
  // stored picture.
  EXPECT_EQ(s->getContentSize(), Size(12, 24));
  s->setPosition(100, 100);
  scene()->addChild(s);
  fx->step();
  const auto& cmds = fx->backend().lastFrame().commands();
  ASSERT_EQ(cmds.size(), 1u);
  Rect box = cmds[0].bounds();
  EXPECT_FLOAT_EQ(box.size.width, 10);
  EXPECT_FLOAT_EQ(box.size.height, 20);
  EXPECT_EQ(cmds[0].texture->key(), "v3/sheet.png");
  // The upright picture's top-left corner is the stored area's top-right.
  EXPECT_EQ(cmds[0].uv[2], Vec2(40, 0));
}

TEST_F(FramesTest, AddingTwiceIsHarmlessAndRemovalIsPerList) {
  ASSERT_TRUE(frames().addList("v3/sheet.plist"));
  // Holding a reference keeps this frame valid for the comparison, whatever the second addList()
  // does to the cache's entry.
  RefPtr<SpriteFrame> before = frames().find("hit_1.png");
  ASSERT_TRUE(frames().addList("v3/sheet.plist"));
  // Three names, not six: the repeated list adds no duplicates.
  EXPECT_EQ(frames().count(), 3u);
  EXPECT_EQ(frames().find("hit_1.png")->getRect(), before->getRect());
  // Here the texture key is passed in; the calls with one argument derive it from the list's
  // folder and texture name.
  ASSERT_TRUE(frames().addList("v3/other.plist", "v3/sheet.png"));
  EXPECT_EQ(frames().find("shared.png")->getRect(), Rect(40, 16, 6, 6));  // the later list wins

  // Removal must take only names the list still owns. "shared.png" passed to the second list when
  // that was added, so it stays.
  frames().removeList("v3/sheet.plist");
  EXPECT_EQ(frames().find("hit_1.png"), nullptr);
  EXPECT_EQ(frames().find("turned.png"), nullptr);
  EXPECT_NE(frames().find("other.png"), nullptr);
  EXPECT_NE(frames().find("shared.png"), nullptr);  // now the other list's
  // Removing a list that was never added changes nothing; the count of 0 then comes from removing
  // the second list with its two frames.
  frames().removeList("v3/never.plist");
  frames().removeList("v3/other.plist");
  EXPECT_EQ(frames().count(), 0u);
}

TEST_F(FramesTest, UnreadableListsAreRefusedWithALogLine) {
  // Raw text is written because the parser has to fail on it: the key has no value and the plist
  // element is never closed. The second case has no file at all.
  formats::writeFile(res("v3/bad.plist"), std::string("<plist><dict><key>frames</key></dict>"));
  EXPECT_FALSE(frames().addList("v3/bad.plist"));
  EXPECT_FALSE(frames().addList("v3/missing.plist"));
  EXPECT_TRUE(fx->log().contains("v3/bad.plist"));
  EXPECT_EQ(frames().count(), 0u);
}

TEST(PlistReader, ReadsEveryTypeAndRefusesMalformedText) {
  formats::PlistValue v;
  std::string error;
  ASSERT_TRUE(
      parsePlist("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>s</key><string>a&amp;b</string>"
                 "<key>i</key><integer>-3</integer><key>r</key><real>2.5</real><key>t</key><true/>"
                 "<key>d</key><data>QUJD</data><key>a</key><array><integer>1</integer><dict/></array></dict></plist>",
                 v, &error))
      << error;
  EXPECT_EQ(v.getString("s"), "a&b");
  EXPECT_EQ(v.find("i")->asInt(), -3);
  EXPECT_DOUBLE_EQ(v.getDouble("r"), 2.5);
  EXPECT_TRUE(v.getBool("t"));
  // Data elements hold base64 and are read back as the decoded bytes.
  EXPECT_EQ(v.getString("d"), "ABC");
  EXPECT_EQ(v.find("a")->items().size(), 2u);
  EXPECT_EQ(v.entries()[0].first, "s");  // file order

  // In order: empty text, a key without a value, a value without a key, a non-numeric integer,
  // characters outside base64, reals that are not finite or overflow a double, a tag closed out of
  // order, and an entity declared by the document itself.
  for (const char* bad :
       {"", "<plist><dict><key>x</key></dict></plist>", "<plist><dict><string/></dict></plist>",
        "<plist><integer>zz</integer></plist>", "<plist><data>@@</data></plist>", "<plist><real>nan</real></plist>",
        "<plist><real>-inf</real></plist>", "<plist><real>1e400</real></plist>",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
        "<!DOCTYPE p [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>"}) {
    // Cleared each time, so a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(parsePlist(bad, v, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(PlistReader, RealsPastAnIntegerGiveTheFallbackAsIntegers) {
  formats::PlistValue v;
  std::string error;
  ASSERT_TRUE(
      parsePlist("<plist><array><real>1e300</real><real>-9.3e18</real><real>-2.75</real>"
                 "<string>4e19</string><string>nan</string></array></plist>",
                 v, &error))
      << error;
  const auto& items = v.items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_DOUBLE_EQ(items[0].asDouble(), 1e300);
  // The fallback -1 differs from any truncated value here. -9.3e18 lies just below the 64-bit
  // minimum of about -9.22e18, so it tests the lower edge, and 1e300 is far past the upper one.
  // The text items must give the fallback too.
  EXPECT_EQ(items[0].asInt(-1), -1);
  EXPECT_EQ(items[1].asInt(-1), -1);
  EXPECT_EQ(items[2].asInt(-1), -2);  // truncated
  EXPECT_EQ(items[3].asInt(-1), -1);
  EXPECT_EQ(items[4].asInt(-1), -1);
}

TEST_F(FramesTest, AFrameWithANumberPastAFloatIsSkipped) {
  // A float ends near 3.4e38, so both 1e300 and -1e39 are too large. A bad rectangle costs the
  // frame, a bad offset only the offset, and the list itself is still accepted.
  formats::writeFile(res("v3/huge.plist"),
                     std::string("<plist><dict><key>frames</key><dict>"
                                 "<key>big</key><dict><key>frame</key><string>{{0,0},{1e300,4}}</string></dict>"
                                 "<key>ok</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                                 "<key>offset</key><string>{-1e39,2}</string></dict>"
                                 "</dict></dict></plist>"));
  EXPECT_TRUE(frames().addList("v3/huge.plist"));
  EXPECT_EQ(frames().find("big"), nullptr);
  ASSERT_NE(frames().find("ok"), nullptr);
  // The whole pair is dropped: the readable 2 is not kept beside the unreadable x.
  EXPECT_EQ(frames().find("ok")->getOffset(), Vec2(0, 0));  // unreadable offset: none
  EXPECT_TRUE(fx->log().contains("big"));
}
