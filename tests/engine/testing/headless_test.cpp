// The headless fixture and the scripted runner.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/formats/image.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/host_entries.h"
#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"
#include "engine/testing/runner.h"
#include "tests/support/frame_times_file.h"

namespace engine {
namespace {

using engine::testing::HeadlessFixture;
using engine::testing::RunnerHooks;
using engine::testing::Script;

// --- fixture ---

TEST(HeadlessFixtureTest, DesignAndWindowPointsRoundTripThroughTheLetterbox) {
  // Window points have y growing downwards and design points upwards, so design (0, 0) lands at
  // the bottom of the window. At 1000 × 480 the scale is 1 and the spare 200 px split into bars of
  // 100, which moves x = 0 to 100. At 800 × 600 the bars are 60 px high, so the design's top edge
  // sits at window y = 60.
  struct Case {
    int w, h;
    Vec2 design, window;
  };
  const std::vector<Case> cases = {
      {800, 480, {0, 0}, {0, 480}},        {800, 480, {800, 480}, {800, 0}},
      {1600, 960, {400, 240}, {800, 480}}, {1000, 480, {0, 0}, {100, 480}},  // bars left and right
      {800, 600, {800, 480}, {800, 60}},                                     // bars top and bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    HeadlessFixture fx(HeadlessFixture::Options{c.w, c.h});
    EXPECT_EQ(fx.toWindow(c.design), c.window);
    EXPECT_EQ(fx.toDesign(c.window), c.design);
  }
}

// Records what the layer is handed: how many updates came, the sum of their dt, and where the last
// touch began.
class Counter : public Layer {
 public:
  static Counter* create() { return createWithInit(new Counter()); }
  void update(float dt) override {
    ++frames;
    time += dt;
  }
  bool onTouchBegan(Touch* t) override {
    at = t->getLocation();
    return true;
  }
  int frames = 0;
  float time = 0;
  Vec2 at;
};

TEST(HeadlessFixtureTest, StepsFramesAndDeliversTouchesInDesignPoints) {
  // 1000 × 600 is the 800 × 480 design at scale 1.25 with no bars, so a touch given in design
  // points comes back unchanged only if it is scaled on the way out and back again on the way in.
  HeadlessFixture fx(HeadlessFixture::Options{1000, 600});
  Scene* scene = fx.runScene();
  Counter* c = Counter::create();
  c->startFrameUpdate();
  c->setTouchEnabled(true);
  scene->addChild(c);
  // The layer is already in the scene and asked for updates, so these 4 frames and the 32 below
  // all reach it: 36 in total.
  fx.step(4);
  fx.advance(0.5);  // 32 frames of 1/64 s
  EXPECT_EQ(c->frames, 36);
  EXPECT_FLOAT_EQ(c->time, 36.0f / 64.0f);
  fx.touchDown(3, Vec2(123, 45));
  EXPECT_EQ(c->at, Vec2(123, 45));
  // One more than the 36 updates the layer had counted: a frame also runs outside the step and
  // advance calls.
  EXPECT_EQ(fx.backend().frames(), 37);
}

// --- runner ---

// A tiny game: one screen whose back key asks the activity to end.
class TinyScreen : public Layer {
 public:
  static TinyScreen* create() { return createWithInit(new TinyScreen()); }
  bool init() override {
    Layer::init();
    setKeysEnabled(true);
    setTouchEnabled(true);
    return true;
  }
  bool onBackKey() override {
    // The call is made only if the bridge knows the method. The runner records it in hostCalls and
    // treats it as the app ending itself, which sets endedByApp.
    if (auto m = HostBridge::current()->findStatic(host::kActivityClass, "destroyApp", host::kVoid)) (*m)({});
    return true;
  }
  bool onTouchBegan(Touch* t) override {
    taps.push_back(t->getLocation());
    return true;
  }
  // Static, because the tests have no pointer to the screen that onLaunched creates. It therefore
  // outlives a single test, and SetUp has to clear it.
  static inline std::vector<Vec2> taps;
};

class TinyApp : public Application {
 public:
  bool onLaunched() override {
    Scene* s = Scene::create();
    s->addChild(TinyScreen::create());
    Director::instance().runWithScene(s);
    return true;
  }
  void onBackground() override { events.push_back("background"); }
  void onForeground() override { events.push_back("foreground"); }
  // In order of arrival with repeats kept, so a test can tell two background calls from one.
  std::vector<std::string> events;
};

// Holds what the hooks touch during a run. The app lives here and not in the runner, so its events
// can still be read after runHeadless has returned.
class RunnerTest : public ::testing::Test {
 protected:
  HeadlessFixture fx;  // short folders, log capture
  // Filled by the rendererInit hook. It is declared after fx and so destroyed before it. Tests
  // with several runs reset it after each one.
  std::unique_ptr<TinyApp> app;
  // inits counts every rendererInit call, reloads only those that found a view already there, and
  // loads the onLoad calls.
  int inits = 0, reloads = 0, loads = 0;
  HostBridge* bridgeAtLoad = nullptr;

