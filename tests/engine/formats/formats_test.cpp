/*
 * Checks the writers and readers of the file formats: PNG, Base64, compressed data, plists, frame
 * lists, bitmap fonts, tile maps and particle definitions. Binary output is decoded again, by
 * SDL2_image and zlib for PNG and compressed data, while the text formats are searched for the
 * exact fragments they must contain. The last tests cover numbers that do not fit their target
 * type and must be refused rather than converted.
 */
#include "engine/formats/formats.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

using namespace engine::formats;

namespace {

// Decodes PNG bytes with SDL2_image into RGBA rows.
Image decode(const std::vector<uint8_t>& bytes) {
  Image out;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close the stream itself, also when loading fails.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  // Unreadable bytes give an empty Image, which the size checks of the caller then catch.
  if (!s) return out;
  // RGBA32 means the byte order R, G, B, A in memory on any platform, which is the layout of
  // Image.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  out = Image(c->w, c->h);
  // Copied row by row because the surface's pitch may be larger than its width times 4.
  for (int y = 0; y < c->h; ++y)
    memcpy(out.rgba.data() + y * c->w * 4, static_cast<uint8_t*>(c->pixels) + y * c->pitch, c->w * 4);
  SDL_FreeSurface(c);
  return out;
}

}  // namespace

TEST(PngWriter, RoundTripsEveryPixelThroughSdlImage) {
  // Unequal sides would reveal swapped width and height, and the half-transparent pixels would
  // reveal colours multiplied by alpha.
  Image img(4, 3, engine::Rgba(0, 0, 0, 0));
  img.setPixel(0, 0, {255, 0, 0, 255});
  img.setPixel(3, 0, {0, 255, 0, 128});
  img.setPixel(0, 2, {0, 0, 255, 255});
  img.setPixel(3, 2, {10, 20, 30, 40});
  Image back = decode(encodePng(img));
  ASSERT_EQ(back.width, 4);
  ASSERT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, img.rgba);  // row 0 stays the top row
}

TEST(PngWriter, RefusesAnEmptyImage) { EXPECT_TRUE(encodePng(Image(0, 5)).empty()); }

TEST(Base64, RoundTripAndRejects) {
  // Lengths 0 to 4 go through each padding case. The last string needs its explicit length because
  // it starts with a zero byte.
  for (std::string s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    std::vector<uint8_t> in(s.begin(), s.end()), out;
    ASSERT_TRUE(base64Decode(base64Encode(in), out)) << s;
    EXPECT_EQ(out, in);
  }
  std::vector<uint8_t> out;
  // White space around and inside the text is skipped, so this reads as "QUJD".
  EXPECT_TRUE(base64Decode(" QU\nJD ", out));
  // Refused are a missing padding character, a character outside the alphabet, data after the
  // padding, and too much padding.
  for (const char* bad : {"QUJ", "Q*==", "QQ==QQ==", "Q==="}) EXPECT_FALSE(base64Decode(bad, out)) << bad;
}

TEST(Compress, GzipAndZlibInflateBack) {
  std::vector<uint8_t> data(1000);
  // The cast wraps the value at 256, so the bytes vary over the whole buffer.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  for (bool gzip : {false, true}) {
    std::vector<uint8_t> packed = gzip ? gzipCompress(data) : zlibCompress(data);
    ASSERT_FALSE(packed.empty());
    if (gzip) {
      // The first of the two bytes that begin each gzip stream.
      EXPECT_EQ(packed[0], 0x1f);
    }
    std::vector<uint8_t> back(data.size());
    z_stream s{};
    // 15 is the largest window, and adding 32 lets zlib detect a zlib or gzip header by itself, so
    // one path serves both formats.
    inflateInit2(&s, 15 + 32);
    s.next_in = packed.data();
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = back.data();
    s.avail_out = static_cast<uInt>(back.size());
    // Z_STREAM_END in a single call means that the stream is complete, its checksum matches and
    // the output fits the buffer.
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    inflateEnd(&s);
    EXPECT_EQ(back, data);
  }
}

