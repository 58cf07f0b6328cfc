// Pictures with a file behind them keep one copy, the renderer's: after the
// upload the texture lets its own pixels go, and a device reset brings them
// back from the file. Everything here goes through the director, the
// texture cache and the software renderer, as the game draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/formats/bmfont.h"
#include "engine/formats/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "tests/engine/sdl/image_check.h"

namespace engine {
namespace {

using testing_sdl::Image;

constexpr Rgba kBackground{20, 30, 40, 255};
constexpr Rgba kRed{220, 40, 40, 255}, kGreen{40, 220, 40, 255}, kBlue{40, 40, 220, 255}, kWhite{240, 240, 240, 255};

// 64 × 64, one colour per quarter: red top-left, green top-right, blue
// bottom-left, white bottom-right.
formats::Image quarters() {
  formats::Image img(64, 64);
  img.fillRect(0, 0, 32, 32, kRed);
  img.fillRect(32, 0, 32, 32, kGreen);
  img.fillRect(0, 32, 32, 32, kBlue);
  img.fillRect(32, 32, 32, 32, kWhite);
  return img;
}

// 8 × 8 single texels, red and blue, with one green texel at (5, 2) that
// makes a shifted or flipped picture show.
Rgba checkerAt(int x, int y) {
  if (x == 5 && y == 2) return kGreen;
  return (x + y) % 2 ? kRed : kBlue;
}
formats::Image checker() {
  formats::Image img(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) img.setPixel(x, y, checkerAt(x, y));
  return img;
}

class ReleasedPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<testing::HeadlessFixture>();
    backend = SdlRenderBackend::createHeadless(800, 480);
    ASSERT_TRUE(backend);
    fx->director().setBackend(backend.get());
    fx->runScene();
    fx->scene()->addChild(ColorLayer::create(kBackground));
    ASSERT_TRUE(formats::writePng(fx->resourceRoot() + "v3/quarters.png", quarters()));
    ASSERT_TRUE(formats::writePng(fx->resourceRoot() + "v3/checker.png", checker()));
  }
  void TearDown() override {
    fx->director().setBackend(&fx->backend());
    backend.reset();
    fx.reset();
  }
  TextureCache& textures() { return TextureCache::instance(); }
  // A frame with the clock held; the screen as it shows.
  Image frame() {
    fx->director().stepFrame(0);
    Image img;
    img.px = backend->readPixels(&img.w, &img.h);
    return img;
  }
  // The checker blown up 16 times, sampled nearest, its bottom-left corner
  // at (x, y) in design points: every texel is a 16-pixel square.
  Sprite* addChecker(float x, float y) {
    Texture* t = textures().load("v3/checker.png");
    t->setAntiAlias(false);
    Sprite* s = Sprite::createWithTexture(t);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    s->setScale(16);
    fx->scene()->addChild(s);
    return s;
  }
  // The texel colours of the checker placed by addChecker(x, y), checked at
  // the centre of each texel's square (window pixels, origin top-left).
  void expectChecker(const Image& img, float x, float y, const char* what) {
    for (int ty = 0; ty < 8; ++ty)
      for (int tx = 0; tx < 8; ++tx) {
        const int px = static_cast<int>(x) + tx * 16 + 8;
        const int py = 480 - static_cast<int>(y) - 128 + ty * 16 + 8;
        ASSERT_EQ(img.at(px, py), checkerAt(tx, ty)) << what << ": texel " << tx << "," << ty;
      }
  }

  std::unique_ptr<testing::HeadlessFixture> fx;
  std::unique_ptr<SdlRenderBackend> backend;
};

