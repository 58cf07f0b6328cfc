// The same backend on an accelerated renderer: a hidden window on SDL's
// offscreen video driver. Skipped where no OpenGL renderer can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/base/ref.h"
#include "engine/sdl/sdl_render_backend.h"
#include "tests/engine/sdl/image_check.h"

namespace engine {
namespace {

using testing_sdl::Image;
using testing_sdl::quad;

// Draws one list on an accelerated renderer and reads back both the window and a render target,
// checking a few pixels against worked colours. The fixture sets up SDL video, a hidden window and
// the backend in that order and skips the test at the first step that fails. TearDown runs after a
// skip too, so the members record how far SetUp got.
class OpenGlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The GL drivers keep allocations past their unloading, which the leak
    // checker cannot attribute; this check runs in the plain build only.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    if (SDL_VideoInit("offscreen") != 0) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    videoStarted = true;
    window = SDL_CreateWindow("smoke", 0, 0, 200, 120, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
    backend = SdlRenderBackend::createForWindow(window, false);
    if (!backend || backend->isSoftware()) GTEST_SKIP() << "no accelerated renderer";
  }
  void TearDown() override {
    // The backend was made for this window, so it has to go before the window does, and the video
    // subsystem goes last.
    backend.reset();
    AutoreleasePool::current().drain();
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_VideoQuit();
  }
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  std::unique_ptr<SdlRenderBackend> backend;
};

::testing::AssertionResult near(Rgba got, Rgba want, int tol = 4) {
  // Alpha is not compared: the 255 in a wanted colour has no effect.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << testing_sdl::str(got) << " want " << testing_sdl::str(want);
}

TEST_F(OpenGlSmoke, DrawsTintClipBlendAndTargetsLikeTheSoftwareRenderer) {
  const Rgba bg{40, 80, 120, 255};
  RefPtr<Texture> tex = testing_sdl::solidTexture(16, 16, {200, 100, 50, 128});
  RefPtr<Texture> rt = Texture::createPlaceholder(16, 16, "rt");
  DrawList list;
  list.addQuad(quad(nullptr, AffineTransform::identity(), Size(200, 120), bg));
  // Turned a quarter: drawn through SDL_RenderGeometry.
  list.addQuad(quad(tex,
                    AffineTransform::translation(40, 60) * AffineTransform::rotationDegrees(90) *
                        AffineTransform::translation(-10, -10),
                    Size(20, 20)));
  // Leaves x 80 to 100 of the next quad, which spans 70 to 110: (90, 60) turns green and (75, 60)
  // keeps the background.
  list.pushClip(Rect(80, 0, 20, 120));
  list.addQuad(quad(nullptr, AffineTransform::translation(70, 50), Size(40, 20), {0, 255, 0, 255}));
  list.popClip();
  // The opaque background makes the DstAlpha factor 1 and Zero drops what was there, so 200, 100,
  // 50 lands unchanged.
  list.addQuad(
      quad(tex, AffineTransform::translation(120, 50), Size(20, 20), {}, {BlendFactor::DstAlpha, BlendFactor::Zero}));
  list.beginTarget(rt, true, Rgba(255, 0, 0, 255));
  list.addQuad(quad(nullptr, AffineTransform::identity(), Size(16, 4), {0, 0, 255, 255}));
  list.endTarget();
  backend->render(list, Size(200, 120));
  Image img;
  img.px = backend->readPixels(&img.w, &img.h);
  ASSERT_EQ(img.w, 200);
  // readPixels gives the top row first while design y grows upwards: y 60 of 120 is row 59.
  auto at = [&](int x, int y) { return img.at(x, img.h - 1 - y); };
  // Normal blending, red: (200 × 128 + 40 × 127) / 255 = 120.
  EXPECT_TRUE(near(at(40, 60), {120, 90, 85, 255}));
  EXPECT_TRUE(near(at(90, 60), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(75, 60), bg)) << "clipped";
  EXPECT_TRUE(near(at(130, 60), {200, 100, 50, 255}));
  EXPECT_EQ(backend->stats().composed, 0u) << "custom blend modes are native here";
  // Here row 1 is y 1, inside the 4-point blue strip; row 14 shows the clear colour.
  Image stored{16, 16, rt->pixels()};
  EXPECT_TRUE(near(stored.at(8, 1), {0, 0, 255, 255})) << "bottom-up";
  EXPECT_TRUE(near(stored.at(8, 14), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine
