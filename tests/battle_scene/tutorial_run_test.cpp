// Story levels 1 and 2 played headless through real input: taps at design
// points go through the battle layer's touch dispatch, prop-bar presses are
// taps on the bar's menu items, and the battle runs at 1/60 s on the seeded
// generator. A scripted player follows the tutorial step by step and strikes
// the monsters in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "engine/formats/image.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/settings_store.h"
#include "engine/sdl/sdl_render_backend.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/screen_capture.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::Global;
using quvora::TipLayerSingle;
using quvora::Weapon;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

// What leaves a step.
enum class Input {
  kStrikeFirstMonster,  // a tap on the first monster of the wave
  kTapNode,             // a tap on the node with the step's tag
  kPressBarItem,        // a tap on the prop bar's item of the step's kind
  kPlay,                // the battle's own taps: strike whatever walks
  kNone,                // nothing gets through; the battle leads on
};

struct StepRow {
  int step;
  Input input;
  int target;  // node tag or prop kind
};

constexpr int kBubble = GameLogic::kTagGuideBubble;

// Level 1: strike, rage, end of wave 1, roadblock on (8, 4), hail.
const std::vector<StepRow> kLevelOne = {
    {0, Input::kStrikeFirstMonster, 0}, {1, Input::kPlay, 0},
    {2, Input::kTapNode, kBubble},      {3, Input::kPlay, 0},
    {4, Input::kTapNode, kBubble},      {5, Input::kPlay, 0},
    {8, Input::kPressBarItem, 3},       {9, Input::kTapNode, GameLogic::kTagRoadblockHint},
    {10, Input::kTapNode, kBubble},     {11, Input::kPlay, 0},
    {90, Input::kPressBarItem, 5},      {91, Input::kPlay, 0},
};

// Level 2: the rain of fire, then the two bubbles after wave 1.
const std::vector<StepRow> kLevelTwo = {
    {-1, Input::kPlay, 0},          {12, Input::kPressBarItem, 6},  {13, Input::kNone, 0},
    {14, Input::kTapNode, kBubble}, {15, Input::kTapNode, kBubble}, {19, Input::kPlay, 0},
};

// Where the shot lessons' nodes stand once the bubble has grown, in the
// design's points: the bubble grows in while it slides 120 pt sideways (to
// the right when it is flipped) and 20 pt down from where the lesson puts it.
struct LessonShot {
  int step;
  Vec2 bubble;
  std::optional<Vec2> icon;  // the prop's picture beside its button
  std::optional<Vec2> mask;  // the spotlight on the button
};
const std::vector<LessonShot> kLessonShots = {
    {8, {48 + 120, 280 - 20}, Vec2(40, 284), Vec2(40, 280)},      // the roadblock, bubble flipped
    {90, {761 - 120, 212 - 20}, Vec2(753, 207), Vec2(752, 207)},  // the hail
    {12, {761 - 120, 62 - 20}, Vec2(753, 50), Vec2(752, 51)},     // the rain of fire
    {14, {270 - 120, 355 - 20}, std::nullopt, std::nullopt},      // the second wave's end
};

