// What the host owes its user at the end of a run: every screenshot and state
// file asked for, or a non-zero exit that says why; a message instead of an
// invisible window; sound on the mixer; and no worker left to deliver into a
// director that is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_hooks.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "host/demo.h"
#include "host/desktop_host.h"
#include "host/host_options.h"
#include "online/HttpClient.h"
#include "tests/online/loopback_service.h"
#include "tests/support/frame_times_file.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class HostOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/qv_hostoutXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    temp = dir;
    options.headless = true;
    options.frames = 3;
  }
  void TearDown() override { fs::remove_all(temp); }
  std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string temp;
  HostOptions options;
};

TEST_F(HostOutputs, AScreenshotNotWrittenEndsTheRunNonZero) {
  struct Case {
    const char* name;
    std::string path;
    long frame;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"written", "/ok.png", 2, nullptr},
      {"last frame", "/last.png", 0, nullptr},
      {"bad path", "/no/such/folder/x.png", 2, "the screenshot"},
      {"frame never reached", "/late.png", 9, "frame 9 was never reached (the run ended after 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture logs;
    HostOptions o = options;
    o.screenshots = {{temp + c.path, c.frame}};
    const int code = runHost(o, demoHooks());
    if (!c.message) {
      EXPECT_EQ(code, kHostExitClean);
      EXPECT_TRUE(fs::exists(temp + c.path));
    } else {
      EXPECT_EQ(code, kHostExitNotWritten);
      EXPECT_TRUE(logs.contains(c.message));
      EXPECT_TRUE(logs.contains("was not written"));
    }
  }
}

TEST_F(HostOutputs, StateFileHoldsWhatTheGameGives) {
  GameHooks h = demoHooks();
  h.stateJson = [] { return std::string("{\"screen\":\"Demo\"}"); };
  HostOptions o = options;
  o.stateOut = temp + "/state.json";
  EXPECT_EQ(runHost(o, h), kHostExitClean);
  EXPECT_EQ(read(o.stateOut), "{\"screen\":\"Demo\"}\n");

  engine::LogCapture logs;
  o.stateOut = temp + "/missing/state.json";
  EXPECT_EQ(runHost(o, h), kHostExitNotWritten);
  EXPECT_TRUE(logs.contains("cannot write the state"));
  o.stateOut = temp + "/state2.json";
  EXPECT_EQ(runHost(o, demoHooks()), kHostExitNotWritten);  // the demo gives no state
  EXPECT_TRUE(logs.contains("gives no state"));
}

TEST_F(HostOutputs, FrameTimesHoldOneLinePerFrame) {
  GameHooks h = demoHooks();
  h.runningScreen = [] { return std::string("Demo"); };
  HostOptions o = options;
  o.frameTimes = temp + "/frames.tsv";
  EXPECT_EQ(runHost(o, h), kHostExitClean);
  EXPECT_TRUE(qvtest::frameRowsAre(qvtest::readFrameTimes(o.frameTimes), 3, "Demo"));

  engine::LogCapture logs;
  o.frameTimes = temp + "/missing/frames.tsv";
  EXPECT_EQ(runHost(o, h), kHostExitNotWritten);
  EXPECT_TRUE(logs.contains("frame times: cannot write"));
}

TEST_F(HostOutputs, AWindowWithoutADisplaySaysSoAndSuggestsHeadless) {
  // The tests run on SDL's dummy video driver: nothing would ever be seen.
  engine::LogCapture logs;
  HostOptions o = options;
  o.headless = false;
  EXPECT_EQ(runHost(o, demoHooks()), kHostExitStartFailed);
  EXPECT_TRUE(logs.contains("no display to open the window on"));
  EXPECT_TRUE(logs.contains("--headless"));
}

