// The runner's aimed taps, its mid-run state files and its repeat blocks,
// and the node probe they stand on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/node_probe.h"
#include "engine/platform/host_entries.h"
#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"
#include "engine/testing/runner.h"

namespace engine {
namespace {

using engine::testing::RunnerHooks;
using engine::testing::Script;

// A full-screen layer that records where touches land (design points), with
// tagged targets on it: 5 twice (the second drawn on top), 6 hidden under a
// hidden parent, 7 behind its parent (negative z).
class AimScreen : public Layer {
 public:
  static AimScreen* create() { return createWithInit(new AimScreen()); }
  bool init() override {
    Layer::init();
    setTouchEnabled(true);
    setContentSize(Size(800, 480));
    auto target = [this](Node* parent, int tag, Vec2 at, int z) {
      Node* n = Node::create();
      n->setContentSize(Size(20, 10));
      n->setPosition(at);
      parent->addChild(n, z, tag);
      return n;
    };
    target(this, 5, Vec2(100, 100), 1);
    target(this, 5, Vec2(300, 200), 2);
    Node* hidden = target(this, 9, Vec2(0, 0), 3);
    hidden->setVisible(false);
    target(hidden, 6, Vec2(500, 300), 0);
    target(this, 7, Vec2(600, 50), -1);
    return true;
  }
  bool onTouchBegan(Touch* t) override {
    taps.push_back(t->getLocation());
    return true;
  }
  static inline std::vector<Vec2> taps;
};

class AimApp : public Application {
 public:
  bool onLaunched() override {
    Scene* s = Scene::create();
    s->addChild(AimScreen::create());
    Director::instance().runWithScene(s);
    return true;
  }
};

class RunnerAimTest : public ::testing::Test {
 protected:
  engine::testing::HeadlessFixture fx;
  std::unique_ptr<AimApp> app;
  int stateReads = 0;

