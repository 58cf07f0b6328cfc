#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/BattleLink.h"
#include "app/GameApplication.h"
#include "app/entry.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameScene.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/LogoScene.h"
#include "state/TipLayerSingle.h"
#include "tests/app/app_shutdown.h"

using quvora::BattleLink;
using quvora::Game;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::LogoScene;
using quvora::TipLayerSingle;

namespace {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    // The game boots to the main menu, which saves the first launch's gifts:
    // into a folder of the test's own, never the user's.
    char pattern[] = "/tmp/qvapp.XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) dataDir = made;
    engine::FileUtils::instance().setWritablePath(dataDir);
    engine::SettingsStore::reset();
    auto a = std::make_unique<engine::RecordingAudioEngine>();
    audio = a.get();
    engine::AudioEngine::setInstance(std::move(a));
    engine::HostBridge::setCurrent(&host);
    quvora::app::onLibraryLoad(&host);
  }
  void TearDown() override {
    BattleLink::setCurrent(nullptr);
    qvtest::closeApplication();
    engine::SettingsStore::reset();
    engine::FileUtils::reset();
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
  }
  static engine::Director& director() { return engine::Director::instance(); }
  // The stage on the logo screen, its first frame drawn.
  static void startOnTheLogo() {
    quvora::app::onRendererInit(800, 480);
    director().stepFrame(0);
  }
  // A running battle's screen, layer and logic without a map, as the current
  // screen: the battle link only needs the objects.
  struct BareBattle {
    GameLayer* layer;
    GameLogic* logic;
  };
  static BareBattle openBareBattle() {
    GameScene* screen = engine::makeAutoreleased<GameScene>();
    game->inBattle = 1;
    game->battleActive = true;
    game->relpaceScene(game->currentScene, screen);
    GameLayer* layer = engine::makeAutoreleased<GameLayer>();
    screen->addChild(layer);
    auto* logic = new GameLogic();
    layer->gameLogic = logic;
    layer->addChild(logic, 1);
    logic->release();
    return {layer, logic};
  }

  engine::HostBridge host;
  engine::RecordingAudioEngine* audio = nullptr;
  std::string dataDir;
};

TEST_F(AppTest, FirstInitOpensTheStageOnTheLogoScreen) {
  EXPECT_EQ(quvora::app::onLibraryLoad(), 0x00010004);
  quvora::app::onRendererInit(1600, 960);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(quvora::qvStage::sharedInstance(), game);
  EXPECT_EQ(quvora::getChannel(), 2014);
  EXPECT_EQ(quvora::qvDevice::getDevice()->screenWidth, 1600);
  EXPECT_EQ(director().winSize().width, 800);
  EXPECT_EQ(director().winSize().height, 480);
  ASSERT_NE(dynamic_cast<LogoScene*>(game->currentScene), nullptr);
  director().stepFrame(0);
  ASSERT_NE(director().runningScene(), nullptr);
  EXPECT_EQ(game->currentScene->getParent(), director().runningScene());
  EXPECT_EQ(game->channelKind, 0);
  EXPECT_TRUE(engine::Application::instance()->hasLaunched());
}

TEST_F(AppTest, SecondInitOnlyReloadsTextures) {
  quvora::app::onRendererInit(800, 480);
  int reloads = 0;
  director().setTextureReloader([&] { ++reloads; });
  Game* first = game;
  engine::Application* app = engine::Application::instance();
  quvora::qvScene* screen = first->currentScene;
  quvora::app::onRendererInit(1024, 600);
  EXPECT_EQ(game, first);
  EXPECT_EQ(engine::Application::instance(), app);
  EXPECT_EQ(first->currentScene, screen);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(quvora::qvDevice::getDevice()->screenWidth, 800);
}

TEST_F(AppTest, BackKeyOnTheLogoScreenEndsTheGameAfterTheFrame) {
  startOnTheLogo();
  EXPECT_TRUE(quvora::app::onKey(engine::Key::Back));
  EXPECT_TRUE(quvora::app::shouldQuit());
  director().stepFrame(0);
  EXPECT_TRUE(director().hasEnded());
}