TEST(PlistWriter, EscapesTextAndKeepsKeyOrder) {
  PlistValue root = PlistValue::dict();
  root.set("z", PlistValue::string("a<b&\"c\""));
  root.set("a", PlistValue::boolean(true));
  root.set("z", PlistValue::integer(3));  // replaces in place
  std::string xml = plistToXml(root);
  // The key z comes first as it was set first, and it keeps that place after its value is
  // replaced; sorted keys would put a before z.
  EXPECT_NE(xml.find("<key>z</key>\n\t<integer>3</integer>\n\t<key>a</key>\n\t<true/>"), std::string::npos) << xml;
  root.set("s", PlistValue::string("a<b&"));
  EXPECT_NE(plistToXml(root).find("<string>a&lt;b&amp;</string>"), std::string::npos);
}

TEST(FrameListWriter, WritesRectsInTheSchema) {
  // In order: name, x, y, width, height, rotated, the two offsets and the source size, then the
  // sheet's name and size. The distinct numbers would show a swapped field.
  FrameList list{{{"a.png", 1, 2, 30, 40, true, 0.5f, -1, 32, 44}}, "sheet.png", 64, 128};
  std::string xml = frameListToXml(list);
  for (const char* want : {"<key>a.png</key>", "<string>{{1,2},{30,40}}</string>", "<key>rotated</key>\n\t\t\t<true/>",
                           "<string>{0.5,-1}</string>", "<string>{32,44}</string>", "<string>sheet.png</string>",
                           "<string>{64,128}</string>"})
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
}

