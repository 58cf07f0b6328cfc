// The game's hooks as the host and the runner call them.
#include "app/game_hooks.h"

#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "app/entry.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/host_bridge.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvLayer.h"
#include "online/HttpClient.h"
#include "state/Global.h"
#include "tests/app/app_shutdown.h"

using quvora::defaultPass;
using quvora::game;
using quvora::Global;
using quvora::PassInfo;

namespace {

// Each test starts from a reset director and its own library-load call. The host is a member, so
// it still exists while TearDown() closes the application.
class GameHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    engine::HostBridge::setCurrent(&host);
    quvora::app::onLibraryLoad(&host);
  }
  void TearDown() override { qvtest::closeApplication(); }
  static void step() { engine::Director::instance().stepFrame(1.0f / 60); }
  engine::HostBridge host;
};

TEST_F(GameHooksTest, StateNamesTheRunningScreenAndThePlayRecord) {
  EXPECT_EQ(quvora::app::runningScreenName(), "");  // no stage yet
  const engine::GameHooks hooks = quvora::app::gameHooks();
  ASSERT_TRUE(hooks.rendererInit && hooks.shutdown && hooks.runningScreen && hooks.stateJson);
  hooks.rendererInit(800, 480);
  step();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(hooks.runningScreen(), "LogoScene");

  game->gameMode = 1;
  game->level = 7;
  game->battleStatus = 2;
  game->gold = 1234;
  for (int i = 0; i < 8; ++i) game->propCount[i] = i * 10;
  PassInfo* passes = Global::instance()->passInfos;
  ASSERT_NE(passes, nullptr);
  passes[1].stars = 3;
  passes[1].unlocked = 1;
  const std::string json = hooks.stateJson();
  EXPECT_EQ(json.rfind("{\"screen\":\"LogoScene\",\"mode\":1,\"level\":7,\"battleStatus\":2,\"gold\":1234,"
                       "\"props\":[0,10,20,30,40,50,60,70],\"levels\":[{\"level\":1,\"stars\":0,\"locked\":false},"
                       "{\"level\":2,\"stars\":3,\"locked\":false},{\"level\":3,\"stars\":0,\"locked\":true},",
                       0),
            0u)
      << json;
  // The script's fields follow the records: no battle on the logo screen.
  EXPECT_NE(json.find("{\"level\":32,\"stars\":0,\"locked\":true}],\"battle\":null,\"touchable\":"), std::string::npos)
      << json;
  EXPECT_EQ(json.back(), '}') << json;
  passes[1] = defaultPass(1);

  // Once the stage is off the director, no screen is named.
  engine::Director::instance().end();
  step();
  EXPECT_EQ(hooks.runningScreen(), "");
}

TEST_F(GameHooksTest, StoppingTheOnlineClientIsSafeWhenItNeverRanAndTwice) {
  // Nothing in this test has made the client yet; the last stop below runs after the instance is
  // gone.
  quvora::app::stopOnlineClient();
  quvora::HttpClient::getInstance();
  ASSERT_TRUE(quvora::HttpClient::hasInstance());
  quvora::app::stopOnlineClient();
  EXPECT_FALSE(quvora::HttpClient::hasInstance());
  quvora::app::stopOnlineClient();
}

}  // namespace