  // Returns a fresh set of hooks on each call. The lambdas capture this, so the hooks must not be
  // used after the fixture is gone.
  RunnerHooks hooks() {
    RunnerHooks h;
    h.onLoad = [this](HostBridge* b) {
      ++loads;
      bridgeAtLoad = b;
      return host::kLoadVersion;
    };
    h.rendererInit = [this](int w, int hgt) {
      ++inits;
      Director& d = Director::instance();
      // An existing view tells a re-created context from the first start. The early return
      // matters: falling through would build a second app and launch it over the running one.
      if (d.hasView()) {
        ++reloads;  // context re-created: reload only
        d.reloadAllTextures();
        d.restoreDefaultRenderState();
        return;
      }
      // The view must exist before the app runs its first scene, and it is also what sends the
      // next rendererInit call into the reload branch above.
      host::ensureView(float(w), float(hgt));
      app = std::make_unique<TinyApp>();
      app->run();
    };
    return h;
  }
  // Taps from an earlier test would otherwise show up in this one's list.
  void SetUp() override { TinyScreen::taps.clear(); }
};

TEST_F(RunnerTest, ScriptedAppEndsOnTheBackKeyAndExitsZero) {
  // The script steps through the whole life of an app. Its own renderer-init stands for a context
  // lost while in the background, and the last command would add 100 frames if the run did not
  // stop at expect-end.
  auto script = Script::parse(
      "# boot, tap, go to the background and back, then the back key\n"
      "dt 0.015625\n"
      "frames 3\n"
      "touch down 0 400 240\n"
      "touch up 0 400 240\n"
      "background\n"
      "background   # twice in a row is passed on twice\n"
      "foreground\n"
      "renderer-init 800 480\n"
      "wait 0.5\n"
      "key back\n"
      "expect-end\n"
      "frames 100   # never reached\n");
  ASSERT_TRUE(script.has_value());
  auto r = engine::testing::runHeadless(hooks(), *script);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(r.endedByApp);
  // 3 from the frames command, 0.5 / 0.015625 = 32 from the wait, and 1 in which the back key ends
  // the run. The touches and the background and foreground commands add none.
  EXPECT_EQ(r.frames, 3u + 32u + 1u);
  EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"destroyApp"}));
  EXPECT_EQ(loads, 1);
  EXPECT_NE(bridgeAtLoad, nullptr);
  // One call at the start and one from the script. Only the second finds a view, hence a single
  // reload.
  EXPECT_EQ(inits, 2);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(app->events, (std::vector<std::string>{"background", "background", "foreground"}));
  // Scripts give touches in window pixels. At 800 × 480 the scale is 1 and y = 240 is the middle,
  // so turning y over gives 480 − 240 = 240 and both systems agree.
  EXPECT_EQ(TinyScreen::taps, (std::vector<Vec2>{Vec2(400, 240)}));
}

// Runs short scripts against the same hooks and checks both the exit code and who ended the run: a
// script that merely runs out also exits 0, but with endedByApp false.
TEST_F(RunnerTest, ExitCodes) {
  struct Case {
    const char* script;
    int code;
    bool endedByApp;
  };
  const std::vector<Case> cases = {
      {"frames 5", 0, false},  // the runner ends it cleanly
      {"frames 5\nexpect-end 10", 3, false},
      {"key back\nframes 1\nkey back\nframes 5", 0, true},  // the first key comes before the stage
      {"frames 50", 4, false},                              // over --max-frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    engine::testing::RunnerOptions options;
    // High enough that the second case, 5 + 10 = 15 frames, fails for its missing end and not for
    // the limit, and low enough that 50 frames go over it.
    options.maxFrames = 20;
    auto r = engine::testing::runHeadless(hooks(), *Script::parse(c.script), options);
    EXPECT_EQ(r.exitCode, c.code) << r.error;
    EXPECT_EQ(r.endedByApp, c.endedByApp);
    // Drops the old app before the next run. Without this, make_unique would build the new app
    // while the old one was still alive, since the assignment destroys the old one last.
    app.reset();
  }
  // Two ways to fail the launch: no hooks at all, and a rendererInit that returns without having
  // made a view or an app.
  RunnerHooks none;
  EXPECT_EQ(engine::testing::runHeadless(none, Script{}).exitCode, engine::testing::kExitLaunchFailed);
  RunnerHooks noApp;
  noApp.rendererInit = [](int, int) {};
  EXPECT_EQ(engine::testing::runHeadless(noApp, Script{}).exitCode, engine::testing::kExitLaunchFailed);
}