TEST_F(HostOutputs, HeadlessSoundIsTheMixerOnTheDummyDriverAndGoesWithTheRun) {
  engine::LogCapture logs;
  GameHooks h = demoHooks();
  auto init = h.rendererInit;
  bool mixer = false;
  h.rendererInit = [&](int w, int hgt) {
    init(w, hgt);
    auto* sdl = dynamic_cast<engine::SdlAudioEngine*>(&engine::AudioEngine::instance());
    mixer = sdl && sdl->isOpen();
  };
  EXPECT_EQ(runHost(options, h), kHostExitClean);
  EXPECT_TRUE(mixer);
  EXPECT_TRUE(logs.contains("sound on the \"dummy\" audio driver"));
  EXPECT_NE(dynamic_cast<engine::SilentAudioEngine*>(&engine::AudioEngine::instance()), nullptr);
}

TEST_F(HostOutputs, ShutdownHookRunsOnceWhileTheDirectorIsStillThere) {
  GameHooks h = demoHooks();
  int calls = 0;
  uint64_t framesSeen = 0;
  h.shutdown = [&] {
    ++calls;
    framesSeen = engine::Director::instance().frameCount();  // a fresh director would say 0
  };
  EXPECT_EQ(runHost(options, h), kHostExitClean);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(framesSeen, 3u);
}

// Receives online replies on the render thread.
class Catcher : public engine::Ref {
 public:
  void onResponse(engine::Ref*, void*) { ++seen; }
  int seen = 0;
};

TEST_F(HostOutputs, ASlowReplyAfterTheLastFrameIsNeverDelivered) {
  // The reply comes long after the run's three frames: without the shutdown
  // hook stopping the client, the worker would post it into the freed
  // scheduler (shown by ASan).
  qvtest::LoopbackService service;
  service.addRule(1100, 0, qvtest::Action::stall(600));
  auto catcher = engine::RefPtr<Catcher>::adopt(new Catcher());
  GameHooks h = demoHooks();
  h.shutdown = quvora::app::stopOnlineClient;
  auto init = h.rendererInit;
  h.rendererInit = [&](int w, int hgt) {
    init(w, hgt);
    auto request = engine::RefPtr<quvora::HttpRequest>::adopt(new quvora::HttpRequest());
    request->setRequestType(quvora::HttpRequest::kPost);
    request->setUrl("http://" + service.endpoint() + "/gsi?1001-1100-0");
    request->setRequestData("EE", 2);
    request->setResponseCallback(catcher.get(), quvora::httpCallback(&Catcher::onResponse));
    ASSERT_TRUE(quvora::HttpClient::getInstance()->send(request.get()));
    auto own = engine::RefPtr<quvora::HttpRequest>::adopt(new quvora::HttpRequest());
    own->setRequestType(quvora::HttpRequest::kPost);
    own->setUrl("http://" + service.endpoint() + "/gsi?1001-1100-0");
    own->setRequestData("EE", 2);
    own->setResponseCallback(catcher.get(), quvora::httpCallback(&Catcher::onResponse));
    ASSERT_TRUE(quvora::HttpClient::getInstance()->sendInNewThread(own.get()));
    ASSERT_TRUE(service.waitFor(2));
  };
  EXPECT_EQ(runHost(options, h), kHostExitClean);
  EXPECT_FALSE(quvora::HttpClient::hasInstance());
  EXPECT_EQ(catcher->seen, 0);
  EXPECT_EQ(catcher->retainCount(), 1u);  // no request holds its target any more
  // Running the host again starts from a clean client.
  EXPECT_EQ(runHost(options, demoHooks()), kHostExitClean);
}

TEST(HostResourceTree, IsAFolderWithTheViewSizeImages) {
  char dir[] = "/tmp/qv_restreeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_FALSE(isResourceTree(dir));
  EXPECT_FALSE(isResourceTree(""));
  EXPECT_FALSE(isResourceTree(std::string(dir) + "/absent"));
  fs::create_directory(std::string(dir) + "/v3");
  EXPECT_TRUE(isResourceTree(dir));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace desktop