class TutorialRunTest : public battle_testing::BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    if (!fx) return;
    game->setWeapon(engine::makeAutoreleased<Weapon>());
  }

  int step() const { return Global::instance()->guideStep; }

  static Vec2 worldCentre(const engine::Node* n) {
    const engine::Rect box = n->boundingBox();
    const Vec2 local = box.origin + Vec2(box.size.width / 2, box.size.height / 2);
    return n->getParent() ? n->getParent()->toWorld(local) : local;
  }

  engine::MenuItem* barItem(int kind) const {
    engine::Node* menu = logic->childWithTag(GameLogic::kTagPropBarMenu);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->childWithTag(kind)) : nullptr;
  }

  // The live monster nearest to the garden's side of the map.
  Enemy* monsterToStrike() const {
    for (Enemy* e : *logic->enemyArray) {
      if (e->isDead || !e->body) continue;
      const Vec2 at = worldCentre(e->body);
      if (GameLayer::inMapRect(at)) return e;
    }
    return nullptr;
  }

  // The trial weapon box of level 1 wave 6: its OK button.
  bool answerTrialBox() {
    engine::Node* box = logic->childWithTag(GameLogic::kTagTrialBox);
    if (!box) return false;
    engine::Node* menu = box->childWithTag(TipLayerSingle::kTagMenu);
    if (!menu || menu->getChildren().empty()) return false;
    fx->tap(worldCentre(menu->getChildren().front().get()));
    return true;
  }

  // One frame of the scripted player: the row's input for the current step,
  // given once the step's nodes have settled (the bubble grows in).
  void act(const std::vector<StepRow>& table, int frame) {
    if (answerTrialBox()) return;
    if (interpose && interpose(frame - stepEnteredAt)) return;
    const StepRow* row = nullptr;
    for (const StepRow& r : table)
      if (r.step == step()) row = &r;
    const Input input = row ? row->input : Input::kPlay;
    const int settled = frame - stepEnteredAt;
    switch (input) {
      case Input::kStrikeFirstMonster:
        if (settled >= 40 && !logic->enemyArray->empty()) tapStep(worldCentre(logic->enemyArray->at(0)->body));
        break;
      case Input::kTapNode:
        if (settled >= 40) {
          engine::Node* n = logic->childWithTag(row->target);
          ASSERT_NE(n, nullptr) << "step " << step() << " shows no node " << row->target;
          tapStep(worldCentre(n));
        }
        break;
      case Input::kPressBarItem:
        if (settled >= 40) {
          engine::MenuItem* item = barItem(row->target);
          ASSERT_NE(item, nullptr) << "no bar item " << row->target;
          tapStep(worldCentre(item));
        }
        break;
      case Input::kPlay:
        if (frame % 8 == 0)
          if (Enemy* e = monsterToStrike()) fx->tap(worldCentre(e->body));
        break;
      case Input::kNone:
        break;
    }
  }

  // A step's own tap, once: a second one would reach the next step early.
  void tapStep(Vec2 at) {
    if (tappedStep == step()) return;
    tappedStep = step();
    tapsAt[step()] = at;
    fx->tap(at);
  }

  // Plays until the battle ends or `frames` have run; the steps in the
  // order they came.
  std::vector<int> play(const std::vector<StepRow>& table, int frames, const std::vector<int>& shootAt = {}) {
    std::vector<int> seen;
    int last = -2;
    auto note = [&](int frame) {
      if (step() == last) return;
      last = step();
      seen.push_back(last);
      stepEnteredAt = frame;
    };
    for (int frame = 0; frame < frames && game->battleStatus == 0; ++frame) {
      note(frame);
      if (backend && frame - stepEnteredAt == 38)
        for (std::size_t i = 0; i < shootAt.size(); ++i)
          if (shootAt[i] == step()) {
            shots.emplace_back(shotName(step()), shoot());
            expectLessonPlaced();
          }
      act(table, frame);
      if (::testing::Test::HasFatalFailure()) break;
      note(frame);  // a step may last no frame: the tap's next frame may set the next
      fx->step(1, kFrame);
    }
    return seen;
  }

  // Rendering for the screenshots of a run.
  bool render() {
    backend = engine::SdlRenderBackend::createHeadless(800, 480);
    if (backend) fx->director().setBackend(backend.get());
    return backend != nullptr;
  }
  engine::formats::Image shoot() {
    engine::formats::Image shot;
    shot.rgba = backend->readPixels(&shot.width, &shot.height);
    return shot;
  }
  static std::string shotName(int s) { return "tutorial_run_step" + std::to_string(s) + ".png"; }
  // The lesson on the screen shows its bubble, picture and spotlight where
  // the design has them (the hand bobs, and is left out).
  void expectLessonPlaced() {
    SCOPED_TRACE("step " + std::to_string(step()));
    const LessonShot* shot = nullptr;
    for (const LessonShot& s : kLessonShots)
      if (s.step == step()) shot = &s;
    ASSERT_NE(shot, nullptr) << "no places for this step";
    std::vector<qvtest::Placed> nodes = {
        {"the bubble", logic->childWithTag(GameLogic::kTagGuideBubble), shot->bubble, {0.5f, 0.5f}}};
    if (shot->icon)
      nodes.push_back(
          {"the prop's picture", logic->childWithTag(GameLogic::kTagGuideIcon), *shot->icon, {0.5f, 0.5f}, 0.2f});
    // A ring, partly off the screen: it paints little of its box.
    if (shot->mask)
      nodes.push_back(
          {"the spotlight", logic->childWithTag(GameLogic::kTagGuideMask), *shot->mask, {0.5f, 0.5f}, 0.05f});
    qvtest::expectPlaced(*backend, nodes);
  }
  void writeShots() {
    for (const auto& [name, shot] : shots) {
      ASSERT_TRUE(shot.valid()) << name;
      EXPECT_TRUE(engine::formats::writePng(std::string(std::getenv("QV_TEST_ROOT")) + "/" + name, shot));
    }
  }

  void TearDown() override {
    if (backend) fx->director().setBackend(&fx->backend());
    BattleFixture::TearDown();
    backend.reset();
  }

  std::unique_ptr<engine::SdlRenderBackend> backend;
  std::vector<std::pair<std::string, engine::formats::Image>> shots;
  std::map<int, Vec2> tapsAt;
  // The player's own moves before the table's: true when it took the frame.
  std::function<bool(int settled)> interpose;
  int stepEnteredAt = 0;
  int tappedStep = -100;
};

