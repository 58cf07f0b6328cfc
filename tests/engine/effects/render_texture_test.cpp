/*
 * Draws through the SDL software renderer and checks real pixels, both on the screen and inside
 * render textures. Nodes are drawn into a render texture between begin and end, and the result is
 * shown through its sprite or read back through its Texture. Other tests take the device's copies
 * away and check that the pictures return, and the backend's counters show how many uploads and
 * read-backs the work cost.
 */
#include "engine/effects/render_texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/formats/formats.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"

namespace {

using engine::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Pixels drawn through the SDL software renderer on an 800 × 480 surface.
class PixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    backend = engine::SdlRenderBackend::createHeadless(800, 480);
    ASSERT_NE(backend, nullptr);
    // The backend is in place before the scene runs. The director gets a plain pointer, while the
    // fixture class keeps ownership.
    fx->director().setBackend(backend.get());
    fx->runScene();
  }
  void TearDown() override {
    // The fixture goes first, because its director still points at the backend.
    fx.reset();
    backend.reset();
  }
  // Screen pixel, origin top-left.
  Rgba screen(int x, int y) {
    int w = 0, h = 0;
    auto px = backend->readPixels(&w, &h);
    // Four bytes per pixel, rows from the top: on an 800 wide surface, (110, 362) starts at byte
    // (362 * 800 + 110) * 4.
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return Rgba(px[i], px[i + 1], px[i + 2], px[i + 3]);
  }
  // Reads the texture in its own row order, so for a render texture y 0 is the bottom row of the
  // picture.
  static Rgba texel(const engine::Texture* t, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * t->pixelsWide() + x) * 4;
    const auto& p = t->pixels();
    return Rgba(p[i], p[i + 1], p[i + 2], p[i + 3]);
  }
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  std::unique_ptr<engine::SdlRenderBackend> backend;
};

TEST_F(PixelTest, RenderTextureIsStoredBottomUpAndAFlippedSpriteShowsItUpright) {
  // 20 × 20: red top half, blue bottom half (top row first).
  std::vector<uint8_t> px(20 * 20 * 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const Rgba c = y < 10 ? kRed : kBlue;
      uint8_t* p = &px[(y * 20 + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  // The sprite is never added to a scene, so this reference is what holds it.
  engine::RefPtr<engine::Sprite> picture(
      engine::Sprite::createWithTexture(engine::Texture::createFromPixels(20, 20, std::move(px))));
  // Centred at (10, 10), the 20 x 20 picture fills the render texture exactly.
  picture->setPosition(10, 10);

  engine::RenderTexture* rt = engine::RenderTexture::create(20, 20);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(Rgba(0, 0, 0, 0));
  rt->visitNode(picture);
  rt->end();
  const engine::Texture* t = rt->getTexture();
  EXPECT_EQ(texel(t, 5, 2), kBlue);  // first row = bottom of the picture
  EXPECT_EQ(texel(t, 5, 17), kRed);

  // Stored bottom row first, the picture would show upside down without the flip.
  rt->getSprite()->setFlippedY(true);
  rt->setPosition(100, 100);
  fx->scene()->addChild(rt);
  fx->step();
  // Design (100..120, 100..120) is screen rows 360..379.
  EXPECT_EQ(screen(110, 362), kRed);
  EXPECT_EQ(screen(110, 377), kBlue);

  // Clearing works outside begin and end, and the Texture pointer taken earlier shows the new
  // contents.
  rt->clear(kBlue);
  EXPECT_EQ(texel(t, 0, 0), kBlue);
  EXPECT_EQ(engine::RenderTexture::create(0, 10), nullptr);
  EXPECT_EQ(engine::RenderTexture::create(10, engine::RenderTexture::kMaxSide + 1), nullptr);
}

TEST_F(PixelTest, AfterADeviceLossTexturesReloadStepwiseAndDrawAgain) {
  const std::string file = fx->resourceRoot() + "a.png";
  ASSERT_TRUE(engine::formats::writePng(file, engine::formats::Image(8, 8, kRed)));
  ASSERT_TRUE(engine::formats::writePng(fx->resourceRoot() + "b.png", engine::formats::Image(8, 8, kRed)));
  engine::TextureCache& cache = engine::TextureCache::instance();
  engine::Sprite* s = engine::Sprite::createWithTexture(cache.load("a.png"));
  // Loaded but not drawn: it makes the reload take two steps and shows in the upload count that an
  // undrawn texture costs no upload.
  cache.load("b.png");
  s->setPosition(400, 240);
  fx->scene()->addChild(s);
  fx->step();
  EXPECT_EQ(screen(400, 240), kRed);

  // The file turns blue so that the screen can tell a fresh read of the file from the old red
  // pixels.
  ASSERT_TRUE(engine::formats::writePng(file, engine::formats::Image(8, 8, kBlue)));
  const auto uploads = backend->stats().uploads;
  fx->director().restoreDefaultRenderState();  // the device's copies are gone
  cache.startIncrementalReload(1);
  std::vector<float> progress;
  // The limit of 10 frames ends the loop even if the reload never finishes.
  while (cache.isReloading() && progress.size() < 10) {
    fx->step();
    progress.push_back(cache.reloadProgress());
  }
  EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));
  fx->step();
  EXPECT_EQ(screen(400, 240), kBlue);
  EXPECT_EQ(backend->stats().uploads, uploads + 1);
}

}  // namespace

