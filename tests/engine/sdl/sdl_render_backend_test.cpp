// The SDL backend on its own: draw lists built by hand, drawn by the
// software renderer, read back.
#include "engine/sdl/sdl_render_backend.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "tests/engine/sdl/image_check.h"

namespace engine {
namespace {

using testing_sdl::Image;
using testing_sdl::over;
using testing_sdl::quad;
using testing_sdl::solidTexture;

// Each test describes its frames as vectors of DrawCommands, which the fixture's draw() replays
// into a DrawList over a filled background, renders on a headless backend and reads back as an
// Image. Single pixels are then compared with worked colours, and the backend's counters tell
// which drawing path was taken. Output and default design space are both 160 × 96, so one design
// point is one pixel. The backend is new for each test but keeps its uploads and counters from one
// draw() to the next.
constexpr int kW = 160, kH = 96;
constexpr Rgba kBackground{40, 80, 120, 255};

DrawCommand rect(Texture* t, float x, float y, float w, float h, Rgba color = {}, Blend blend = Blend::normal(),
                 Rect uv = Rect(-1, -1, 0, 0)) {
  // An upright quad; with a native blend the tests expect it to count as a copy, not as geometry.
  // A uv with a negative x, as in the default, makes quad() take the whole texture.
  return quad(t, AffineTransform::translation(x, y), Size(w, h), color, blend, uv);
}

// A w × h quad turned a quarter about its centre at (cx, cy): same square
// on screen, but no longer a plain copy.
DrawCommand turned(Texture* t, float cx, float cy, float w, float h, Rgba color = {}, Blend blend = Blend::normal()) {
  // Read from right to left: the centre moves to the origin, the quad turns, then goes to (cx,
  // cy). A 20 × 20 quad at (40, 40) covers 30 to 50 on both axes; with unequal sides, width and
  // height swap on screen.
  AffineTransform m = AffineTransform::translation(cx, cy) * AffineTransform::rotationDegrees(90) *
                      AffineTransform::translation(-w / 2, -h / 2);
  return quad(t, m, Size(w, h), color, blend);
}

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = SdlRenderBackend::createHeadless(kW, kH);
    ASSERT_TRUE(backend);
  }
  void TearDown() override {
    // Textures still held by the pool are released after the backend is gone, so their release has
    // to work without it.
    backend.reset();
    AutoreleasePool::current().drain();
  }
  // Draws the list over the background colour.
  Image draw(const std::vector<DrawCommand>& cmds, Size design = Size(kW, kH)) {
    DrawList list;
    // Sized by the design, so it fills the view but not the letterbox bars. It adds one to the
    // copies counter and has no texture to upload.
    list.addQuad(rect(nullptr, 0, 0, design.width, design.height, kBackground));
    for (const DrawCommand& c : cmds) {
      switch (c.kind) {
        case DrawCommand::Kind::Quad:
          list.addQuad(c);
          break;
        case DrawCommand::Kind::PushClip:
          list.pushClip(c.clip);
          break;
        case DrawCommand::Kind::PopClip:
          list.popClip();
          break;
        case DrawCommand::Kind::BeginTarget:
          list.beginTarget(c.texture, c.clear, c.color);
          break;
        case DrawCommand::Kind::EndTarget:
          list.endTarget();
          break;
      }
    }
    backend->render(list, design);
    Image img;
    img.px = backend->readPixels(&img.w, &img.h);
    return img;
  }
  // Pixel of the design point (x, y) at scale 1.
  static Rgba at(const Image& img, float x, float y) {
    // Design y grows upwards and image rows downwards: y 40 of 96 is row 55. No letterbox offset
    // is applied, so the letterbox test reads the image directly.
    return img.at(static_cast<int>(x), static_cast<int>(img.h - 1 - y));
  }
  std::unique_ptr<SdlRenderBackend> backend;
};

DrawCommand clipCmd(Rect r) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PushClip;
  c.clip = r;
  return c;
}
DrawCommand popCmd() {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PopClip;
  return c;
}

::testing::AssertionResult near(Rgba got, Rgba want, int tol = 3) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << testing_sdl::str(got) << " want " << testing_sdl::str(want);
}

// --- blending ---------------------------------------------------------------

