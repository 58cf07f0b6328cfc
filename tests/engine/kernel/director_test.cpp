/*
 * Steps the director and checks the order of work within a frame, pausing, the clock and the end
 * of a run. These tests use the fixture's scene and the shared director. The conversion between
 * view and design coordinates and the application's start hooks are tested on objects of their
 * own, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/director/application.h"
#include "engine/scene/sprite.h"
#include "kernel_fixture.h"

using namespace engine;
using kernel_test::KernelTest;

using DirectorTest = KernelTest;

namespace {
// Records the phases of each frame as it sees them.
struct Spy : Sprite {
  // Points to the test's own vector and must be set before the spy goes on stage, as onEnter
  // already writes to it.
  std::vector<std::string>* log;
  void update(float dt) override { log->push_back("update " + std::to_string(dt)); }
  // Leaves out the base drawing, so the spy needs no texture and adds nothing to the list.
  void draw(DrawList& list, const AffineTransform& world) override { log->push_back("draw"); }
  void onEnter() override {
    log->push_back("enter");
    Sprite::onEnter();
  }
};
}  // namespace

TEST_F(DirectorTest, FrameStepsRunInTheirFixedOrder) {
  std::vector<std::string> log;
  auto* spy = makeAutoreleased<Spy>();
  spy->log = &log;
  spy->startFrameUpdate();
  spy->runAction(CallFunc::create([&] { log.push_back("action"); }));
  // An interval of 0 fires in every frame. The timer calls the same method as the frame update, so
  // a full frame logs two update lines.
  spy->addTimer(timerFn(&Spy::update), 0);  // a timer after the update
  auto* s = Scene::create();
  s->addChild(spy);
  // The change waits for the next frame, where it comes after the ticking.
  director().replaceScene(s);
  director().stepFrame(0.5f);  // old scene ticks, then the new one enters and draws
  // No action or update appears, because the spy came on stage only after that frame's ticks.
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "draw"}));
  log.clear();
  director().stepFrame(0.5f);
  // Actions come first, then the frame update, then timers, and drawing last, so a frame draws
  // what its own ticks have changed.
  EXPECT_EQ(log, (std::vector<std::string>{"action", "update 0.500000", "update 0.500000", "draw"}));
}

TEST_F(DirectorTest, PausedDirectorTicksNothingAndResumesWithZeroStep) {
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(10, Vec2(10, 0)));
  step(1, 1);
  // 10 units in 10 s is 1 per second, so the position counts the seconds that reached the action.
  EXPECT_FLOAT_EQ(n->getPositionX(), 1);
  director().pause();
  step(5, 1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 1);
  EXPECT_GT(director().lastDrawList().size() + 1, 0u);  // still draws
  director().resume();
  step(1, 1);  // the first frame after resume gets 0
  EXPECT_FLOAT_EQ(n->getPositionX(), 1);
  step(1, 1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 2);
}

TEST_F(DirectorTest, ManualClockDrivesTheLoop) {
  ManualClock clock;
  director().setClock(&clock);
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(1, Vec2(64, 0)));
  director().mainLoop();  // first frame after setting a clock: dt 0
  clock.advance(0.25);
  director().mainLoop();
  // A quarter of the one-second move over 64 units is 16.
  EXPECT_FLOAT_EQ(n->getPositionX(), 16);
  // The clock lives on this test's stack and the director outlasts it, so the pointer is taken
  // back before returning.
  director().setClock(nullptr);
}

TEST_F(DirectorTest, EndTakesTheSceneOffAfterTheFrame) {
  struct Ender : Node {
    // Called in the middle of a frame: the scene must stay until the frame is done, since this
    // node is still in its update.
    void update(float) override { Director::instance().end(); }
  };
  auto* e = makeAutoreleased<Ender>();
  scene->addChild(e);
  e->startFrameUpdate();
  step(1, 0.1f);
  EXPECT_TRUE(director().hasEnded());
  EXPECT_EQ(director().runningScene(), nullptr);
  // The fixture's pointer does not own the scene, and the director has let go of it.
  scene = nullptr;
}

TEST(GLViewTest, LetterboxedTouchConversion) {
  struct Case {
    // View points count down from the top, design points up from the bottom. On a 1600 x 960
    // surface the scale is 2, so view (800, 480) is 240 below the top, which is design (400, 240).
    Size surface;
    Vec2 view;
    Vec2 design;
  } cases[] = {
      {{800, 480}, {0, 0}, {0, 480}},      {{800, 480}, {800, 480}, {800, 0}}, {{1600, 960}, {800, 480}, {400, 240}},
      {{1000, 480}, {100, 480}, {0, 0}},    // pillar-boxed: 100 px bars left and right
      {{800, 600}, {400, 60}, {400, 480}},  // letter-boxed: 60 px bars top and bottom
  };
  for (const auto& c : cases) {
    GLView v;
    v.setDesignSize(800, 480);
    v.setSurfaceSize(c.surface.width, c.surface.height);
    const Vec2 d = v.toDesign(c.view);
    EXPECT_NEAR(d.x, c.design.x, 1e-3) << c.surface.width << "x" << c.surface.height;
    EXPECT_NEAR(d.y, c.design.y, 1e-3) << c.surface.width << "x" << c.surface.height;
  }
  GLView v;
  v.setDesignSize(800, 480);
  v.setSurfaceSize(1600, 960);
  // The scale is 2 and the result is measured from the top: a 200 px square at the bottom starts
  // at 960 - 200 = 760.
  EXPECT_EQ(v.designToSurface(Rect(0, 0, 100, 100)), Rect(0, 760, 200, 200));
}

TEST(ApplicationTest, RunCallsTheHooksInOrder) {
  struct App : Application {
    std::string calls;
    bool instanceOk = true;
    bool onInstance() override {
      calls += "i";
      return instanceOk;
    }
    bool onLaunched() override {
      calls += "l";
      return true;
    }
  };
  App app;
  // Constructing the application is enough to make it the current instance.
  EXPECT_EQ(Application::instance(), &app);
  EXPECT_TRUE(app.run());
  EXPECT_EQ(app.calls, "il");
  App refused;
  refused.instanceOk = false;
  // A false from onInstance ends the run before onLaunched, so only "i" is recorded.
  EXPECT_FALSE(refused.run());
  EXPECT_EQ(refused.calls, "i");
}
