#include "host/desktop_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_entries.h"
#include "engine/sdl/sdl_render_backend.h"
#include "host/event_mapper.h"

namespace desktop {
namespace {

using engine::Director;
using engine::log;

class DesktopHost : public HostEvents {
 public:
  DesktopHost(const HostOptions& options, const GameHooks& hooks) : options_(options), hooks_(hooks) {}
  ~DesktopHost() override { shutdown(); }

  int run() {
    if (!start()) return kHostExitStartFailed;
    written_.assign(options_.screenshots.size(), false);
    const long limit = options_.frames >= 0 ? options_.frames : (options_.headless ? 60 : -1);
    using Clock = std::chrono::steady_clock;
    while (limit < 0 || frames_ < limit) {
      const auto frameStart = Clock::now();
      pollEvents();
      if (fixedClock()) clock_.advance(Director::instance().animationInterval());
      engine::host::frame();
      mapper_.frameDrawn();
      ++frames_;
      const bool last = Director::instance().hasEnded() || (limit >= 0 && frames_ >= limit);
      takeScreenshots(last);
      backend_->present();
      if (Director::instance().hasEnded()) break;
      if (!options_.headless) pace(frameStart);
    }
    log("host: %s after %ld frames", Director::instance().hasEnded() ? "the game ended" : "frame limit reached",
        frames_);
    int code = kHostExitClean;
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
      if (written_[i]) continue;
      const Screenshot& s = options_.screenshots[i];
      if (s.frame > frames_)
        log("host: the screenshot %s was not written: frame %ld was never reached (the run ended after %ld)",
            s.path.c_str(), s.frame, frames_);
      else
        log("host: the screenshot %s was not written", s.path.c_str());
      code = kHostExitNotWritten;
    }
    if (!options_.stateOut.empty() && !writeState()) code = kHostExitNotWritten;
    return code;
  }

  // --- HostEvents ---
  void touchBegan(int id, float x, float y) override { engine::host::touchesBegin(id, x, y); }
  void touchMoved(int id, float x, float y) override { engine::host::touchesMove(1, &id, &x, &y); }
  void touchEnded(int id, float x, float y) override { engine::host::touchesEnd(id, x, y); }
  void key(engine::Key k) override { engine::host::keyDown(k); }
  void background() override { engine::host::onPause(); }
  void foreground() override { engine::host::onResume(); }
  // Calls the same hook as start(), so a hook must tell a first launch from a reset, as the demo
  // does by looking for a view. The backend handles the reset first, so the hook works with the
  // renewed device.
  void rendererReset() override {
    log("host: the render device was reset; initialising the renderer again");
    backend_->deviceReset();
    const engine::Size px = backend_->outputSize();
    if (hooks_.rendererInit) hooks_.rendererInit(static_cast<int>(px.width), static_cast<int>(px.height));
  }
  void resized() override { updateGeometry(); }
  // The same way out as the game's own exit: destroyApp, which ends the
  // director after the current frame.
  void closeRequested() override {
    // Repeated close requests are ignored, so destroyApp is called from here once at most.
    if (exitRequested_) return;
    exitRequested_ = true;
    if (!bridge_.callStatic(engine::host::kActivityClass, "destroyApp", engine::host::kVoid))
      Director::instance().end();
  }

 private:
  // Headless, and a seeded replay in the window too: every frame takes the
  // same time, whatever the machine's speed.
  bool fixedClock() const { return options_.headless || options_.seeded; }

  bool start() {
    if (options_.headless) {
      setenv("SDL_VIDEODRIVER", "dummy", 0);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      if (options_.headless)
        log("host: cannot start SDL: %s", SDL_GetError());
      else
        log("host: no display to open the window on (%s); run with --headless to play without a window",
            SDL_GetError());
      return false;
    }
    sdlStarted_ = true;
    if (!options_.headless) {
      // These drivers draw nowhere: the window would be invisible.
      const char* driver = SDL_GetCurrentVideoDriver();
      if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        log("host: no display to open the window on (video driver \"%s\"); run with --headless to play without "
            "a window",
            driver);
        return false;
      }
    }
    // Sound: the mixer on the audio device (headless: SDL's dummy driver),
    // or silence where none opens.
    engine::installDesktopAudio();
    audioInstalled_ = true;
    if (!options_.resDir.empty()) engine::FileUtils::instance().setResourceRoot(options_.resDir);
    if (!options_.dataDir.empty() && !engine::FileUtils::instance().setWritablePath(options_.dataDir))
      log("host: keeping the writable folder %s", engine::FileUtils::instance().getWritablePath().c_str());

    if (options_.headless) {
      backend_ = engine::SdlRenderBackend::createHeadless(options_.width, options_.height);
    } else {
      window_ = SDL_CreateWindow("Quvora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                 options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!window_) {
        log("host: cannot open the window: %s; without a display, run with --headless", SDL_GetError());
        return false;
      }
      backend_ = engine::SdlRenderBackend::createForWindow(window_, options_.vsync);
    }
    if (!backend_) return false;