struct BlendCase {
  const char* name;
  Blend blend;
  Rgba expected;  // source (200,100,50,128) over the background
  bool composed;  // the software renderer cannot do it itself
};

constexpr Rgba kSrc{200, 100, 50, 128};

// Red worked out, with the background's 40 at full alpha: normal (200 × 128 + 40 × 127) / 255 =
// 120; additive 100 + 40 = 140; replace and dst_alpha_zero 200 as it stands; premultiplied 200 +
// 20 = 220; multiply 200 × 40 / 255 = 31. The normal blend has to stay first: the unknown-factor
// test takes its expected colour from index 0.
const BlendCase kBlendCases[] = {
    {"normal", Blend::normal(), {120, 90, 85, 255}, false},
    {"additive", Blend::additive(), {140, 130, 145, 255}, false},
    {"replace", {BlendFactor::One, BlendFactor::Zero}, {200, 100, 50, 255}, false},
    {"dst_alpha_zero", {BlendFactor::DstAlpha, BlendFactor::Zero}, {200, 100, 50, 255}, true},
    {"premultiplied", {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}, {220, 140, 110, 255}, true},
    {"multiply", {BlendFactor::DstColor, BlendFactor::Zero}, {31, 31, 24, 255}, true},
};

TEST_F(SdlBackendTest, BlendFunctionsOnBothDrawingPaths) {
  RefPtr<Texture> tex = solidTexture(20, 20, kSrc);
  for (const BlendCase& bc : kBlendCases) {
    for (bool rotated : {false, true}) {
      SCOPED_TRACE(std::string(bc.name) + (rotated ? " rotated" : " plain"));
      // Counters add up over frames, so each case starts them from zero.
      backend->resetStats();
      // Both forms cover 30 to 50 on each axis, so the same three points serve either path.
      DrawCommand c =
          rotated ? turned(tex, 40, 40, 20, 20, Rgba(), bc.blend) : rect(tex, 30, 30, 20, 20, Rgba(), bc.blend);
      Image img = draw({c});
      EXPECT_TRUE(near(at(img, 40, 40), bc.expected));
      EXPECT_TRUE(near(at(img, 60, 40), kBackground)) << "outside the quad";
      EXPECT_TRUE(near(at(img, 25, 40), kBackground)) << "outside the quad";
      const auto& s = backend->stats();
      if (bc.composed) {
        EXPECT_EQ(s.composed, 1u);
      } else {
        EXPECT_EQ(s.composed, 0u);
        EXPECT_EQ(s.geometry, rotated ? 1u : 0u);
      }
    }
  }
}

TEST_F(SdlBackendTest, UnknownBlendFactorDrawsNormallyWithALogLine) {
  LogCapture logs;
  RefPtr<Texture> tex = solidTexture(20, 20, kSrc);
  // The pair falls back as a whole: were the valid Zero kept, the background would not show
  // through in the expected colour.
  Image img = draw({rect(tex, 30, 30, 20, 20, Rgba(), Blend{static_cast<BlendFactor>(0x9999), BlendFactor::Zero})});
  EXPECT_TRUE(near(at(img, 40, 40), kBlendCases[0].expected));
  EXPECT_TRUE(logs.contains("unknown blend function"));
}

// --- tint, placeholder, source rect ---------------------------------------

TEST_F(SdlBackendTest, TintAndOpacityMatchOnBothPaths) {
  RefPtr<Texture> tex = solidTexture(20, 20, {200, 200, 100, 255});
  const Rgba color{128, 255, 64, 128};
  // The tint comes first: red becomes 200 × 128 / 255 = 100 and alpha 128. Blended over the
  // background, that gives (100 × 128 + 40 × 127) / 255, about 70.
  const Rgba want = over(testing_sdl::tint({200, 200, 100, 255}, color), kBackground);
  Image img = draw({rect(tex, 10, 10, 20, 20, color), turned(tex, 80, 20, 20, 20, color)});
  EXPECT_TRUE(near(at(img, 20, 20), want)) << "copy";
  EXPECT_TRUE(near(at(img, 80, 20), want)) << "geometry";
  EXPECT_EQ(backend->stats().copies, 2u);  // background + the plain quad
  EXPECT_EQ(backend->stats().geometry, 1u);
}