std::vector<int> stepsOf(const std::vector<StepRow>& table) {
  std::vector<int> steps;
  for (const StepRow& r : table) steps.push_back(r.step);
  return steps;
}

TEST_F(TutorialRunTest, LevelOneThroughEveryStep) {
  engine::SettingsStore::instance().setBool("isUnlockHail", false);
  Global::instance()->guideStep = -1;
  const bool shots = render();
  ASSERT_NE(open(0, 1), nullptr);
  EXPECT_NE(logic->childWithTag(GameLogic::kTagHailCover), nullptr) << "the hail is covered before its lesson";
  EXPECT_NE(logic->childWithTag(GameLogic::kTagHailLock), nullptr);
  const std::vector<int> seen = play(kLevelOne, 60 * 60 * 8, shots ? std::vector<int>{8, 90} : std::vector<int>{});
  std::vector<int> expected = {-1};
  for (int s : stepsOf(kLevelOne)) expected.push_back(s);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(engine::SettingsStore::instance().getBool("isUnlockHail", false));
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagHailCover), nullptr);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagHailLock), nullptr);
  EXPECT_EQ(map->propGrid[8 * 7 + 4] | map->blockedGrid[8 * 7 + 4], 1) << "the roadblock stands on (8, 4)";
  EXPECT_EQ(game->battleStatus, 1) << "level 1 won";
  if (shots) writeShots();
}

