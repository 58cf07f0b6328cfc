// What a script reads of the real game to aim at it: the battle's monsters,
// its cover, the tutorial step and the tagged nodes, in window pixels, and a
// tap aimed with them going through the real touch path of the first battle.
#include <gtest/gtest.h>

#include <string>

#include "app/ScriptProbe.h"
#include "app/game_hooks.h"
#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/director/node_probe.h"
#include "engine/platform/host_entries.h"
#include "engine/testing/runner.h"
#include "frontend/LoadScene.h"
#include "state/Global.h"
#include "tests/app/app_run_fixture.h"

using quvora::Enemy;
using quvora::EntryLayer;
using quvora::game;
using quvora::GameLogic;
using quvora::GameScene;
using quvora::Global;

namespace {

std::string fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

class ScriptProbeRunTest : public qvtest::AppRunFixture {
 protected:
  GameLogic* logic() const { return game && game->gameLayer ? game->gameLayer->gameLogic : nullptr; }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // A tap as the runner gives one: window pixels into the host's entries.
  void tapWindow(engine::Vec2 at, int frames = 2) {
    engine::host::touchesBegin(0, at.x, at.y);
    engine::host::touchesEnd(0, at.x, at.y);
    fx->step(frames, kFrame);
  }
  void stepUntilCover(const std::string& cover, int frames) {
    for (int i = 0; i < frames && quvora::app::battleCover() != cover; ++i) fx->step(1, kFrame);
  }
};

TEST_F(ScriptProbeRunTest, TheFirstBattleAsAScriptSeesAndAimsAtIt) {
  launchToMainMenu();
  std::string state = quvora::app::gameStateJson();
  EXPECT_TRUE(has(state, "\"battle\":null")) << state;
  EXPECT_TRUE(has(state, "\"touchable\":true")) << "the main menu takes touches";
  EXPECT_EQ(quvora::app::battleCover(), "");
  engine::Vec2 at;
  EXPECT_FALSE(quvora::app::monsterNearestGarden(at));

  tapOn(mainMenuItem(EntryLayer::kTagStory));
  ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
  fx->step(2, kFrame);
  EXPECT_EQ(quvora::app::battleCover(), "countdown");
  state = quvora::app::gameStateJson();
  EXPECT_TRUE(has(state, "\"battle\":{\"monsters\":[],\"vegetables\":6,")) << state;
  EXPECT_TRUE(has(state, "\"wave\":1,\"round\":0,")) << state;
  EXPECT_TRUE(has(state, "\"cover\":\"countdown\"}")) << state;
  EXPECT_TRUE(has(state, "\"touchable\":false")) << "nothing takes a touch during the countdown: " << state;
  // The prop bar's menu, by its tag, where the engine draws it.
  ASSERT_NE(logic(), nullptr);
  engine::Node* bar = logic()->childWithTag(GameLogic::kTagPropBarMenu);
  ASSERT_NE(bar, nullptr);
  const engine::Vec2 barAt = engine::windowCentre(*bar);
  EXPECT_TRUE(has(state, "{\"tag\":" + std::to_string(GameLogic::kTagPropBarMenu) + ",\"x\":" + fixed(barAt.x) +
                             ",\"y\":" + fixed(barAt.y) + ",\"visible\":true}"))
      << state;

  // The roadblock tip: a message box over the battle; its OK drawn on top.
  stepUntilCover("message box", 600);
  ASSERT_EQ(quvora::app::battleCover(), "message box");
  fx->step(40, kFrame);
  auto ok = engine::visibleTaggedCentre(engine::Director::instance().runningScene(), 0);
  ASSERT_TRUE(ok.has_value());
  tapWindow(*ok, 30);
  EXPECT_NE(quvora::app::battleCover(), "message box");

  // The first monster brings lesson 0; the aimed tap strikes it through the
  // lesson's gate.
  stepUntilCover("lesson", 1200);
  ASSERT_EQ(quvora::app::battleCover(), "lesson");
  EXPECT_EQ(Global::instance()->guideStep, 0);
  state = quvora::app::gameStateJson();
  EXPECT_TRUE(has(state, "\"tutorialStep\":0,\"cover\":\"lesson\"")) << state;
  ASSERT_TRUE(quvora::app::monsterNearestGarden(at));
  Enemy* first = logic()->enemyArray->at(0);
  ASSERT_NE(first->body, nullptr);
  const engine::Vec2 body = engine::windowCentre(*first->body);
  EXPECT_EQ(at, body);
  EXPECT_TRUE(has(state, "{\"index\":0,\"kind\":" + std::to_string(first->kind) +
                             ",\"boss\":false,\"x\":" + fixed(body.x) + ",\"y\":" + fixed(body.y) +
                             ",\"hp\":" + fixed(first->hitPoints) + ",\"carrying\":false,\"stunned\":false}"))
      << state;
  const float hp = first->hitPoints;
  tapWindow(at, 40);
  EXPECT_EQ(Global::instance()->guideStep, 1) << "the strike left lesson 0";
  EXPECT_LT(first->hitPoints, hp) << "and hit the monster";
  EXPECT_EQ(quvora::app::battleCover(), "none");

  // To the background and back: the pause dialog covers the battle.
  engine::host::onPause();
  engine::host::onResume();
  fx->step(30, kFrame);
  EXPECT_EQ(quvora::app::battleCover(), "pause dialog");
  EXPECT_TRUE(has(quvora::app::gameStateJson(), "\"cover\":\"pause dialog\"}"));
}

}  // namespace