TEST_F(SdlBackendTest, EachCopyGetsItsOwnTintWhateverCameBefore) {
  // One texture, its modulation changed between copies by the geometry path,
  // a hand-composed blend and other tints: every copy shows its own.
  const Rgba base{200, 200, 100, 255};
  RefPtr<Texture> tex = solidTexture(10, 10, base);
  const Rgba red{255, 0, 0, 255}, faint{255, 255, 255, 128}, plain{255, 255, 255, 255};
  const Blend multiply{BlendFactor::DstColor, BlendFactor::Zero};
  struct Step {
    DrawCommand cmd;
    float x;  // a design point inside it, y 15
    Rgba expected;
  };
  // The order is the test: red repeats, goes through geometry and returns to a copy; plain must
  // not keep the red, faint must hold after the composed multiply, and the last plain must not
  // keep faint's alpha. Quads are 10 wide and 2 apart, so each point lies in one quad. In red,
  // faint gives (200 × 128 + 40 × 127) / 255 = 120.
  const std::vector<Step> steps = {
      {rect(tex, 0, 10, 10, 10, red), 5, over(testing_sdl::tint(base, red), kBackground)},
      {rect(tex, 12, 10, 10, 10, red), 17, over(testing_sdl::tint(base, red), kBackground)},
      {turned(tex, 29, 15, 10, 10, red), 29, over(testing_sdl::tint(base, red), kBackground)},
      {rect(tex, 36, 10, 10, 10, red), 41, over(testing_sdl::tint(base, red), kBackground)},
      {rect(tex, 48, 10, 10, 10, plain), 53, base},
      {rect(tex, 60, 10, 10, 10, faint), 65, over(testing_sdl::tint(base, faint), kBackground)},
      {rect(tex, 72, 10, 10, 10, plain, multiply), 77, Rgba(31, 63, 47, 255)},
      {rect(tex, 84, 10, 10, 10, faint), 89, over(testing_sdl::tint(base, faint), kBackground)},
      {rect(tex, 96, 10, 10, 10, plain), 101, base},
  };
  std::vector<DrawCommand> cmds;
  for (const Step& s : steps) cmds.push_back(s.cmd);
  for (int frame = 0; frame < 2; ++frame) {  // the second frame starts from the first one's state
    Image img = draw(cmds);
    for (const Step& s : steps) EXPECT_TRUE(near(at(img, s.x, 15), s.expected)) << "frame " << frame << " x " << s.x;
  }
}

TEST_F(SdlBackendTest, PlaceholderIsFlatMagentaAndFilledQuadsUseTheColour) {
  RefPtr<Texture> ph = Texture::createPlaceholder(16, 16, "missing.png");
  // The tint's alpha works on a placeholder as on an image: magenta at 128 over the background is
  // about (148, 40, 188).
  Image img = draw({rect(ph, 10, 10, 16, 16), rect(ph, 40, 10, 16, 16, {255, 255, 255, 128}),
                    turned(nullptr, 80, 18, 16, 16, {0, 255, 0, 255})});
  EXPECT_TRUE(near(at(img, 18, 18), {255, 0, 255, 255}));
  EXPECT_TRUE(near(at(img, 48, 18), over({255, 0, 255, 128}, kBackground)));
  EXPECT_TRUE(near(at(img, 80, 18), {0, 255, 0, 255}));
}

TEST_F(SdlBackendTest, SourceRectBeyondTheImageIsTransparent) {
  // A 16 × 16 image asked for 32 × 16 pixels: the right half is not there.
  RefPtr<Texture> tex = solidTexture(16, 16, {255, 0, 0, 255});
  const Rect uv(0, 0, 32, 16);
  // The 32 source pixels are spread over 64 points, two each, so the image's 16 end at x 42; the
  // checks at 40 and 44 sit on either side.
  DrawCommand plain = rect(tex, 10, 10, 64, 16, Rgba(), Blend::normal(), uv);
  // The same, turned a quarter: 64 tall and 16 wide about (120, 48).
  AffineTransform m = AffineTransform::translation(120, 48) * AffineTransform::rotationDegrees(90) *
                      AffineTransform::translation(-32, -8);
  DrawCommand rot = quad(tex, m, Size(64, 16), Rgba(), Blend::normal(), uv);
  Image img = draw({plain, rot});
  EXPECT_TRUE(near(at(img, 20, 18), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(img, 40, 18), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(img, 44, 18), kBackground));
  EXPECT_TRUE(near(at(img, 70, 18), kBackground));
  // Rotated clockwise, the image's left edge is on top.
  EXPECT_TRUE(near(at(img, 120, 75), {255, 0, 0, 255}));
  // The turned quad spans y 16 to 80, with the image in 48 to 80; 52 and 44 lie on either side of
  // its edge.
  EXPECT_TRUE(near(at(img, 120, 52), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(img, 120, 44), kBackground));
  EXPECT_TRUE(near(at(img, 120, 20), kBackground));
}