  RunnerHooks hooks() {
    RunnerHooks h;
    h.rendererInit = [this](int w, int hgt) {
      host::ensureView(float(w), float(hgt));
      app = std::make_unique<AimApp>();
      app->run();
    };
    h.stateJson = [this] {
      return "{\"reads\":" + std::to_string(++stateReads) +
             ",\"frames\":" + std::to_string(Director::instance().frameCount()) + "}";
    };
    return h;
  }
  void SetUp() override { AimScreen::taps.clear(); }
  std::string read(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(RunnerAimTest, TapTagTouchesTheVisibleNodeOnTopThroughTheView) {
  // Twice the design size: window pixels are not design points, and the
  // touch comes back to the node's own centre.
  engine::testing::RunnerOptions options;
  options.width = 1600;
  options.height = 960;
  auto r = engine::testing::runHeadless(hooks(),
                                        *Script::parse("frames 1\n"
                                                       "tap tag 5\n"
                                                       "tap tag 6   # hidden: nothing\n"
                                                       "tap tag 42  # no such node: nothing\n"
                                                       "tap tag 7\n"
                                                       "frames 1\n"),
                                        options);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(AimScreen::taps, (std::vector<Vec2>{Vec2(310, 205), Vec2(610, 55)}));
}

TEST_F(RunnerAimTest, TapTargetAsksTheGameAndDoesNothingWithoutATarget) {
  RunnerHooks h = hooks();
  std::vector<std::string> asked;
  bool present = false;
  h.aim = [&](const std::string& target, float& x, float& y) {
    asked.push_back(target);
    x = 200;  // window pixels, top-left origin
    y = 80;
    return present;
  };
  auto r = engine::testing::runHeadless(h, *Script::parse("frames 1\ntap monster\nframes 1\n"));
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(AimScreen::taps.empty());
  app.reset();
  present = true;
  r = engine::testing::runHeadless(h, *Script::parse("frames 1\ntap monster\nframes 1\n"));
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(AimScreen::taps, (std::vector<Vec2>{Vec2(200, 400)}));
  EXPECT_EQ(asked, (std::vector<std::string>{"monster", "monster"}));
  app.reset();
  // A game without the hook: the tap is skipped, the run goes on.
  AimScreen::taps.clear();
  r = engine::testing::runHeadless(hooks(), *Script::parse("tap monster\nframes 1\n"));
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(AimScreen::taps.empty());
}

TEST_F(RunnerAimTest, StateCommandWritesTheStateThereAndTheRunGoesOn) {
  const std::string mid = fx.tempDir() + "mid.json";
  const std::string end = fx.tempDir() + "end.json";
  engine::testing::RunnerOptions options;
  options.stateOut = end;
  auto r = engine::testing::runHeadless(hooks(), *Script::parse("frames 2\nstate " + mid + "\nframes 3\n"), options);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.frames, 6u);
  EXPECT_EQ(read(mid), "{\"reads\":1,\"frames\":2}\n");
  EXPECT_EQ(read(end), "{\"reads\":2,\"frames\":5}\n");
  app.reset();
  r = engine::testing::runHeadless(
      hooks(), *Script::parse("frames 1\nstate " + fx.tempDir() + "no/such/dir/s.json\nframes 5\n"));
  EXPECT_EQ(r.exitCode, engine::testing::kExitNotWritten);
  EXPECT_EQ(r.frames, 1u);  // stopped there
}

TEST(RunnerScript, RepeatBlocksExpandAndNest) {
  auto s = Script::parse(
      "repeat 3\n"
      "  frames 1\n"
      "  repeat 2   # nested\n"
      "    tap tag 4\n"
      "  end\n"
      "end\n"
      "dt 0.5\n");
  ASSERT_TRUE(s.has_value());
  using K = engine::testing::ScriptCommand::Kind;
  std::vector<K> kinds;
  for (const auto& c : s->commands) kinds.push_back(c.kind);
  std::vector<K> want;
  for (int i = 0; i < 3; ++i) want.insert(want.end(), {K::Frames, K::TapTag, K::TapTag});
  want.push_back(K::Dt);
  EXPECT_EQ(kinds, want);
  EXPECT_EQ(s->commands[1].line, 4);  // repeated commands keep their own line
  EXPECT_EQ(s->commands[4].line, 4);

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"repeat 2\nframes 1", "line 1: repeat without end"},
      {"frames 1\nend", "line 2: end without repeat"},
      {"repeat 0\nend", "line 1: repeat needs a count 1..1000000"},
      {"repeat 2.5\nend", "line 1: repeat needs a count 1..1000000"},
      {"repeat 2 3\nend", "line 1: repeat needs a count 1..1000000"},
      {"repeat 100000\nrepeat 1000\nframes 1\nend\nend", "line 1: the repeat makes the script too long"},
      {"tap", "line 1: tap needs monster or tag N"},
      {"tap tag", "line 1: tap tag needs a tag number"},
      {"tap tag 1.5", "line 1: tap tag needs a tag number"},
      {"tap monster 2", "line 1: unexpected \"2\""},
      {"state", "line 1: state needs a file"},
  };
  for (const auto& [text, message] : bad) {
    std::string error;
    EXPECT_FALSE(Script::parse(text, &error).has_value()) << text;
    EXPECT_EQ(error, message) << text;
  }
}

TEST(NodeProbe, TaggedNodesInDrawingOrderWithTheirVisibility) {
  engine::testing::HeadlessFixture fx;
  fx.runScene()->addChild(AimScreen::create());
  std::vector<std::pair<int, bool>> seen;
  for (const TaggedNode& n : taggedNodes(fx.scene())) seen.emplace_back(n.tag, n.visible);
  // 7 is drawn before its parent; 6 sits under the hidden 9.
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{7, true}, {5, true}, {5, true}, {9, false}, {6, false}}));
  EXPECT_EQ(visibleTaggedCentre(fx.scene(), 5), designToWindow(Vec2(310, 205)));
  EXPECT_FALSE(visibleTaggedCentre(fx.scene(), 6).has_value());
  EXPECT_FALSE(visibleTaggedCentre(nullptr, 5).has_value());
}

}  // namespace
}  // namespace engine
