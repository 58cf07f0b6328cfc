// Screenshots of the tests: a headless 800x480 renderer the director draws on
// while it lives (the recording backend is back when it goes), frames written
// as PNGs into the build folder, and the checks that a screen's nodes show
// where the layout puts them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/formats/image.h"
#include "engine/scene/node.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"

namespace qvtest {

// Where a node must show on the screen: its anchor point at `at`, in the
// design's coordinates (origin bottom left), over its content size.
struct Placed {
  const char* what;
  const engine::Node* node;
  engine::Vec2 at;
  engine::Vec2 anchor;
  float cover = 0.3f;  // the least part of the box it paints; text paints little
};

// Each node of `nodes` shows on the screen `renderer` draws where it is
// placed, and nowhere else: it stands in that box, and drawn again at once
// without it, the frame changes only inside the box (give or take a pixel of
// filtering) and over a good part of it. A node moved, anchored elsewhere,
// left out or covered fails; new art of the same size does not.
inline void expectPlaced(engine::SdlRenderBackend& renderer, const std::vector<Placed>& nodes) {
  const auto grab = [&renderer] {
    engine::formats::Image frame;
    frame.rgba = renderer.readPixels(&frame.width, &frame.height);
    return frame;
  };
  engine::Director& director = engine::Director::instance();
  for (const Placed& p : nodes) {
    ASSERT_NE(p.node, nullptr) << p.what;
    engine::Node* node = const_cast<engine::Node*>(p.node);
    const engine::Size size = node->getContentSize();
    const engine::Vec2 low = node->toWorld(engine::Vec2(0, 0)),
                       high = node->toWorld(engine::Vec2(size.width, size.height));
    const float w = high.x - low.x, h = high.y - low.y;
    const float left = p.at.x - p.anchor.x * w, bottom = p.at.y - p.anchor.y * h;
    EXPECT_NEAR(low.x, left, 1) << p.what << " stands off its place";
    EXPECT_NEAR(low.y, bottom, 1) << p.what << " stands off its place";

    // Drawn twice with the clock held, so only the node makes a difference.
    const bool paused = director.isPaused();
    director.pause();
    director.stepFrame(0);
    const engine::formats::Image with = grab();
    const bool visible = node->isVisible();
    node->setVisible(false);
    director.stepFrame(0);
    const engine::formats::Image without = grab();
    node->setVisible(visible);
    if (!paused) director.resume();
    director.stepFrame(0);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    int inside = 0, outside = 0, firstX = -1, firstY = -1;
    for (int row = 0; row < with.height; ++row)
      for (int x = 0; x < with.width; ++x) {
        if (with.pixel(x, row) == without.pixel(x, row)) continue;
        const float y = static_cast<float>(with.height - 1 - row);
        const bool in = x >= left - 2 && x <= left + w + 1 && y >= bottom - 2 && y <= bottom + h + 1;
        if (in) {
          ++inside;
        } else if (outside++ == 0) {
          firstX = x;
          firstY = static_cast<int>(y);
        }
      }
    EXPECT_EQ(outside, 0) << p.what << " shows outside its box (" << left << ", " << bottom << ") " << w << "x" << h
                          << ", first at (" << firstX << ", " << firstY << ")";
    EXPECT_GT(inside, static_cast<int>(w * h * p.cover))
        << p.what << " covers little of its box (" << left << ", " << bottom << ") " << w << "x" << h;
  }
}

class ScreenCapture {
 public:
  // Draws the frames of the fixture `fx` holds; the test may make the
  // fixture anew meanwhile (attach() again then). Without a build folder to
  // write into, the generated resource tree (`haveTree`) or a headless
  // renderer it draws nothing: missing() says why.
  explicit ScreenCapture(std::unique_ptr<engine::testing::HeadlessFixture>& fx, bool haveTree = true)
      : ScreenCapture([&fx] { return fx.get(); }, haveTree) {}
  // For a fixture that lives as long as the capture.
  explicit ScreenCapture(engine::testing::HeadlessFixture& fx, bool haveTree = true)
      : ScreenCapture([&fx] { return &fx; }, haveTree) {}
  ~ScreenCapture() {
    if (backend_ && fx_()) fx_()->director().setBackend(&fx_()->backend());
  }
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // Why there are no frames; null when there are.
  const char* missing() const { return missing_; }
  void attach() { fx_()->director().setBackend(backend_.get()); }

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

  // qvtest::expectPlaced on the frames of this capture.
  void expectPlaced(const std::vector<Placed>& nodes) { qvtest::expectPlaced(*backend_, nodes); }

 private:
  ScreenCapture(std::function<engine::testing::HeadlessFixture*()> fx, bool haveTree) : fx_(std::move(fx)) {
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

  std::function<engine::testing::HeadlessFixture*()> fx_;
  std::unique_ptr<engine::SdlRenderBackend> backend_;
  const char* missing_ = nullptr;
};

// The `i`th child `parent` holds, in the order it added them.
inline engine::Node* childAt(engine::Node* parent, size_t i) {
  if (!parent) return nullptr;
  for (const auto& c : parent->getChildren())
    if (c && i-- == 0) return c.get();
  return nullptr;
}

// The pixels of `a` that differ in `b`.
inline int differingPixels(const engine::formats::Image& a, const engine::formats::Image& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

}  // namespace qvtest
