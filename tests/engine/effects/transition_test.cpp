/*
 * Plays slide transitions between two scenes and checks, frame by frame, what is drawn, which
 * scene callbacks have run and when input is blocked. Probe scenes count their enters and exits
 * and report their destruction through a flag. A slide picks up the running scene as the outgoing
 * one when it is created, so the old scene must be running first; replaceScene then starts the
 * slide.
 */
#include "engine/effects/transition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"

namespace {

using engine::Scene;
using engine::TransitionSlide;

// A scene with one colour layer that notes its life.
struct Probe : Scene {
  // The destructor sets this flag, so a test can learn that a scene is gone without touching the
  // freed object.
  bool* gone = nullptr;
  int enters = 0, exits = 0;
  engine::Node* layer = nullptr;
  static Probe* make(bool* gone) {
    auto* p = engine::createWithInit(new Probe());
    p->gone = gone;
    p->layer = engine::ColorLayer::create(engine::Rgba(10, 20, 30, 255));
    p->addChild(p->layer);
    return p;
  }
  ~Probe() override {
    if (gone) *gone = true;
  }
  void onEnter() override {
    Scene::onEnter();
    ++enters;
  }
  void onExit() override {
    Scene::onExit();
    ++exits;
  }
};

struct SlideCase {
  const char* name;
  // A function and not a ready object, because the slide has to be made inside the test, after the
  // old scene has started to run.
  std::function<TransitionSlide*(Scene*)> make;
  float duration;
  // Offset of the incoming scene at the start of the slide; it moves from there to (0, 0).
  engine::Vec2 start;
};

class TransitionTest : public ::testing::TestWithParam<SlideCase> {};

// Where a node's first quad starts (bottom-left corner) in the last frame.
bool drawnAt(const engine::DrawList& list, const engine::Node* n, engine::Vec2* at) {
  // Takes the first command of the node. When there is none, *at is left unchanged.
  for (const auto& c : list.commands())
    if (c.node == n) {
      *at = c.pos[0];
      return true;
    }
  return false;
}

TEST_P(TransitionTest, OldSceneStaysDrawnUntilTheSlideEndsAndInputIsOff) {
  const SlideCase& c = GetParam();
  engine::testing::HeadlessFixture fx;
  bool oldGone = false, newGone = false;
  Probe* old = Probe::make(&oldGone);
  fx.runScene(old);
  Probe* incoming = Probe::make(&newGone);
  TransitionSlide* slide = c.make(incoming);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->outgoingScene(), old);
  fx.director().replaceScene(slide);

  // 0.8 s gives 51.2, cut to 51, and 0.6 s gives 38.4, cut to 38. The loop therefore covers frames
  // 0 to 51 or 0 to 38, still within the slide.
  const int frames = static_cast<int>(c.duration * 64);  // the slide ends in frame frames + 1
  for (int f = 0; f <= frames; ++f) {
    fx.step();
    SCOPED_TRACE(f);
    // An ASSERT, because the lines below read the old scene and must not run once it has been
    // deleted.
    ASSERT_FALSE(oldGone);
    EXPECT_EQ(fx.director().runningScene(), slide);
    EXPECT_FALSE(fx.director().touchDispatcher().isDispatchEnabled());
    EXPECT_EQ(incoming->enters, 1);
    EXPECT_EQ(old->exits, 0);
    engine::Vec2 at;
    ASSERT_TRUE(drawnAt(fx.backend().lastFrame(), old->layer, &at));
    EXPECT_EQ(at, engine::Vec2(0, 0));
    ASSERT_TRUE(drawnAt(fx.backend().lastFrame(), incoming->layer, &at));
    // Frame f shows the time f / 64, so the first frame is still at the start. For the 0.8 s
    // slide, frame 16 has t = 0.25 / 0.8 = 0.3125 and x = 800 * 0.6875 = 550.
    const float t = static_cast<float>(f) / 64 / c.duration;
    EXPECT_NEAR(at.x, c.start.x * (1 - t), 1e-3);
    EXPECT_NEAR(at.y, c.start.y * (1 - t), 1e-3);
  }
  EXPECT_EQ(old->exits, 0);
  // This frame passes the duration, for example 52 / 64 = 0.8125 s against 0.8 s. It removes the
  // old scene, makes the incoming one the running scene and turns input on again.
  fx.step();
  EXPECT_TRUE(oldGone);
  EXPECT_FALSE(newGone);
  EXPECT_EQ(fx.director().runningScene(), incoming);
  EXPECT_TRUE(fx.director().touchDispatcher().isDispatchEnabled());
  EXPECT_EQ(incoming->getPosition(), engine::Vec2(0, 0));
  // The incoming scene entered when the slide began and must not enter a second time when it takes
  // over.
  EXPECT_EQ(incoming->enters, 1);
  engine::Vec2 at;
  EXPECT_TRUE(drawnAt(fx.backend().lastFrame(), incoming->layer, &at));
  EXPECT_EQ(at, engine::Vec2(0, 0));
  // One command means that the old layer is no longer drawn.
  EXPECT_EQ(fx.backend().lastFrame().size(), 1u);
}

// The duration in each case must match the one given to create(), since the test computes its
// positions from it. The start offsets are one full surface width to the right and one full height
// below.
INSTANTIATE_TEST_SUITE_P(
    Slides, TransitionTest,
    ::testing::Values(SlideCase{"FromTheRight",
                                [](Scene* s) { return engine::TransitionSlideInRight::create(0.8f, s); }, 0.8f,
                                engine::Vec2(800, 0)},
                      SlideCase{"FromTheBottom",
                                [](Scene* s) { return engine::TransitionSlideInBottom::create(0.6f, s); }, 0.6f,
                                engine::Vec2(0, -480)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransitionInterrupted, AnotherSceneChangeMidSlideTakesBothScenesOff) {
  engine::testing::HeadlessFixture fx;
  bool oldGone = false, newGone = false, thirdGone = false;
  Probe* old = Probe::make(&oldGone);
  fx.runScene(old);
  Probe* incoming = Probe::make(&newGone);
  fx.director().replaceScene(engine::TransitionSlideInRight::create(0.8f, incoming));
  // Ten frames are 0.16 s, well inside the 0.8 s slide.
  fx.step(10);
  fx.director().replaceScene(Probe::make(&thirdGone));
  fx.step();
  EXPECT_TRUE(oldGone);
  EXPECT_TRUE(newGone);
  EXPECT_FALSE(thirdGone);
  // Input must come back although the slide never reached its own end.
  EXPECT_TRUE(fx.director().touchDispatcher().isDispatchEnabled());
}

}  // namespace