TEST_F(ReleasedPixelsTest, FilePicturesDrawTheSameAfterAResetAsBefore) {
  // A plain copy (the checker), turned geometry sampled linearly (the
  // quarters) and glyphs from a font page: the three ways a file's picture
  // reaches the screen.
  addChecker(40, 300);
  Sprite* turned = Sprite::createWithTexture(textures().load("v3/quarters.png"));
  turned->setPosition(400, 240);
  turned->setRotation(30);
  turned->setScale(2.5f);
  fx->scene()->addChild(turned);
  formats::Image page(16, 16);
  page.fillRect(0, 0, 8, 12, {255, 200, 0, 255});
  ASSERT_TRUE(formats::writePng(fx->resourceRoot() + "fnt/page.png", page));
  formats::BitmapFontDesc f;
  f.face = "page";
  f.size = f.lineHeight = 16;
  f.base = 12;
  f.scaleW = f.scaleH = 16;
  f.pages = {"page.png"};
  f.chars = {{'A', 0, 0, 8, 12, 0, 2, 10, 0}};
  ASSERT_TRUE(formats::writeFnt(fx->resourceRoot() + "fnt/page.fnt", f));
  BitmapLabel* label = BitmapLabel::create("AAA", "fnt/page.fnt");
  label->setPosition(640, 100);
  label->setScale(3);
  fx->scene()->addChild(label);

  const Image before = frame();
  expectChecker(before, 40, 300, "before the reset");
  const Rgba centre = before.at(400, 240);
  for (const char* key : {"v3/checker.png", "v3/quarters.png", "fnt/page.png"}) {
    Texture* t = textures().find(key);
    ASSERT_NE(t, nullptr) << key;
    EXPECT_TRUE(t->isReleased()) << key << " still holds its pixels beside the renderer's";
  }

  struct Case {
    const char* what;
    bool hostReload;  // the host's way: every cached texture reloaded in between
  };
  for (const Case c : {Case{"a bare device reset", false}, Case{"the host's renderer reset", true}}) {
    SCOPED_TRACE(c.what);
    const uint64_t uploads = backend->stats().uploads;
    backend->deviceReset();
    if (c.hostReload) {
      fx->director().reloadAllTextures();
      fx->director().restoreDefaultRenderState();
    }
    const Image after = frame();
    expectChecker(after, 40, 300, c.what);
    EXPECT_EQ(after.at(400, 240), centre);
    EXPECT_TRUE(after.px == before.px) << "the picture changed over " << c.what;
    EXPECT_EQ(backend->stats().uploads, uploads + 3);
    for (const char* key : {"v3/checker.png", "v3/quarters.png", "fnt/page.png"})
      EXPECT_TRUE(textures().find(key)->isReleased()) << key;
  }
}

TEST_F(ReleasedPixelsTest, AResetDecodesEveryLostPictureAtOnceNotWhenItNextShows) {
  Sprite* s = addChecker(40, 300);
  frame();
  ASSERT_TRUE(s->getTexture()->isReleased());
  s->setVisible(false);
  backend->deviceReset();
  frame();
  EXPECT_FALSE(s->getTexture()->isReleased()) << "left to be decoded inside a later frame";
  // Shown long after the reset: drawn from what came back then, with the
  // file already gone.
  std::remove((fx->resourceRoot() + "v3/checker.png").c_str());
  s->setVisible(true);
  expectChecker(frame(), 40, 300, "shown after the reset");
  EXPECT_FALSE(fx->log().contains("cannot reload"));
}

TEST_F(ReleasedPixelsTest, PixelsLetGoAreHandedBackInTheFirstFrameThatUploadsNothing) {
  // Three 512 × 512 pictures, one a frame: 1 MiB let go each time.
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(formats::writePng(fx->resourceRoot() + "v3/" + name + ".png", formats::Image(512, 512, kRed)));
  struct Step {
    const char* show;  // picture first shown in this frame, or none
    uint64_t returns;  // times handed back after the frame
  };
  const Step steps[] = {{"v3/a.png", 0}, {"v3/b.png", 0}, {nullptr, 1}, {nullptr, 1}, {"v3/c.png", 1}, {nullptr, 1}};
  for (const Step& step : steps) {
    if (step.show) fx->scene()->addChild(Sprite::createWithTexture(textures().load(step.show)));
    frame();
    EXPECT_EQ(backend->stats().returns, step.returns) << (step.show ? step.show : "a calm frame");
  }
}