    Director& d = Director::instance();
    d.setBackend(backend_.get());
    if (fixedClock()) d.setClock(&clock_);
    engine::HostBridge::setCurrent(&bridge_);
    loaded_ = true;
    if (hooks_.onLoad) hooks_.onLoad(&bridge_);
    const engine::Size px = backend_->outputSize();
    if (!hooks_.rendererInit) {
      log("host: the game has no renderer initialisation");
      return false;
    }
    hooks_.rendererInit(static_cast<int>(px.width), static_cast<int>(px.height));
    engine::host::ensureView(px.width, px.height);
    updateGeometry();
    engine::Application* app = engine::Application::instance();
    if (!app || !app->hasLaunched()) {
      log("host: the application did not launch");
      return false;
    }
    return true;
  }

  // On a high-density display the window size and the output size differ, for example 800x480
  // against 1600x960 pixels, so the mapper gets both. Without a window the output size serves for
  // both.
  void updateGeometry() {
    const engine::Size px = backend_->outputSize();
    int ww = static_cast<int>(px.width), wh = static_cast<int>(px.height);
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    mapper_.setWindowGeometry(ww, wh, static_cast<int>(px.width), static_cast<int>(px.height));
    if (engine::GLView* v = Director::instance().view()) v->setSurfaceSize(px.width, px.height);
  }

  void pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) mapper_.handle(e);
  }

  void takeScreenshots(bool last) {
    for (const Screenshot& s : options_.screenshots) {
      const std::size_t i = static_cast<std::size_t>(&s - options_.screenshots.data());
      // Frame 0 asks for the last frame, whichever that turns out to be. Other numbers count from
      // 1, so 30 matches right after the thirtieth frame has run.
      if (s.frame == 0 ? !last : s.frame != frames_) continue;
      if (backend_->screenshot(s.path)) {
        written_[i] = true;
        log("host: frame %ld written to %s", frames_, s.path.c_str());
      } else {
        log("host: cannot write frame %ld to %s", frames_, s.path.c_str());
      }
    }
  }

  bool writeState() {
    if (!hooks_.stateJson) {
      log("host: the game gives no state; %s was not written", options_.stateOut.c_str());
      return false;
    }
    std::ofstream out(options_.stateOut, std::ios::binary | std::ios::trunc);
    out << hooks_.stateJson() << '\n';
    // Closed before the check, so an error that shows only when the buffer is flushed is caught as
    // well.
    out.close();
    if (!out) {
      log("host: cannot write the state to %s", options_.stateOut.c_str());
      return false;
    }
    log("host: state written to %s", options_.stateOut.c_str());
    return true;
  }

  // Frames at the director's interval: vsync may already have waited; the
  // rest is slept off. In the background the loop idles more slowly.
  void pace(std::chrono::steady_clock::time_point frameStart) {
    using namespace std::chrono;
    double interval = Director::instance().animationInterval();
    if (mapper_.isInBackground()) interval = std::max(interval, 0.1);
    // Counted from the start of the frame, so work already done shortens the sleep: with a 16 ms
    // interval and 5 ms of work, 11 ms remain. A late frame does not sleep.
    const auto due = frameStart + duration_cast<steady_clock::duration>(duration<double>(interval));
    const auto now = steady_clock::now();
    if (due > now) std::this_thread::sleep_for(due - now);
  }

  void shutdown() {
    // The game's workers stop while the director and its scheduler are still
    // there to deliver into; only then do they go.
    if (loaded_ && hooks_.shutdown) hooks_.shutdown();
    loaded_ = false;
    engine::TextureCache::shutdown();
    // Scenes and textures go before the renderer that holds their uploads.
    Director::reset();
    engine::AutoreleasePool::current().drain();
    engine::HostBridge::setCurrent(nullptr);
    backend_.reset();
    if (audioInstalled_) engine::AudioEngine::setInstance(nullptr);  // closes the mixer before SDL goes
    audioInstalled_ = false;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
  }

  HostOptions options_;
  GameHooks hooks_;
  engine::DesktopHostBridge bridge_;
  engine::ManualClock clock_;
  EventMapper mapper_{*this};
  // Stays null in a headless run.
  SDL_Window* window_ = nullptr;
  std::unique_ptr<engine::SdlRenderBackend> backend_;
  bool sdlStarted_ = false;
  bool audioInstalled_ = false;
  bool loaded_ = false;
  bool exitRequested_ = false;
  std::vector<bool> written_;
  // Frames finished so far; both the limit and the screenshot numbers are compared with it.
  long frames_ = 0;
};

}  // namespace

// The host is a local, so its destructor has shut everything down by the time the exit code
// reaches the caller.
int runHost(const HostOptions& options, const GameHooks& hooks) {
  DesktopHost host(options, hooks);
  return host.run();
}

}  // namespace desktop