TEST(FntWriter, WritesEveryTag) {
  BitmapFontDesc f;
  f.face = "t";
  f.lineHeight = 10;
  f.base = 8;
  f.scaleW = f.scaleH = 16;
  f.pages = {"t.png"};
  // Each field has its own value, so a swapped pair would change the line expected below; 65 is
  // the character id and the last 0 the page.
  f.chars = {{65, 1, 2, 3, 4, 5, 6, 7, 0}};
  f.kernings = {{65, 66, -1}};
  std::string text = fntToText(f);
  for (const char* want : {"common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1", "page id=0 file=\"t.png\"",
                           "chars count=1", "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=0",
                           "kerning first=65 second=66 amount=-1"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
}

TEST(TmxWriter, WritesObjectYFromTheTop) {
  TmxMap m;
  m.width = 10;
  m.height = 7;
  // The map is 7 * 60 = 420 high. The file counts y down from the top and the engine up from the
  // bottom, so the written y is 420 - y - height.
  m.tileWidth = m.tileHeight = 60;
  TmxObjectGroup g;
  g.name = "objects";
  TmxObject point;
  point.y = 180;  // engine y of a point object
  TmxObject box;
  box.y = 100;
  box.height = 20;
  g.objects = {point, box};
  m.objectGroups = {g};
  std::string xml = tmxToXml(m);
  // The tag closes right after y, so an object without a height gets no height attribute.
  EXPECT_NE(xml.find("x=\"0\" y=\"240\"/>"), std::string::npos) << xml;                // 420 - 180 - 0
  EXPECT_NE(xml.find("x=\"0\" y=\"300\" height=\"20\"/>"), std::string::npos) << xml;  // 420 - 100 - 20
}

TEST(ParticleDesc, SurvivesThePlistShape) {
  ParticleDesc d;
  d.maxParticles = 7;
  d.duration = 0.5f;
  d.startColor = {1, 0.5f, 0, 1};
  d.textureFileName = "particleTexture.png";
  d.blendDestination = 1;
  ParticleDesc back;
  ASSERT_TRUE(particleFromPlist(particleToPlist(d), back));
  EXPECT_EQ(back.maxParticles, 7);
  EXPECT_FLOAT_EQ(back.duration, 0.5f);
  EXPECT_FLOAT_EQ(back.startColor.g, 0.5f);
  EXPECT_EQ(back.blendDestination, 1u);
  EXPECT_EQ(back.textureFileName, "particleTexture.png");
  // A root that is not a dictionary is refused.
  EXPECT_FALSE(particleFromPlist(PlistValue::array(), back));
}

TEST(CheckedCast, RefusesWhatDoesNotFit) {
  EXPECT_TRUE(fitsInteger<int32_t>(2147483647.0));
  // The fraction is cut off before the range matters, but 2147483648 is one more than an int32_t
  // can hold.
  EXPECT_FALSE(fitsInteger<int32_t>(2147483648.0));
  EXPECT_TRUE(fitsInteger<int32_t>(-2147483648.0));
  EXPECT_FALSE(fitsInteger<int32_t>(-2147483649.0));
  EXPECT_TRUE(fitsInteger<uint32_t>(-0.5));  // truncates to 0
  EXPECT_FALSE(fitsInteger<uint32_t>(-1.0));
  // This is 2^63, one above the largest int64_t. That largest value itself rounds up to 2^63 as a
  // double, so a plain "not greater than the maximum" test would let it through.
  EXPECT_FALSE(fitsInteger<int64_t>(9223372036854775808.0));
  EXPECT_TRUE(fitsInteger<int64_t>(-9223372036854775808.0));
  EXPECT_FALSE(fitsInteger<uint64_t>(18446744073709551616.0));
  for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    EXPECT_FALSE(fitsInteger<int64_t>(d)) << d;
    EXPECT_FALSE(fitsFloat(d)) << d;
  }
  float f = 7;
  // The largest float is about 3.4028e38, so 3.5e38 is refused and the output keeps its old value
  // of 7.
  EXPECT_FALSE(toFloat(3.5e38, f));
  EXPECT_EQ(f, 7);
  EXPECT_TRUE(toFloat(-3.4e38, f));
}

TEST(ParticleDesc, NumbersOutOfRangeMakeTheDefinitionUnreadable) {
  struct Case {
    const char* key;
    PlistValue value;
  };
  const Case cases[] = {
      {"maxParticles", PlistValue::real(1e300)},
      {"maxParticles", PlistValue::integer(-1)},
      {"maxParticles", PlistValue::integer(kMaxParticleCount + 1)},
      {"maxParticles", PlistValue::string("nan")},
      {"duration", PlistValue::real(1e300)},
      {"speed", PlistValue::string("-inf")},
      {"blendSource", PlistValue::integer(-1)},
      {"blendDestination", PlistValue::real(5e9)},
  };
  for (const Case& c : cases) {
    PlistValue root = particleToPlist(ParticleDesc{});
    // Each case spoils one key of a readable definition, so the failure and the key named in the
    // error belong together.
    root.set(c.key, c.value);
    ParticleDesc d;
    // A value other than the default, so the check below can tell that a failed read resets the
    // whole description.
    d.maxParticles = 5;
    std::string error;
    EXPECT_FALSE(particleFromPlist(root, d, &error)) << c.key << " " << c.value.asString();
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
    EXPECT_EQ(d.maxParticles, ParticleDesc{}.maxParticles);  // nothing half-read
  }
  PlistValue fine = particleToPlist(ParticleDesc{});
  // The limit itself is still accepted, also when it is written as a real number.
  fine.set("maxParticles", PlistValue::real(kMaxParticleCount));
  // Unlike the plain numbers above, a bad colour does not make the definition fail.
  fine.set("startColor", PlistValue::string("{nan,0,0,1}"));
  ParticleDesc d;
  ASSERT_TRUE(particleFromPlist(fine, d));
  EXPECT_EQ(d.maxParticles, kMaxParticleCount);
  EXPECT_EQ(d.startColor.r, 1);  // an unreadable colour keeps its default
}