TEST_F(PixelTest, RenderTextureStaysOnTheDeviceUntilItsPixelsAreAskedFor) {
  // A 20 x 20 render texture gets one more 4 x 4 square per frame, drawn on
  // top of what it holds, and is shown on the screen every frame.
  engine::RenderTexture* rt = engine::RenderTexture::create(20, 20);
  ASSERT_NE(rt, nullptr);
  rt->getSprite()->setFlippedY(true);
  rt->setPosition(100, 100);
  fx->scene()->addChild(rt);
  engine::RefPtr<engine::Node> square(engine::ColorLayer::create(kRed, 4, 4));
  // The first frame is stepped before the counters are reset, so its own work is left out.
  fx->step();
  backend->resetStats();
  for (int i = 0; i < 4; ++i) {
    // The squares start at x 0, 5, 10 and 15 and are 4 wide, which leaves columns 4, 9, 14 and 19
    // empty as gaps to test.
    square->setPosition(static_cast<float>(i * 5), 0);
    // begin() does not clear, so the squares of earlier frames remain.
    rt->begin();
    rt->visitNode(square);
    rt->end();
    fx->step();
  }
  EXPECT_EQ(backend->stats().targets, 0u) << "no read-back while nobody asks";
  EXPECT_EQ(backend->stats().uploads, 0u) << "no upload of the image it already holds";
  // Every square is still there, on the screen (design y 100..104 is rows
  // 376..379) and, once asked for, in the texture (bottom rows first).
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screen(100 + i * 5 + 2, 378), kRed);
    EXPECT_EQ(screen(100 + i * 5 + 4, 378).r, 0);
  }
  const engine::Texture* t = rt->getTexture();
  // Column 17 is inside the fourth square (15 to 18), column 19 is the gap after it, and row 10 is
  // above the squares. These three reads cost one read-back together.
  EXPECT_EQ(texel(t, 17, 2), kRed);
  EXPECT_EQ(texel(t, 19, 2).a, 0);
  EXPECT_EQ(texel(t, 2, 10).a, 0);
  EXPECT_EQ(backend->stats().targets, 1u);

  // A device loss keeps what was drawn since.
  square->setPosition(0, 10);
  rt->begin();
  rt->visitNode(square);
  rt->end();
  backend->deviceReset();
  EXPECT_EQ(texel(t, 2, 12), kRed);
  EXPECT_EQ(texel(t, 17, 2), kRed);
  fx->step();
  // The row is 480 - 1 - 112 = 367.
  EXPECT_EQ(screen(102, 367), kRed);  // design y 112
}