TEST_F(TutorialRunTest, LevelTwoThroughEveryStep) {
  Global::instance()->passInfos[1].unlocked = 1;  // level 2 is open once level 1 is won
  game->newGuide[0] = false;
  engine::SettingsStore::instance().setBool("newGuide0", false);
  Global::instance()->guideStep = -1;
  const bool shots = render();
  ASSERT_NE(open(0, 2), nullptr);
  // Once grown, the rain-of-fire bubble and its three lines lie inside the
  // window, and the lines inside the bubble.
  int measured = 0;
  interpose = [&](int settled) {
    if (step() != 12 || settled != 39) return false;
    engine::Node* bubble = logic->childWithTag(GameLogic::kTagGuideBubble);
    if (!bubble || bubble->getChildren().empty()) return false;
    auto box = [](engine::Node* n) {
      const engine::Size s = n->getContentSize();
      return std::pair{n->toWorld(Vec2(0, 0)), n->toWorld(Vec2(s.width, s.height))};
    };
    auto [b0, b1] = box(bubble);
    auto [t0, t1] = box(bubble->getChildren().front());
    EXPECT_GE(b0.y, 0) << "the bubble's bottom edge";
    EXPECT_LE(b1.x, 800);
    EXPECT_TRUE(t0.x >= b0.x && t0.y >= b0.y && t1.x <= b1.x && t1.y <= b1.y)
        << "text (" << t0.x << ", " << t0.y << ") - (" << t1.x << ", " << t1.y << ") in the bubble (" << b0.x << ", "
        << b0.y << ") - (" << b1.x << ", " << b1.y << ")";
    ++measured;
    return false;
  };
  const std::vector<int> seen = play(kLevelTwo, 60 * 60 * 8, shots ? std::vector<int>{12, 14} : std::vector<int>{});
  EXPECT_EQ(measured, 1) << "the rain-of-fire bubble was seen grown";
  EXPECT_EQ(seen, stepsOf(kLevelTwo));
  EXPECT_TRUE(game->newGuide[0]);
  EXPECT_TRUE(engine::SettingsStore::instance().getBool("newGuide0", false));
  // The scripted player only strikes what walks: level 2 may be lost later
  // on, once the lesson is over.
  EXPECT_NE(game->battleStatus, 0) << "the battle came to an end";
  if (shots) writeShots();
}

// No step may hold the game in the real flow: a lesson whose target is
// gone is passed over with a log line, and the battle plays on to its end.
TEST_F(TutorialRunTest, ALessonWithoutItsTargetIsPassedOver) {
  ASSERT_NE(open(0, 1), nullptr);
  Global::instance()->guideStep = -1;
  // Ground spikes laid on tile (8, 4) during wave 1, through the bar and a
  // tap on the tile: the roadblock lesson cannot end there.
  game->propCount[1] = 1;
  int placing = 0;
  interpose = [&](int settled) {
    if (step() != 3 || placing >= 2 || settled < 5) return false;
    if (placing++ == 0)
      fx->tap(worldCentre(barItem(1)));
    else
      fx->tap(map->positionForTileCoord(Vec2(8, 4)) + Vec2(130, 30));
    return true;
  };
  std::vector<int> seen = play(kLevelOne, 60 * 60 * 8);
  EXPECT_EQ(placing, 2);
  EXPECT_EQ(game->propCount[1], 0) << "the spikes were laid";
  EXPECT_TRUE(fx->log().contains("tutorial: tile (8, 4) is taken; the roadblock lesson (steps 8 to 10) is skipped"));
  EXPECT_EQ(seen, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 11, 90, 91}));
  EXPECT_EQ(game->battleStatus, 1) << "level 1 won all the same";
}

TEST_F(TutorialRunTest, TheRainLessonWaitsForTheRainToBeUnlocked) {
  // Level 2 played before level 1 was passed: the bar refuses the rain, so
  // its lesson is passed over instead of holding the paused battle.
  Global::instance()->passInfos[1].unlocked = 0;
  game->newGuide[0] = false;
  Global::instance()->guideStep = -1;
  ASSERT_NE(open(0, 2), nullptr);
  std::vector<int> seen = play(kLevelTwo, 60 * 60 * 8);
  EXPECT_TRUE(fx->log().contains("tutorial: the rain of fire is still locked (level 1 not passed); step 12 skipped"));
  EXPECT_EQ(seen, (std::vector<int>{-1, 19}));
  EXPECT_FALSE(game->newGuide[0]) << "the lesson is still to come";
  EXPECT_NE(game->battleStatus, 0) << "the battle came to an end";
}

}  // namespace
