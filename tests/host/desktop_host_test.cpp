// The host run headless with the demo scene, on the software renderer.
#include "host/desktop_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "host/demo.h"

namespace desktop {
namespace {

// Creates an empty file under a unique name and returns its path; the 4 is the length of ".png",
// which stays behind the replaced X's. The file exists before the host runs, so only loading it as
// an image proves that a screenshot was written. The caller removes it.
std::string tempPng() {
  char path[] = "/tmp/qv_hostXXXXXX.png";
  int fd = mkstemps(path, 4);
  if (fd >= 0) close(fd);
  return path;
}

TEST(DesktopHost, HeadlessRunDrawsTheFramesAndWritesScreenshots) {
  engine::LogCapture logs;
  HostOptions o;
  o.headless = true;
  o.frames = 4;
  const std::string shot = tempPng();
  o.screenshots.push_back({shot, 3});
  EXPECT_EQ(runHost(o, demoHooks()), kHostExitClean);
  EXPECT_TRUE(logs.contains("frame limit reached after 4 frames"));

  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr) << shot;
  // Converting fixes the layout at four bytes a pixel in R, G, B, A order, whatever format the
  // loader chose.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(rgba->w, 800);
  EXPECT_EQ(rgba->h, 480);
  // The demo's picture: more than a flat colour.
  std::set<uint32_t> colours;
  const auto* px = static_cast<const uint32_t*>(rgba->pixels);
  // Sampling every 97th pixel looks at about 3,960 of the 384,000. As 97 doesn't divide the width
  // of 800, the samples shift sideways from row to row and don't stay in the same columns.
  for (int i = 0; i < rgba->w * rgba->h; i += 97) colours.insert(px[i]);
  EXPECT_GT(colours.size(), 4u);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  std::remove(shot.c_str());
}

// The demo's hooks, plus an SDL event pushed at the end of a given frame
// (0: right after the renderer initialisation).
GameHooks pushing(SDL_Event event, uint64_t afterFrame) {
  GameHooks h = demoHooks();
  // The demo's own initialisation is kept and called first, since the hook that replaces it would
  // otherwise drop the demo's setup.
  auto init = h.rendererInit;
  h.rendererInit = [init, event, afterFrame](int w, int hgt) {
    init(w, hgt);
    if (afterFrame == 0) {
      // SDL_PushEvent takes a non-const pointer and the captured event is const here, so a local
      // copy is pushed.
      SDL_Event e = event;
      SDL_PushEvent(&e);
      return;
    }
    engine::Director::instance().setFrameEndHook([event, afterFrame]() {
      // Testing for equality pushes the event at one frame only, not at each frame after it.
      if (engine::Director::instance().frameCount() != afterFrame) return;
      SDL_Event e = event;
      SDL_PushEvent(&e);
    });
  };
  return h;
}

TEST(DesktopHost, WindowCloseAndBackKeyEndTheGameCleanly) {
  HostOptions o;
  o.headless = true;
  // Far more frames than either run needs, so an end after 1 or 3 frames must come from the event
  // and not from the limit.
  o.frames = 100;
  {
    engine::LogCapture logs;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(runHost(o, pushing(quit, 0)), kHostExitClean);
    EXPECT_TRUE(logs.contains("host: destroyApp"));
    EXPECT_TRUE(logs.contains("the game ended after 1 frames"));
  }
  {
    // The demo's layer takes keys once its scene is on stage.
    engine::LogCapture logs;
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    // Pushed at the end of frame 2, the key is handled in frame 3, which is also the last.
    EXPECT_EQ(runHost(o, pushing(esc, 2)), kHostExitClean);
    EXPECT_TRUE(logs.contains("demo: back key"));
    EXPECT_TRUE(logs.contains("the game ended after 3 frames"));
  }
}

TEST(DesktopHost, MouseDownIsATouchOfTheDemo) {
  HostOptions o;
  o.headless = true;
  o.frames = 3;
  const std::string shot = tempPng();
  o.screenshots.push_back({shot, 3});
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 100;
  // The press is queued after frame 2, so frame 3 is the first that can show it, and that is the
  // frame the screenshot takes.
  EXPECT_EQ(runHost(o, pushing(down, 2)), kHostExitClean);
  // The demo moves its marker under the touch and turns it yellow.
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  // At a width of 800 this is pixel 100 * 800 + 100 = 80,100, or byte 320,400.
  const auto* p = static_cast<const uint8_t*>(rgba->pixels) + (100 * rgba->w + 100) * 4;
  EXPECT_GT(p[0], 180);
  EXPECT_GT(p[1], 150);
  EXPECT_LT(p[2], 110);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  std::remove(shot.c_str());
}

TEST(DesktopHost, DeviceResetInitialisesTheRendererAgain) {
  engine::LogCapture logs;
  HostOptions o;
  o.headless = true;
  o.frames = 3;
  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  // The reset arrives after the first of three frames, so the run has to carry on past it to end
  // cleanly.
  EXPECT_EQ(runHost(o, pushing(reset, 1)), kHostExitClean);
  EXPECT_TRUE(logs.contains("initialising the renderer again"));
}

}  // namespace
}  // namespace desktop