// Compares whole messages, so the line number, counted from 1, and the quoting of the offending
// word are both part of what is checked.
TEST_F(RunnerTest, BadScriptsNameTheLine) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"frames 1\njump 3", "line 2: unknown command \"jump\""},
      {"touch press 0 1 1", "line 1: touch needs down, move, up or cancel"},
      {"touch down 0 1", "line 1: touch needs an id and x y in window pixels"},
      {"frames -1", "line 1: frames needs a count"},
      {"dt 0", "line 1: dt needs a positive number of seconds"},
      {"key home", "line 1: key needs back or menu"},
      {"frames 2 3", "line 1: unexpected \"3\""},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(Script::parse(text, &error).has_value()) << text;
    EXPECT_EQ(error, message);
  }
  // Blank lines and lines holding only a comment are skipped, and expect-end may carry a frame
  // count or stand alone as in the scripts above.
  EXPECT_TRUE(Script::parse("\n  # only a comment\nexpect-end 3\nrenderer-init 640 400\n").has_value());
}

TEST_F(RunnerTest, CommandLine) {
  const std::string path = fx.tempDir() + "run.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the runner opens it.
  std::ofstream(path) << "frames 2\nkey back\nexpect-end\n";
  const std::string logPath = fx.tempDir() + "run.log";
  std::vector<std::string> args = {"runner",   "--script", path,    "--dt",       "0.02",           "--size",
                                   "1000x600", "--log",    logPath, "--data-dir", fx.writablePath()};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change or grow until runnerMain
  // has returned.
  for (auto& a : args) argv.push_back(a.data());
  // The script holds a bare expect-end, so 0 also shows that the back key ended the run within the
  // frames given.
  EXPECT_EQ(engine::testing::runnerMain(int(argv.size()), argv.data(), hooks()), 0);
  EXPECT_TRUE(std::filesystem::exists(logPath));
  app.reset();

  std::vector<std::string> bad = {"runner", "--script", fx.tempDir() + "missing.txt"};
  std::vector<char*> badv;
  for (auto& a : bad) badv.push_back(a.data());
  EXPECT_EQ(engine::testing::runnerMain(int(badv.size()), badv.data(), hooks()), engine::testing::kExitBadScript);
}

TEST_F(RunnerTest, ScriptNumbersOutOfRangeAreBadScripts) {
  // Several values sit just past a limit: 1000000001 frames is one over the largest count, and
  // 2147483648 one over the largest int. The others do not fit the type, are not whole numbers, or
  // leave an argument out.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"frames 1e300", "frames needs a count"},
      {"frames 1000000001", "frames needs a count"},
      {"expect-end 1e19", "expect-end takes a frame count"},
      {"wait 1e300", "wait needs seconds"},
      {"touch down 1e20 1 1", "touch needs an id"},
      {"touch down -1 1 1", "touch needs an id"},
      {"touch down 2147483648 1 1", "touch needs an id"},
      {"touch move 0 1e300 1", "touch needs an id"},
      {"touch up 0 1 nan", "touch needs an id"},
      {"renderer-init 1e10 480", "renderer-init needs a width and a height"},
      {"renderer-init 800.5 480", "renderer-init needs a width and a height"},
      {"screenshot", "screenshot needs a file"},
      {"expect-scene", "expect-scene needs a class name"},
      {"expect-scene A B", "unexpected \"B\""},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(Script::parse(text, &error).has_value()) << text;
    // Searches for the message anywhere in the error, because the entries leave out the line
    // prefix.
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
  // The limits themselves are accepted: the largest int as a touch id, coordinates a million
  // either way, and 1000000000 frames.
  EXPECT_TRUE(Script::parse("touch down 2147483647 -1000000 1000000\nframes 1000000000\n").has_value());
  // A long wait stops at the frame limit like any other runaway script.
  engine::testing::RunnerOptions options;
  options.maxFrames = 10;
  // As doubles, 1000000000 / 1e-300 is 1e309, past the largest double, so the number of frames to
  // wait for is infinite. The limit of 10 still has to end the run.
  options.dt = 1e-300;
  EXPECT_EQ(engine::testing::runHeadless(hooks(), *Script::parse("wait 1000000000"), options).exitCode,
            engine::testing::kExitTooManyFrames);
}

