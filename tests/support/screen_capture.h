// Screenshots of the tests: a headless 800x480 renderer the director draws on
// while it lives (the recording backend is back when it goes), and frames
// written as PNGs into the build folder.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/formats/image.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"

namespace qvtest {

class ScreenCapture {
 public:
  // Draws the frames of the fixture `fx` holds; the test may make the
  // fixture anew meanwhile (attach() again then). Without a build folder to
  // write into, the generated resource tree (`haveTree`) or a headless
  // renderer it draws nothing: missing() says why.
  explicit ScreenCapture(std::unique_ptr<engine::testing::HeadlessFixture>& fx, bool haveTree = true) : fx_(fx) {
    if (!std::getenv("QV_TEST_ROOT") || !haveTree) {
      missing_ = "no generated resource tree";
      return;
    }
    backend_ = engine::SdlRenderBackend::createHeadless(800, 480);
    if (!backend_) {
      missing_ = "no headless renderer";
      return;
    }
    attach();
  }
  ~ScreenCapture() {
    if (backend_ && fx_) fx_->director().setBackend(&fx_->backend());
  }
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // Why there are no frames; null when there are.
  const char* missing() const { return missing_; }
  void attach() { fx_->director().setBackend(backend_.get()); }

  // The frame drawn last.
  engine::formats::Image grab() const {
    engine::formats::Image frame;
    frame.rgba = backend_->readPixels(&frame.width, &frame.height);
    return frame;
  }
  // `image` as the file `name` in the build folder.
  static bool write(const engine::formats::Image& image, const std::string& name) {
    return engine::formats::writePng(std::string(std::getenv("QV_TEST_ROOT")) + "/" + name, image);
  }

 private:
  std::unique_ptr<engine::testing::HeadlessFixture>& fx_;
  std::unique_ptr<engine::SdlRenderBackend> backend_;
  const char* missing_ = nullptr;
};

// The pixels of `a` that differ in `b`.
inline int differingPixels(const engine::formats::Image& a, const engine::formats::Image& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

}  // namespace qvtest