TEST_F(ReleasedPixelsTest, PicturesWithNoFileBehindThemKeepTheirPixelsThroughAReset) {
  // Made in code, and a cached picture painted over by hand: neither can be
  // made again from a file, so each keeps its pixels and shows them after
  // the reset (the hand-painted one its own, not its file's).
  Texture* made = testing_sdl::makeTexture(8, 8, checkerAt, "made");
  Sprite* s = Sprite::createWithTexture(made);
  s->setAnchorPoint(Vec2(0, 0));
  s->setPosition(40, 300);
  s->setScale(16);
  made->setAntiAlias(false);
  fx->scene()->addChild(s);
  Sprite* painted = addChecker(400, 300);
  Image img = frame();
  ASSERT_TRUE(painted->getTexture()->isReleased());
  std::vector<uint8_t> white(8 * 8 * 4, 255);
  painted->getTexture()->setPixels(8, 8, white);

  for (const char* when : {"before the reset", "after the reset"}) {
    SCOPED_TRACE(when);
    img = frame();
    expectChecker(img, 40, 300, when);
    EXPECT_EQ(img.at(400 + 64, 480 - 300 - 64), Rgba(255, 255, 255, 255));
    EXPECT_FALSE(made->isReleased());
    EXPECT_FALSE(painted->getTexture()->isReleased());
    EXPECT_EQ(made->pixels().size(), 8u * 8u * 4u);
    backend->deviceReset();
  }
}

TEST_F(ReleasedPixelsTest, ChangingHowAnUploadedPictureIsSampledReadsNoFile) {
  Sprite* s = addChecker(40, 300);
  frame();
  Texture* t = s->getTexture();
  ASSERT_TRUE(t->isReleased());
  // With the file gone, a decode would show as the placeholder.
  std::remove((fx->resourceRoot() + "v3/checker.png").c_str());
  const uint64_t uploads = backend->stats().uploads;
  t->setAntiAlias(true);
  const Image linear = frame();
  EXPECT_EQ(backend->stats().uploads, uploads);
  EXPECT_TRUE(t->isReleased());
  EXPECT_FALSE(fx->log().contains("cannot reload"));
  // Linear sampling blends neighbouring texels along the edges of the
  // blown-up squares; the middle of a square keeps about its texel's colour.
  const Rgba middle = linear.at(40 + 5 * 16 + 8, 480 - 300 - 128 + 2 * 16 + 8);
  EXPECT_NEAR(middle.r, kGreen.r, 24);
  EXPECT_NEAR(middle.g, kGreen.g, 24);
  EXPECT_NEAR(middle.b, kGreen.b, 24);
  const Rgba edge = linear.at(40 + 16, 480 - 300 - 128 + 8);  // red beside blue
  EXPECT_GT(edge.r, kBlue.r + 40);
  EXPECT_GT(edge.b, kRed.b + 40);
}

TEST_F(ReleasedPixelsTest, PixelsComeBackFromTheFileForWhoeverAsksAndForANewRenderer) {
  Sprite* s = addChecker(40, 300);
  frame();
  Texture* t = s->getTexture();
  ASSERT_TRUE(t->isReleased());
  // A reader of the pixels gets the file's.
  ASSERT_EQ(t->pixels().size(), 8u * 8u * 4u);
  EXPECT_EQ(t->pixels()[(2 * 8 + 5) * 4 + 1], kGreen.g);
  EXPECT_FALSE(t->isReleased());
  frame();
  EXPECT_TRUE(t->isReleased());

  // The renderer goes, with the only copy; the next one draws the picture.
  fx->director().setBackend(&fx->backend());
  backend = SdlRenderBackend::createHeadless(800, 480);
  ASSERT_TRUE(backend);
  fx->director().setBackend(backend.get());
  expectChecker(frame(), 40, 300, "on a new renderer");
}

TEST_F(ReleasedPixelsTest, APictureWhoseFileWentAwayIsAPlaceholderAfterAReset) {
  Sprite* s = addChecker(40, 300);
  frame();
  ASSERT_TRUE(s->getTexture()->isReleased());
  std::remove((fx->resourceRoot() + "v3/checker.png").c_str());
  backend->deviceReset();
  const Image img = frame();
  EXPECT_TRUE(fx->log().contains("cannot reload \"v3/checker.png\""));
  EXPECT_EQ(img.at(40 + 8, 480 - 300 - 8), SdlRenderBackend::kPlaceholderColor);
  EXPECT_FALSE(s->getTexture()->hasPixels());
  // Logged once, not once a frame.
  frame();
  EXPECT_EQ(fx->log().count("cannot reload"), 1u);
}