TEST_F(RunnerTest, ScreenshotAndExpectSceneCheckWhereTheRunIs) {
  const std::string shot = fx.tempDir() + "shot.png";
  struct Case {
    std::string script;
    bool nameScreens;
    int code;
    // Only the start of the expected error, so the text after "cannot write" may vary.
    const char* error;
  };
  const std::vector<Case> cases = {
      {"frames 2\nexpect-scene TinyScreen\nscreenshot " + shot, true, 0, ""},
      {"frames 2\nexpect-scene LogoScene", true, engine::testing::kExitWrongScene,
       "line 2: the running screen is TinyScreen, not LogoScene"},
      {"frames 1\nexpect-scene TinyScreen", false, engine::testing::kExitWrongScene,
       "line 2: the game does not name its screens"},
      {"screenshot " + shot, true, engine::testing::kExitNotWritten, "line 1: no frame drawn yet"},
      {"frames 1\nscreenshot " + fx.tempDir() + "no/such/shot.png", true, engine::testing::kExitNotWritten,
       "line 2: cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Starts each case without the picture an earlier one may have left under the same name.
    std::filesystem::remove(shot);
    RunnerHooks h = hooks();
    // Without this hook expect-scene has no name to compare with, which gives an error of its own
    // even though the right screen is running.
    if (c.nameScreens) h.runningScreen = [] { return std::string("TinyScreen"); };
    auto r = engine::testing::runHeadless(h, *Script::parse(c.script));
    EXPECT_EQ(r.exitCode, c.code);
    // rfind with position 0 is a starts-with check. For the empty text it holds whatever the error
    // is, so the first case rests on its exit code.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    app.reset();
  }
  // The first case's picture is the real frame, at the surface size.
  auto r = engine::testing::runHeadless(hooks(), *Script::parse("frames 1\nscreenshot " + shot));
  ASSERT_EQ(r.exitCode, 0) << r.error;
  // The surface belongs to the caller and is freed below. Loading it back also proves that the
  // file is a readable picture and not just present.
  SDL_Surface* s = IMG_Load(shot.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 480);
  SDL_FreeSurface(s);
}

TEST_F(RunnerTest, StateFileAndShutdownComeBeforeTheDirectorGoes) {
  const std::string state = fx.tempDir() + "state.json";
  RunnerHooks h = hooks();
  // A copy of the plain hook, taken before h.rendererInit is replaced, so that the wrapper can
  // call it without calling itself.
  auto init = h.rendererInit;
  bool silent = false;
  h.rendererInit = [&](int w, int hgt) {
    init(w, hgt);
    // Checked during the run, after the start-up work. The pointer form of dynamic_cast gives null
    // for another kind of engine and does not throw.
    silent = dynamic_cast<SilentAudioEngine*>(&AudioEngine::instance()) != nullptr;
  };
  int shutdowns = 0;
  uint64_t framesAtShutdown = 0;
  h.shutdown = [&] {
    ++shutdowns;
    framesAtShutdown = Director::instance().frameCount();  // a fresh director would say 0
  };
  // −1 means the hook was never called, 0 that no scene was running, and 1 that the scene was
  // still there.
  int screenAtState = -1;
  h.stateJson = [&] {
    screenAtState = Director::instance().runningScene() ? 1 : 0;
    return std::string("{\"gold\":7}");
  };
  engine::testing::RunnerOptions options;
  options.stateOut = state;
  auto r = engine::testing::runHeadless(h, *Script::parse("frames 3"), options);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(silent);  // no call list growing for a whole run
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(framesAtShutdown, 4u);  // three, and the one that ends the run
  EXPECT_EQ(screenAtState, 1);      // the state is read before the runner ends the run
  std::ifstream in(state);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The runner writes the hook's text as it is and adds the line end.
  EXPECT_EQ(text, "{\"gold\":7}\n");
  app.reset();

  // The folders do not exist, so the file cannot be opened and an otherwise good run ends with an
  // error code.
  options.stateOut = fx.tempDir() + "no/such/state.json";
  EXPECT_EQ(engine::testing::runHeadless(h, *Script::parse("frames 1"), options).exitCode,
            engine::testing::kExitNotWritten);
  app.reset();
  options.stateOut = state;
  EXPECT_EQ(engine::testing::runHeadless(hooks(), *Script::parse("frames 1"), options).exitCode,
            engine::testing::kExitNotWritten);  // no state to write
}

TEST_F(RunnerTest, FrameTimesHoldOneLinePerFrame) {
  RunnerHooks h = hooks();
  h.runningScreen = [] { return std::string("TinyScreen"); };
  engine::testing::RunnerOptions options;
  options.frameTimes = fx.tempDir() + "frames.tsv";
  auto r = engine::testing::runHeadless(h, *Script::parse("frames 3\nwait 0.05"), options);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(qvtest::frameRowsAre(qvtest::readFrameTimes(options.frameTimes), 6, "TinyScreen"));
  app.reset();

  options.frameTimes = fx.tempDir() + "no/such/frames.tsv";
  EXPECT_EQ(engine::testing::runHeadless(h, *Script::parse("frames 1"), options).exitCode,
            engine::testing::kExitNotWritten);
}

TEST_F(RunnerTest, TexturesAskedForBeforeAFrameAreBackByIt) {
  // Pictures that take the loader a while (noise does not compress): on any
  // machine the script sees them loaded after its first frame.
  constexpr int kCount = 4;
  std::filesystem::create_directories(fx.resourceRoot() + "v3");
  uint32_t noise = 12345;
  for (int i = 0; i < kCount; ++i) {
    formats::Image img(1024, 1024);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        noise = noise * 1664525u + 1013904223u;
        img.setPixel(x, y,
                     Rgba(static_cast<uint8_t>(noise >> 24), static_cast<uint8_t>(noise >> 16),
                          static_cast<uint8_t>(noise >> 8), 255));
      }
    ASSERT_TRUE(formats::writePng(fx.resourceRoot() + "v3/noise" + std::to_string(i) + ".png", img));
  }
  int loaded = 0;
  RunnerHooks h = hooks();
  auto init = h.rendererInit;
  h.rendererInit = [&](int w, int hgt) {
    init(w, hgt);
    for (int i = 0; i < kCount; ++i)
      TextureCache::instance().loadAsync("v3/noise" + std::to_string(i) + ".png", [&](Texture* t) {
        if (t) ++loaded;
      });
  };
  h.runningScreen = [&] { return std::string(loaded == kCount ? "Loaded" : "Loading"); };
  auto r = engine::testing::runHeadless(h, *Script::parse("frames 1\nexpect-scene Loaded"));
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(loaded, kCount);
}

