// Renders the running scene through the headless SDL backend and reads
// pixels back in design points (800 × 480, origin bottom-left).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/color.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"

namespace qvtest {

// Takes over the fixture's director for its lifetime, so the fixture has to outlive it. Check ok()
// first, then call render(), and read with at() after that, since there are no pixels before the
// first render.
class PixelFrame {
 public:
  explicit PixelFrame(engine::testing::HeadlessFixture& fx) : fx_(fx) {
    backend_ = engine::SdlRenderBackend::createHeadless(800, 480);
    if (backend_) {
      backend_->setClearColor(engine::Rgba(0, 0, 0, 255));
      fx_.director().setBackend(backend_.get());
    }
  }
  // Gives the director its old backend back before backend_ is destroyed.
  ~PixelFrame() { fx_.director().setBackend(&fx_.backend()); }
  bool ok() const { return backend_ != nullptr; }
  void render(int frames = 1) {
    fx_.step(frames);
    pixels_ = backend_->readPixels(&w_, &h_);
  }
  // Rows are stored from the top with four bytes a pixel, so y is flipped: at(0, 0) in a 480-high
  // frame reads row 479.
  engine::Rgba at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(h_ - 1 - y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 4;
    return engine::Rgba(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
  }
  engine::SdlRenderBackend* backend() const { return backend_.get(); }

 private:
  engine::testing::HeadlessFixture& fx_;
  std::unique_ptr<engine::SdlRenderBackend> backend_;
  std::vector<uint8_t> pixels_;
  int w_ = 0, h_ = 0;
};

}  // namespace qvtest
