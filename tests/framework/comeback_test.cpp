/*
 * Drives the reload overlay with a scripted progress source and checks its bar, its end and its
 * effect on the scene below. Calling active starts the source; if there is work, the overlay is
 * added to the running scene as a tagged child and the scene pauses. Frames then consume the
 * scripted progress, and at 1.0 the overlay leaves, its texture is removed and the scene resumes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvComebackScene.h"

using quvora::qvComebackScene;

namespace {

// Plays back steps one per call and reports 1.0 once they run out, so {0, 0.5} completes on the
// third call. With an empty list start returns false, which stands for nothing to reload. Each
// start rewinds the script.
class ScriptedReload : public quvora::ComebackReloadSource {
 public:
  bool start() override {
    ++starts;
    next = 0;
    return !steps.empty();
  }
  float progress() override { return next < steps.size() ? steps[next++] : 1.0f; }
  void removeTexture(const std::string& f) override { removed.push_back(f); }
  std::vector<float> steps;
  std::size_t next = 0;
  int starts = 0;
  std::vector<std::string> removed;
};

class Ticker : public engine::Node {
 public:
  void update(float) override { ++ticks; }
  int ticks = 0;
};

class ComebackTest : public ::testing::Test {
 protected:
  ComebackTest() {
    // Written before any overlay is made, since the bar is drawn from this picture. Its width of
    // 200 is the base for the scale and crop widths checked below.
    engine::formats::writePng(fx.resourceRoot() + "comeback-process.png",
                              engine::formats::Image(200, 20, engine::Rgba(0, 255, 0, 255)));
    qvComebackScene::setReloadSource(&reload);
    fx.runScene();
    ticker = engine::makeAutoreleased<Ticker>();
    fx.scene()->addChild(ticker);
    ticker->startFrameUpdate();
    fx.step();
    // Leaves the warm-up frame out, so ticks counts just the frames stepped by the test body.
    ticker->ticks = 0;
  }
  // The registered source is a member of this fixture, so the pointer is cleared here, before the
  // members are destroyed.
  ~ComebackTest() override { qvComebackScene::setReloadSource(nullptr); }
  qvComebackScene* overlay() const {
    // The cast gives null for a child of another type too, so a foreign node with this tag does
    // not count as an overlay.
    return dynamic_cast<qvComebackScene*>(fx.scene()->childWithTag(qvComebackScene::kTag));
  }
  engine::testing::HeadlessFixture fx;
  ScriptedReload reload;
  Ticker* ticker = nullptr;
};

TEST_F(ComebackTest, NothingToReloadShowsNothing) {
  qvComebackScene::active();
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(fx.director().pendingScene(), nullptr) << "nothing pushed";
  fx.step(3);
  EXPECT_EQ(ticker->ticks, 3) << "nothing paused";
}

TEST_F(ComebackTest, BarFollowsTheProgressThenTheOverlayGoes) {
  reload.steps = {0, 0.5f};
  engine::Scene* screen = fx.scene();
  qvComebackScene::active();
  EXPECT_EQ(fx.director().pendingScene(), screen) << "the running scene is pushed";
  qvComebackScene* o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->getZOrder(), qvComebackScene::kZOrder);
  engine::Sprite* bar = o->getBar();
  EXPECT_EQ(bar->getTextureRect().size.width, 0);
  // The bar spans two thirds of the 800 wide view: 533.3 / 200 gives a scale of about 2.67.
  // Starting at x = 800 / 6 = 133.3, it leaves the same margin on both sides.
  EXPECT_FLOAT_EQ(bar->getScale(), 800.0f * 2 / 3 / 200);
  EXPECT_EQ(bar->getPosition(), engine::Vec2(800.0f / 6, 240));
  fx.step();
  EXPECT_EQ(bar->getTextureRect().size.width, 0);
  fx.step();
  // Progress crops the picture instead of changing its scale: 0.5 of 200 shows 100 pixels.
  EXPECT_EQ(bar->getTextureRect().size.width, 100);
  EXPECT_EQ(ticker->ticks, 0) << "the screen underneath is paused";
  fx.step();
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(reload.removed, std::vector<std::string>{"comeback-process.png"});
  fx.step(2);
  EXPECT_EQ(ticker->ticks, 2) << "resumed";
  EXPECT_EQ(fx.scene(), screen);
  EXPECT_TRUE(screen->isRunning()) << "pushed onto itself, it never left the stage";

  // The push left the scene once more on the stack: a pop comes back to it.
  fx.director().popScene();
  fx.step();
  EXPECT_FALSE(fx.director().isEnding());
  EXPECT_EQ(fx.scene(), screen);
  EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(ComebackTest, PushDoesNotOverrideAScreenChangeAskedForThisFrame) {
  reload.steps = {0.5f};
  engine::RefPtr<engine::Scene> next(engine::Scene::create());
  // Asked for before active, this change is already pending when the overlay appears. The overlay
  // still goes onto the old scene, which stays current until the next step.
  fx.director().replaceScene(next.get());
  qvComebackScene::active();
  EXPECT_NE(overlay(), nullptr);
  EXPECT_EQ(fx.director().pendingScene(), next.get());
  fx.step();
  EXPECT_EQ(fx.scene(), next.get());
}

TEST_F(ComebackTest, SecondActiveReplacesTheOverlay) {
  reload.steps = {0, 0.2f, 0.4f};
  qvComebackScene::active();
  // This reference keeps the first overlay alive after it is replaced, so its parent can still be
  // read.
  engine::RefPtr<qvComebackScene> first(overlay());
  fx.step();
  qvComebackScene::active();
  ASSERT_NE(overlay(), nullptr);
  EXPECT_NE(overlay(), first.get());
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(reload.removed.size(), 1u);
  std::size_t count = 0;
  for (const auto& c : fx.scene()->getChildren()) count += c->getTag() == qvComebackScene::kTag;
  EXPECT_EQ(count, 1u);
}

TEST_F(ComebackTest, ForeignTagIsReportedAndNoOverlayIsAdded) {
  reload.steps = {0.5f};
  auto* squatter = engine::Node::create();
  fx.scene()->addChild(squatter, 0, qvComebackScene::kTag);
  qvComebackScene::active();
  EXPECT_TRUE(fx.log().contains("Layer tag 100000 must not be used in app!"));
  EXPECT_EQ(fx.scene()->childWithTag(qvComebackScene::kTag), squatter);
  // The two children are the ticker and the squatter, so no overlay was added beside them.
  EXPECT_EQ(fx.scene()->getChildrenCount(), 2u);
  fx.step();
  EXPECT_EQ(ticker->ticks, 1);
}

}  // namespace