TEST_F(SdlBackendTest, FlippedCopiesShowTheImageMirrored) {
  // Left half red, right half blue; the uvs swapped left/right mirror it.
  RefPtr<Texture> tex = testing_sdl::makeTexture(16, 16, [](int x, int) {
    return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
  DrawCommand c = rect(tex, 10, 10, 32, 32);
  // Corners 0 and 1 are the bottom pair, 2 and 3 the top pair; swapping one pair alone would twist
  // the image instead of mirroring it.
  std::swap(c.uv[0], c.uv[1]);
  std::swap(c.uv[2], c.uv[3]);
  Image img = draw({c});
  EXPECT_TRUE(near(at(img, 14, 20), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(img, 38, 20), {255, 0, 0, 255}));
  EXPECT_EQ(backend->stats().geometry, 0u);
}

TEST_F(SdlBackendTest, QuadsOutsideTheViewOrFarAwayAreNotDrawn) {
  LogCapture logs;
  RefPtr<Texture> tex = solidTexture(8, 8, {255, 0, 0, 255});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first two lie right and left of the view and are culled. The NaN position and the quad 8e9
  // points wide are logged as skipped and count as neither culled nor copied.
  Image img = draw({rect(tex, 500, 10, 8, 8), rect(tex, -20, 10, 8, 8), rect(tex, nan, 10, 8, 8),
                    quad(tex, AffineTransform::scaling(1e9f, 1e9f), Size(8, 8)), rect(tex, 10, 10, 8, 8)});
  EXPECT_EQ(backend->stats().culled, 2u);
  EXPECT_EQ(backend->stats().copies, 2u);  // background and the last one
  EXPECT_TRUE(logs.contains("skipped"));
  EXPECT_TRUE(near(at(img, 14, 14), {255, 0, 0, 255}));
}

// --- uploads -----------------------------------------------------------------

TEST_F(SdlBackendTest, TexturesUploadOnceAndAgainWhenTheirPixelsChange) {
  RefPtr<Texture> tex = solidTexture(8, 8, {255, 0, 0, 255});
  draw({rect(tex, 0, 0, 8, 8)});
  Image img = draw({rect(tex, 0, 0, 8, 8)});
  EXPECT_EQ(backend->stats().uploads, 1u);
  EXPECT_TRUE(near(at(img, 4, 4), {255, 0, 0, 255}));

  // 256 bytes of 255, opaque white. The size stays the same, so the change cannot be noticed from
  // the dimensions.
  tex->setPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
  img = draw({rect(tex, 0, 0, 8, 8)});
  EXPECT_EQ(backend->stats().uploads, 2u);
  EXPECT_TRUE(near(at(img, 4, 4), {255, 255, 255, 255}));

  // A device reset drops every upload; the next frame uploads afresh.
  backend->deviceReset();
  img = draw({rect(tex, 0, 0, 8, 8)});
  // No setPixels was needed: the texture still holds its pixels, ready for another upload.
  EXPECT_EQ(backend->stats().uploads, 3u);
  EXPECT_TRUE(near(at(img, 4, 4), {255, 255, 255, 255}));
}

TEST_F(SdlBackendTest, UploadsFollowTheLifetimesOfTexturesAndBackends) {
  {
    RefPtr<Texture> tex = solidTexture(8, 8, {255, 0, 0, 255});
    draw({rect(tex, 0, 0, 8, 8)});
    EXPECT_EQ(backend->uploadedTextureCount(), 1u);
  }
  // The end of the RefPtr is not the last release: the pool holds the texture until it is drained,
  // and then the backend drops the upload.
  AutoreleasePool::current().drain();
  EXPECT_EQ(backend->uploadedTextureCount(), 0u);

  // A texture outliving its backend is uploaded again by the next one.
  RefPtr<Texture> kept = solidTexture(8, 8, {0, 255, 0, 255});
  draw({rect(kept, 0, 0, 8, 8)});
  // The new backend is created before the assignment destroys the old one, so for a moment both
  // are alive. The upload made for kept belongs to the old one, and the new one has to make its
  // own.
  backend = SdlRenderBackend::createHeadless(kW, kH);
  Image img = draw({rect(kept, 0, 0, 8, 8)});
  EXPECT_TRUE(near(at(img, 4, 4), {0, 255, 0, 255}));
  EXPECT_EQ(backend->uploadedTextureCount(), 1u);
}

TEST_F(SdlBackendTest, PixelBufferOfTheWrongSizeIsAPlaceholder) {
  LogCapture logs;
  RefPtr<Texture> tex = solidTexture(8, 8, {255, 0, 0, 255});
  // An 8 × 8 image needs 256 bytes and gets 10, so the draw falls back to flat magenta.
  tex->setPixels(8, 8, std::vector<uint8_t>(10, 0));
  Image img = draw({rect(tex, 0, 0, 8, 8)});
  EXPECT_TRUE(near(at(img, 4, 4), {255, 0, 255, 255}));
  EXPECT_TRUE(logs.contains("drawn as a placeholder"));
}

// --- clipping and the view -----------------------------------------------------

TEST_F(SdlBackendTest, ClipsNestByIntersectionAndPopBack) {
  LogCapture logs;
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
  // The clips meet in x 40 to 70, y 10 to 30, where red shows. After the first pop, the green band
  // of y 40 to 60 is cut to x 10 to 70, y 40 to 50. The third pop has no push left and is logged.
  Image img = draw({clipCmd(Rect(10, 10, 60, 40)), clipCmd(Rect(40, 0, 100, 30)), rect(nullptr, 0, 0, kW, kH, red),
                    popCmd(), rect(nullptr, 0, 40, kW, 20, green), popCmd(), popCmd()});
  EXPECT_TRUE(near(at(img, 50, 20), red));          // inside both
  EXPECT_TRUE(near(at(img, 20, 20), kBackground));  // only in the outer clip
  EXPECT_TRUE(near(at(img, 50, 35), kBackground));  // above the inner clip
  EXPECT_TRUE(near(at(img, 30, 45), green));        // outer clip again
  EXPECT_TRUE(near(at(img, 30, 55), kBackground));  // above the outer clip
  EXPECT_TRUE(near(at(img, 100, 45), kBackground));
  EXPECT_TRUE(logs.contains("clip popped without a matching push"));
}

TEST_F(SdlBackendTest, DesignSpaceIsLetterboxedIntoTheOutput) {
  // Design 80 × 96 on a 160 × 96 output: scale 1, bars of 40 on each side.
  Image img = draw({rect(nullptr, 0, 0, 10, 10, {255, 0, 0, 255}), clipCmd(Rect(-50, 50, 200, 10)),
                    rect(nullptr, -50, 0, 200, 96, {0, 255, 0, 255}), popCmd()},
                   Size(80, 96));
  EXPECT_TRUE(near(img.at(20, 50), {0, 0, 0, 255}));
  EXPECT_TRUE(near(img.at(140, 50), {0, 0, 0, 255}));
  EXPECT_TRUE(near(img.at(45, 90), {255, 0, 0, 255}));  // design (5, 5)
  EXPECT_TRUE(near(img.at(60, 90), kBackground));
  EXPECT_TRUE(near(img.at(60, 40), {0, 255, 0, 255}));  // design y 55
  EXPECT_TRUE(near(img.at(20, 40), {0, 0, 0, 255}));    // clipped to the view
  EXPECT_EQ(backend->view().viewport(), Rect(40, 0, 80, 96));
}

// --- render targets --------------------------------------------------------------

DrawCommand beginCmd(Texture* t, bool clear, Rgba color = {0, 0, 0, 0}) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::BeginTarget;
  c.texture = t;
  c.clear = clear;
  c.color = color;
  return c;
}
DrawCommand endCmd() {
  DrawCommand c;
  c.kind = DrawCommand::Kind::EndTarget;
  return c;
}

TEST_F(SdlBackendTest, RenderTargetIsReadBackBottomUp) {
  RefPtr<Texture> rt = Texture::createPlaceholder(32, 16, "rt");
  const Rgba red{255, 0, 0, 255}, clear{0, 0, 255, 255};
  // Red in the bottom-left 8 × 4 points of the target; clipping inside it.
  draw({beginCmd(rt, true, clear), rect(nullptr, 0, 0, 8, 4, red), clipCmd(Rect(16, 8, 4, 4)),
        rect(nullptr, 0, 0, 32, 16, {0, 255, 0, 255}), popCmd(), endCmd()});
  // The placeholder has its pixels by the end of the frame; stopping here keeps the checks below
  // from indexing an empty buffer.
  ASSERT_TRUE(rt->hasPixels());
  ASSERT_EQ(rt->pixelsWide(), 32);
  // The row number is the target's y: row 1 is in the 4-point red strip, row 14 above it. The clip
  // leaves green in x 16 to 20, y 8 to 12.
  Image t{32, 16, rt->pixels()};
  EXPECT_TRUE(near(t.at(2, 1), red)) << "the first rows hold the bottom of the picture";
  EXPECT_TRUE(near(t.at(2, 14), clear));
  EXPECT_TRUE(near(t.at(18, 10), {0, 255, 0, 255}));
  EXPECT_TRUE(near(t.at(12, 10), clear));

  // Without clearing, the target starts from what it holds.
  draw({beginCmd(rt, false), rect(nullptr, 24, 0, 8, 4, red), endCmd()});
  Image t2{32, 16, rt->pixels()};
  EXPECT_TRUE(near(t2.at(2, 1), red));
  EXPECT_TRUE(near(t2.at(28, 1), red));
  EXPECT_TRUE(near(t2.at(28, 14), clear));
}

TEST_F(SdlBackendTest, UnbalancedTargetsAreClosedWithALogLine) {
  LogCapture logs;
  RefPtr<Texture> rt = Texture::createPlaceholder(8, 8, "rt");
  // The first end has nothing to close. The begin without a texture still opens a level: it
  // swallows the green quad, which reaches neither rt nor the screen, and the last end closes it.
  // That leaves rt open when the list runs out; it is closed with a log line and its red is still
  // read back.
  Image img = draw({endCmd(), beginCmd(rt, true, {255, 0, 0, 255}), beginCmd(nullptr, true),
                    rect(nullptr, 0, 0, 8, 8, {0, 255, 0, 255}), endCmd()});
  EXPECT_TRUE(logs.contains("ended without a begin"));
  EXPECT_TRUE(logs.contains("render target without a texture"));
  EXPECT_TRUE(logs.contains("left open"));
  EXPECT_TRUE(near(at(img, 4, 4), kBackground)) << "target drawing stays off the screen";
  EXPECT_TRUE(near(Image{8, 8, rt->pixels()}.at(4, 4), {255, 0, 0, 255}));
}

// --- output -----------------------------------------------------------------------

TEST_F(SdlBackendTest, ScreenshotWritesThePngOfTheFrame) {
  draw({rect(nullptr, 0, 0, 80, 96, {255, 0, 0, 255})});
  char path[] = "/tmp/qv_shotXXXXXX.png";
  // The 4 is the length of ".png", which mkstemps leaves alone while it replaces the X's in place,
  // so path has to be a writable array.
  int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(backend->screenshot(path));
  SDL_Surface* s = IMG_Load(path);
  ASSERT_NE(s, nullptr);
  // RGBA32 fixes the byte order to r, g, b, a, whatever format the PNG was loaded in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, kW);
  EXPECT_EQ(rgba->h, kH);
  const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels);
  EXPECT_TRUE(near({p[0], p[1], p[2], 255}, {255, 0, 0, 255}));
  // Last pixel of the top row, x 159, right of the red half. Staying in row 0 keeps the surface's
  // pitch out of the sum.
  const uint8_t* q = p + (kW - 1) * 4;
  EXPECT_TRUE(near({q[0], q[1], q[2], 255}, kBackground));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  std::remove(path);

  // Starts after the good screenshot, so the line found comes from the failed one.
  LogCapture logs;
  EXPECT_FALSE(backend->screenshot("/nonexistent-dir/x.png"));
  EXPECT_TRUE(logs.contains("cannot write screenshot"));
}

}  // namespace
}  // namespace engine
