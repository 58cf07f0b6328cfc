// A headless engine for tests: a fresh director on a manual clock with a
// recording backend, a short temporary folder as writable folder and
// resource root, recording audio and the desktop host bridge. Input is
// injected in design points (or window pixels) and frames are stepped by
// hand. Everything is torn down again when the fixture goes.
#pragma once

#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/input/keys.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/host_bridge.h"
#include "engine/render/draw_list.h"
#include "engine/scene/scene.h"

namespace engine::testing {

class HeadlessFixture {
 public:
  struct Options {
    // Surface size in pixels; the design size stays 800 × 480.
    int width = 800;
    int height = 480;
    // The default frame time (exact in binary).
    float dt = 1.0f / 64.0f;
    // Keep log lines in log() instead of printing them.
    bool captureLog = true;
  };

  HeadlessFixture();
  explicit HeadlessFixture(Options options);
  ~HeadlessFixture();
  HeadlessFixture(const HeadlessFixture&) = delete;
  HeadlessFixture& operator=(const HeadlessFixture&) = delete;

  Director& director() { return Director::instance(); }
  ManualClock& clock() { return clock_; }
  RecordingBackend& backend() { return backend_; }
  RecordingAudioEngine& audio() { return *audio_; }
  DesktopHostBridge& bridge() { return *bridge_; }
  LogCapture& log() { return *log_; }
  // Ends with "/"; both folders live inside it.
  const std::string& tempDir() const { return temp_; }
  std::string writablePath() const { return temp_ + "data/"; }
  std::string resourceRoot() const { return temp_ + "res/"; }

  // Runs the scene (a new empty one when null) and steps one frame so that
  // it is on stage. Returns it.
  Scene* runScene(Scene* scene = nullptr);
  Scene* scene() const { return Director::instance().runningScene(); }

  // Frames on the manual clock; dt < 0 means the default.
  void step(int frames = 1, float dt = -1);
  // Frames of the default dt until `seconds` have passed.
  void advance(double seconds);

  // Touches in design points (origin bottom-left).
  void touchDown(int id, Vec2 p);
  void touchMove(int id, Vec2 p);
  void touchUp(int id, Vec2 p);
  void touchCancel(int id, Vec2 p);
  // Down and up at the same point, touch id 0.
  void tap(Vec2 p, int id = 0);
  // Design points to window pixels (origin top-left) and back.
  Vec2 toWindow(Vec2 design) const;
  Vec2 toDesign(Vec2 window) const;

  bool key(Key k);
  void background();
  void foreground();

 private:
  static void resetCaches();
  Options options_;
  std::string temp_;
  ManualClock clock_;
  RecordingBackend backend_;
  RecordingAudioEngine* audio_ = nullptr;
  std::unique_ptr<DesktopHostBridge> bridge_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace engine::testing