TEST_F(RunnerTest, CommandLineIsStrict) {
  auto run = [&](std::vector<std::string> args, const engine::testing::RunnerDefaults& defaults = {}) {
    args.insert(args.begin(), "runner");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const int code = engine::testing::runnerMain(int(argv.size()), argv.data(), hooks(), defaults);
    app.reset();
    return code;
  };
  const int bad = engine::testing::kExitBadScript;
  const std::vector<std::vector<std::string>> refused = {
      {"--dt", "1.5abc"},     {"--dt", "0"},           {"--dt", "nan"},         {"--dt="},
      {"--max-frames", "-1"}, {"--max-frames", "0"},   {"--max-frames", "12x"}, {"--max-frames", "1e3"},
      {"--size", "800x"},     {"--size", "800x480x2"}, {"--size", "-800x480"},  {"--res-dir"},
      {"--state-out"},        {"--frames", "3"},       {"--frame-times"},
  };
  for (const auto& args : refused) EXPECT_EQ(run(args), bad) << args[0] << (args.size() > 1 ? " " + args[1] : "");
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(run({"--dt=0.02", "--max-frames=100", "--size=640x400", "--data-dir", fx.writablePath()}), 0);

  // The game's resource tree: given, it must be one; not given, the default.
  engine::testing::RunnerDefaults game;
  game.isResourceTree = [](const std::string& dir) { return dir.size() > 4 && dir.substr(dir.size() - 4) == "/res"; };
  EXPECT_EQ(run({"--resources", fx.tempDir()}, game), bad);
  EXPECT_EQ(run({}, game), bad);  // none beside the program
  game.resourceRoot = fx.tempDir() + "res";
  EXPECT_EQ(run({}, game), 0);
  EXPECT_EQ(run({"--resources", fx.tempDir() + "res"}, game), 0);
}

}  // namespace
}  // namespace engine