TEST_F(AppTest, ChannelKinds) {
  EXPECT_EQ(LogoScene::channelKindOf(2014), 0);
  EXPECT_EQ(LogoScene::channelKindOf(2000), 1);
  EXPECT_EQ(LogoScene::channelKindOf(1999), 2);
  EXPECT_EQ(LogoScene::channelKindOf(-1), 2);
}

// The battle classes as far as the background hook sees them.
struct FakeBattle : BattleLink {
  bool isBattleScreen(quvora::qvScene* s) const override { return s == screen; }
  engine::Layer* battleLayer() const override { return layer; }
  bool countdownRunning() const override { return countdown; }
  bool covered() const override { return covers > 0; }
  void stopBattle() override {
    if (covers++ == 0) saved = stopped;
    stopped = true;
    layer->setTouchEnabled(false);
    effects.push_back(std::string("stopBattle saved=") + (saved ? "1" : "0"));
  }
  void switchScene() override {
    effects.push_back("switchScene");
    game->battleActive = false;  // as the real GameLayer::switchScene does
  }
  quvora::qvScene* screen = nullptr;
  engine::Layer* layer = nullptr;
  bool stopped = false, saved = false, countdown = false;
  int covers = 0;
  std::vector<std::string> effects;
};

TEST_F(AppTest, BackgroundActsOnlyOnARunningUncoveredBattle) {
  struct Case {
    const char* name;
    int inBattle;
    bool battleActive, battleScreen, layerTouch, countdown, stoppedBefore;
    std::vector<std::string> effects;
    int covers = 0;
  };
  const std::vector<std::string> pause0 = {"stopBattle saved=0", "switchScene"};
  const std::vector<std::string> pause1 = {"stopBattle saved=1", "switchScene"};
  const Case cases[] = {
      {"running battle", 1, true, true, true, false, false, pause0},
      {"in-place pause toggle", 1, true, true, true, false, true, pause1},
      {"pause dialog or result overlay", 1, false, true, false, false, true, {}},
      {"message box holds the battle", 1, true, true, false, false, true, {}},
      // The countdown keeps the battle layer's touch off too, but nothing
      // holds the battle: it gets its pause.
      {"start countdown", 1, true, true, false, true, false, pause0},
      {"pause dialog over the countdown", 1, false, true, false, true, true, {}},
      // A box opened during the countdown (the level-1 tip) covers it.
      {"box over the countdown", 1, true, true, false, true, true, {}, 1},
      {"box over a battle whose touch came back", 1, true, true, true, false, true, {}, 1},
      {"loading screen", 1, true, false, true, false, false, {}},
      {"outside a battle", 0, true, true, true, false, false, {}},
  };
  startOnTheLogo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBattle battle;
    battle.screen = quvora::qvScene::create();
    game->relpaceScene(game->currentScene, battle.screen);
    auto* layer = quvora::qvLayer::create();
    battle.screen->addChild(layer);
    layer->setTouchEnabled(c.layerTouch);
    battle.layer = layer;
    if (!c.battleScreen) game->relpaceScene(nullptr, quvora::qvScene::create());
    battle.stopped = c.stoppedBefore;
    battle.countdown = c.countdown;
    battle.covers = c.covers;
    BattleLink::setCurrent(&battle);
    game->inBattle = c.inBattle;
    game->battleActive = c.battleActive;
    game->battleStatus = 0;
    audio->clearCalls();

    quvora::app::onPause();
    EXPECT_TRUE(director().isPaused());
    EXPECT_EQ(audio->calls(), (std::vector<std::string>{"pauseBackgroundMusic"}));
    EXPECT_EQ(battle.effects, c.effects);
    const bool acted = !c.effects.empty();
    EXPECT_EQ(game->battleStatus, acted ? 3 : 0);
    EXPECT_EQ(layer->isTouchEnabled(), c.layerTouch && !acted);
    if (acted) {
      EXPECT_EQ(battle.saved, c.stoppedBefore);
    }

    // A second background in a row pauses the battle no further.
    battle.effects.clear();
    quvora::app::onPause();
    EXPECT_TRUE(battle.effects.empty());

    audio->clearCalls();
    battle.effects.clear();
    quvora::app::onResume();
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(audio->calls(), (std::vector<std::string>{"resumeBackgroundMusic"}));
    EXPECT_TRUE(battle.effects.empty());
    EXPECT_EQ(game->battleStatus, acted ? 3 : 0);
    BattleLink::setCurrent(nullptr);
  }
}

}  // namespace