// A 1024 × 640 picture, more than two frames' upload ahead: red above row
// 320, blue below, with a green square in the last rows to go up.
class UploadAheadTest : public ReleasedPixelsTest {
 protected:
  void SetUp() override {
    ReleasedPixelsTest::SetUp();
    formats::Image big(1024, 640, kRed);
    big.fillRect(0, 320, 1024, 320, kBlue);
    big.fillRect(900, 560, 64, 64, kGreen);
    ASSERT_TRUE(formats::writePng(fx->resourceRoot() + "v3/big.png", big));
    picture = textures().load("v3/big.png");
    ASSERT_NE(picture, nullptr);
    picture->setAntiAlias(false);
  }
  // Shown at half size from the bottom-left corner: 512 × 320 window pixels.
  void show() {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(0.5f);
    fx->scene()->addChild(s);
  }
  void expectPicture(const Image& img, const char* what) {
    EXPECT_EQ(img.at(100, 200), kRed) << what;
    EXPECT_EQ(img.at(100, 400), kBlue) << what;
    EXPECT_EQ(img.at(466, 456), kGreen) << what;
    EXPECT_EQ(img.at(600, 300), kBackground) << what;
  }
  Texture* picture = nullptr;
};

TEST_F(UploadAheadTest, APictureUploadedAheadIsDrawnWithoutAnotherUploadAndComesBackAfterAReset) {
  backend->uploadAhead(picture);
  backend->uploadAhead(picture);  // asked twice, uploaded once
  EXPECT_FALSE(backend->uploadsAheadDone());
  int frames = 0;
  while (!backend->uploadsAheadDone() && frames < 20) {
    EXPECT_FALSE(picture->isReleased()) << "let go before the device had all of it";
    frame();
    ++frames;
  }
  ASSERT_TRUE(backend->uploadsAheadDone());
  EXPECT_GT(frames, 2) << "not spread over frames";
  EXPECT_EQ(backend->stats().uploads, 1u);
  EXPECT_EQ(backend->stats().ahead, 1u);
  EXPECT_TRUE(picture->isReleased());

  show();
  const Image shown = frame();
  expectPicture(shown, "uploaded ahead");
  EXPECT_EQ(backend->stats().uploads, 1u) << "uploaded again when first drawn";

  backend->deviceReset();
  const Image after = frame();
  expectPicture(after, "after a reset");
  EXPECT_TRUE(after.px == shown.px);
  EXPECT_EQ(backend->stats().uploads, 2u);
  EXPECT_TRUE(picture->isReleased());
}

TEST_F(UploadAheadTest, APictureDrawnBeforeItsUploadAheadEndsIsFinishedThenInFull) {
  // Two frames in: the device texture is there, some of its rows are not.
  backend->uploadAhead(picture);
  frame();
  frame();
  ASSERT_FALSE(backend->uploadsAheadDone());
  ASSERT_EQ(backend->stats().uploads, 0u);
  show();
  expectPicture(frame(), "drawn half-way through");
  EXPECT_EQ(backend->stats().uploads, 1u);
  EXPECT_TRUE(picture->isReleased());
  frame();
  EXPECT_TRUE(backend->uploadsAheadDone());
  EXPECT_EQ(backend->stats().uploads, 1u);
}

TEST_F(UploadAheadTest, AFrameThatUploadsAheadHandsNoFreedMemoryBack) {
  // 2.5 MiB let go by the upload ahead: handed back only in the frame after.
  backend->uploadAhead(picture);
  while (!backend->uploadsAheadDone()) {
    frame();
    EXPECT_EQ(backend->stats().returns, 0u);
  }
  frame();
  EXPECT_EQ(backend->stats().returns, 1u);
}

}  // namespace
}  // namespace engine