// The installed link reaches the real battle: a background during a running
// battle stops GameLogic, keeps its earlier stop state and asks for the pause.
TEST_F(AppTest, BackgroundStopsTheRealBattle) {
  startOnTheLogo();
  auto [layer, logic] = openBareBattle();
  layer->setTouchEnabled(true);
  logic->isStopped = true;  // the in-place pause toggle was on

  quvora::app::onPause();
  EXPECT_TRUE(logic->isStopped);
  EXPECT_TRUE(logic->savedStopped);
  EXPECT_EQ(game->battleStatus, 3);
  EXPECT_FALSE(layer->isTouchEnabled());
  quvora::app::onResume();
}

// The real battle's two reasons for a battle layer without touch: the start
// countdown pauses, a box holding the battle after it does not.
TEST_F(AppTest, BackgroundTellsTheCountdownFromABoxOnTheRealBattle) {
  struct Case {
    const char* name;
    bool countdown;
    bool paused;
  };
  startOnTheLogo();
  for (Case c : {Case{"start countdown", true, true}, Case{"box after the countdown", false, false}}) {
    SCOPED_TRACE(c.name);
    game->battleStatus = 0;
    auto [layer, logic] = openBareBattle();
    ASSERT_EQ(game->gameLayer, layer);
    ASSERT_TRUE(game->battleActive);
    logic->countdownRunning = c.countdown;
    logic->isStopped = !c.countdown;  // a box stops the battle under it
    logic->savedStopped = false;
    layer->setTouchEnabled(false);

    quvora::app::onPause();
    EXPECT_EQ(game->battleStatus, c.paused ? 3 : 0);
    EXPECT_TRUE(logic->isStopped);
    EXPECT_EQ(logic->savedStopped, false) << "the stop state from before the hook";
    EXPECT_FALSE(layer->isTouchEnabled());
    quvora::app::onResume();
  }
}

// Going to the background and back, then resuming from the pause dialog,
// leaves the battle as it was before: for a running battle, the start
// countdown and a message box holding the battle (which gets no dialog).
TEST_F(AppTest, BackgroundPauseAndResumeRestoreTheBattle) {
  struct Case {
    const char* name;
    bool countdown, box;
  };
  startOnTheLogo();
  for (Case c :
       {Case{"running battle", false, false}, Case{"start countdown", true, false}, Case{"message box", false, true}}) {
    SCOPED_TRACE(c.name);
    auto [layer, logic] = openBareBattle();
    logic->countdownRunning = c.countdown;
    layer->setTouchEnabled(!c.countdown);
    game->battleStatus = 0;
    if (c.box) TipLayerSingle::stopBattle();  // a box opens over the battle

    quvora::app::onPause();
    quvora::app::onResume();
    EXPECT_TRUE(logic->isStopped);
    EXPECT_FALSE(layer->isTouchEnabled());
    GameMenu* dialog = game->gameMenu;
    ASSERT_EQ(dialog != nullptr, !c.box) << "a dialog unless the box covers the battle";
    if (dialog) {
      EXPECT_FALSE(game->battleActive);
      quvora::app::onPause();  // a second background adds nothing
      quvora::app::onResume();
      EXPECT_EQ(game->gameMenu, dialog);
      EXPECT_EQ(layer->getChildrenCount(), 3u) << "logic, dim and one dialog";
      dialog->menuCallback(dialog->childWithTag(GameMenu::kTagMenu)->childWithTag(GameMenu::kResume));
      director().stepFrame(0.016f);
      EXPECT_EQ(game->gameMenu, nullptr);
    } else {
      TipLayerSingle::resumeBattle();  // the box closes
    }
    EXPECT_FALSE(logic->isStopped);
    EXPECT_EQ(layer->isTouchEnabled(), !c.countdown) << "the countdown's end gives the touch";
    EXPECT_EQ(logic->stopDepth, 0);
  }
}
