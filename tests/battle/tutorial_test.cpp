#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle_fixture.h"
#include "engine/formats/image.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "state/Weapon.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::GameMap;
using quvora::Global;
using quvora::setGridCell;
using quvora::Weapon;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

void observe(const char* step, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(step); }

class TutorialTest : public battle_testing::BattleFixture {
 protected:
  void TearDown() override {
    GameLogic::setStepObserver(nullptr, nullptr);
    BattleFixture::TearDown();
  }

  GameLogic* openStory(int level) {
    // One battle at a time: the step is the process's, not the battle's.
    fx->scene()->removeAllChildren(true);
    fx->step();
    open(0, level);
    if (!logic) return nullptr;
    // The prop bar's menu with its eight items, when the bar itself has not
    // made it.
    if (!logic->childWithTag(GameLogic::kTagPropBarMenu)) {
      engine::Menu* menu = engine::Menu::create();
      for (int kind = 0; kind < 8; ++kind) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setTag(kind);
        menu->addChild(item, 0, kind);
      }
      logic->addChild(menu, 1, GameLogic::kTagPropBarMenu);
    }
    return logic;
  }

  int& step() const { return Global::instance()->guideStep; }
  engine::Node* node(int tag) const { return logic->childWithTag(tag); }
  engine::Menu* bar() const { return dynamic_cast<engine::Menu*>(node(GameLogic::kTagPropBarMenu)); }

  // The kinds of the prop bar whose items are enabled.
  std::vector<int> enabledItems() const {
    std::vector<int> kinds;
    for (const auto& child : bar()->getChildren())
      if (auto* item = dynamic_cast<engine::MenuItem*>(child.get()); item && item->isEnabled())
        kinds.push_back(item->getTag());
    return kinds;
  }

  // Whether the battle's frame update runs (the node is not paused).
  bool updateRuns() {
    std::vector<std::string> steps;
    GameLogic::setStepObserver(observe, &steps);
    fx->step(1, kFrame);
    GameLogic::setStepObserver(nullptr, nullptr);
    return std::find(steps.begin(), steps.end(), "drawForceSys") != steps.end();
  }

  static Vec2 centreOf(const engine::Node* n) {
    const engine::Rect box = n->boundingBox();
    return box.origin + Vec2(box.size.width / 2, box.size.height / 2);
  }
  // The centre of the step's bubble once it has grown in.
  Vec2 bubbleCentre() {
    fx->step(40, kFrame);
    engine::Node* bubble = node(GameLogic::kTagGuideBubble);
    EXPECT_NE(bubble, nullptr) << "step " << step();
    return bubble ? centreOf(bubble) : Vec2(-1, -1);
  }

  bool runUntilStep(int wanted, int limit) {
    for (int i = 0; i < limit && step() != wanted; ++i) fx->step(1, kFrame);
    return step() == wanted;
  }

  // The placement hint of tile (8, 4), as the prop bar shows it when the
  // roadblock is pressed.
  void showRoadblockHint() {
    if (node(GameLogic::kTagRoadblockHint)) return;
    engine::Sprite* hint = engine::Sprite::createWithFrameName("game_prop_tip.png");
    hint->setAnchorPoint(Vec2(0, 0));
    hint->setPosition(map->positionForTileCoord(Vec2(8, 4)) + Vec2(100, 0));
    logic->addChild(hint, 0, GameLogic::kTagRoadblockHint);
  }

  void expectShown(std::initializer_list<int> tags, bool shown) const {
    for (int tag : tags) EXPECT_EQ(node(tag) != nullptr, shown) << "tag " << tag << " at step " << step();
  }
};

constexpr auto kDim = GameLogic::kTagGuideDim;
constexpr auto kBubble = GameLogic::kTagGuideBubble;
constexpr auto kHand = GameLogic::kTagGuideHand;
constexpr auto kMask = GameLogic::kTagGuideMask;
constexpr auto kIcon = GameLogic::kTagGuideIcon;

// The gate over (mode, level, step) with none of the steps' nodes on the
// battle: true hands the touch to the battle, false keeps it. A node a test
// needs that is absent counts as not hit, and the step stays.
TEST_F(TutorialTest, TheTouchGate) {
  struct Case {
    int mode, level, step;
    bool toBattle;
  } cases[] = {
      {1, 1, 0, true},   {1, 2, 12, true},  {0, 3, 13, true},  {0, 7, 0, true},   {0, 2, 12, false},
      {0, 2, 13, false}, {0, 2, 14, false}, {0, 2, 15, false}, {0, 2, 19, true},  {0, 2, -1, true},
      {0, 2, 0, true},   {0, 1, 1, true},   {0, 1, 3, true},   {0, 1, 5, true},   {0, 1, 11, true},
      {0, 1, 91, true},  {0, 1, 0, false},  {0, 1, 2, false},  {0, 1, 4, false},  {0, 1, 9, false},
      {0, 1, 10, false}, {0, 1, -1, false}, {0, 1, 8, false},  {0, 1, 90, false}, {0, 1, 12, false},
  };
  ASSERT_NE(openStory(1), nullptr);
  for (const Case& c : cases) {
    game->gameMode = c.mode;
    game->level = c.level;
    step() = c.step;
    EXPECT_EQ(logic->guideTouch(Vec2(400, 200)), c.toBattle) << c.mode << "/" << c.level << "/" << c.step;
    EXPECT_EQ(step(), c.step) << "nothing to hit, no step taken";
  }
}

// Level 1 from the first spawn to the hail: each step with what shows, the
// touch that leaves it and where that touch goes. Steps that wait on other
// rules (the end of wave 1, the prop bar's presses) are driven through the
// calls those rules make.
TEST_F(TutorialTest, TheFirstLevelStepByStep) {
  ASSERT_NE(openStory(1), nullptr);
  if (!game->weapon) {
    auto* held = new Weapon();
    game->setWeapon(held);
    held->release();
  }
  runCountdown();
  EXPECT_FALSE(logic->guideTouch(Vec2(400, 200))) << "no step yet: level-1 touches do nothing";

  // Step 0: the first monster of wave 1.
  ASSERT_TRUE(runUntilStep(0, 600));
  EXPECT_EQ(logic->spawnIndex, 1);
  expectShown({kDim, kBubble, kHand, kMask}, true);
  EXPECT_FALSE(bar()->isTouchEnabled());
  EXPECT_FALSE(updateRuns());
  Enemy* first = logic->enemyArray->at(0);
  const engine::Rect body = first->body->boundingBox();
  struct Miss {
    Vec2 point;
    const char* why;
  } misses[] = {{Vec2(body.origin.x - 40, body.origin.y), "left of the widened box"},
                {Vec2(body.origin.x + body.size.width + 40, body.origin.y), "right of it"},
                {Vec2(60, 200), "outside the map"}};
  for (const Miss& m : misses) {
    EXPECT_FALSE(logic->guideTouch(m.point)) << m.why;
    EXPECT_EQ(step(), 0) << m.why;
  }
  EXPECT_FALSE(logic->guideTouch(Vec2(body.origin.x - 25, body.origin.y + 5))) << "widened by 30";
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(first->isTapped);
  EXPECT_FLOAT_EQ(first->stunTime, 0.2f);
  EXPECT_TRUE(game->weapon->isSwinging);
  expectShown({kDim, kBubble, kHand, kMask}, false);
  EXPECT_TRUE(bar()->isTouchEnabled());
  EXPECT_TRUE(updateRuns());
  EXPECT_TRUE(logic->guideTouch(Vec2(400, 200))) << "step 1 hands touches to the battle";

  // Step 2: the rage gauge, at the second spawn of wave 1.
  ASSERT_TRUE(runUntilStep(2, 600));
  EXPECT_EQ(logic->spawnIndex, 2);
  EXPECT_TRUE(logic->isStopped);
  EXPECT_EQ(logic->rageBar->getZOrder(), 2);
  EXPECT_EQ(logic->flameBatch->getZOrder(), 3);
  EXPECT_TRUE(updateRuns()) << "stopped, not paused";
  EXPECT_FALSE(logic->guideTouch(Vec2(600, 100))) << "off the bubble";
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 3);
  EXPECT_FALSE(logic->isStopped);
  EXPECT_EQ(logic->rageBar->getZOrder(), 0);
  EXPECT_EQ(logic->flameBatch->getZOrder(), 1);
  expectShown({kDim, kBubble, kHand}, false);

  // Step 4: the end of wave 1.
  logic->guideWaveEndStep();
  EXPECT_EQ(step(), 4);
  EXPECT_FALSE(updateRuns());
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 5);
  EXPECT_TRUE(updateRuns());

  // Step 8: wave 2 starts with the roadblock gift.
  game->propCount[3] = 0;
  game->waveNumber = 2;
  logic->waveState = 0;
  fx->step(1, kFrame);
  EXPECT_EQ(step(), 8);
  EXPECT_EQ(game->propCount[3], 1);
  EXPECT_EQ(enabledItems(), std::vector<int>{3});
  expectShown({kDim, kBubble, kHand, kMask, kIcon}, true);
  EXPECT_FALSE(updateRuns());
  EXPECT_FALSE(logic->guideTouch(Vec2(400, 200))) << "only the roadblock button leaves step 8";

  // Step 9: the roadblock pressed; its hints show.
  logic->selectedProp = 3;
  showRoadblockHint();
  logic->guidePropPressed(3);
  EXPECT_EQ(step(), 9);
  EXPECT_EQ(enabledItems().size(), 8u);
  EXPECT_FALSE(bar()->isTouchEnabled());
  expectShown({kBubble, kHand, kMask, kDim}, true);
  expectShown({kIcon}, false);
  EXPECT_EQ(node(GameLogic::kTagRoadblockHint)->getZOrder(), 2);
  const Vec2 tile84 = centreOf(node(GameLogic::kTagRoadblockHint));
  EXPECT_FALSE(logic->guideTouch(tile84 - Vec2(60, 0))) << "the next tile";
  EXPECT_EQ(step(), 9);
  EXPECT_TRUE(logic->guideTouch(tile84)) << "the battle touch places the roadblock on (8, 4)";
  EXPECT_EQ(step(), 10);
  EXPECT_EQ(node(GameLogic::kTagRoadblockHint)->getZOrder(), 0);
  EXPECT_FALSE(updateRuns()) << "still paused under the next bubble";

  // Step 10 to 11.
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 11);
  EXPECT_TRUE(updateRuns());
  EXPECT_TRUE(bar()->isTouchEnabled());
  expectShown({kDim, kBubble, kHand}, false);

  // Step 90: the tenth spawn of wave 4 with the hail gift.
  engine::SettingsStore::instance().setBool("isUnlockHail", false);
  for (int tag : {GameLogic::kTagHailCover, GameLogic::kTagHailLock})
    if (!node(tag)) logic->addChild(engine::Sprite::create(), 3, tag);  // the bar covers the locked hail
  game->propCount[5] = 0;
  game->waveNumber = 4;
  logic->spawnIndex = 9;
  logic->guideSpawnStep();
  EXPECT_EQ(step(), 90);
  EXPECT_EQ(game->propCount[5], 1);
  EXPECT_EQ(enabledItems(), std::vector<int>{5});
  expectShown({kDim, kBubble, kHand, kMask, kIcon}, true);
  EXPECT_FALSE(updateRuns());

  // Step 91: the hail pressed.
  logic->guidePropPressed(5);
  EXPECT_EQ(step(), 91);
  EXPECT_TRUE(engine::SettingsStore::instance().getBool("isUnlockHail", false));
  expectShown({kDim, kBubble, kHand, kMask, kIcon, GameLogic::kTagHailCover, GameLogic::kTagHailLock}, false);
  EXPECT_EQ(enabledItems().size(), 8u);
  EXPECT_TRUE(updateRuns());
  EXPECT_TRUE(logic->guideTouch(Vec2(400, 200)));
}

// Level 2: the eleventh spawn of wave 1 brings the rain of fire; touches are
// kept until the wave ends; two bubbles follow, and the flag is saved.
TEST_F(TutorialTest, TheSecondLevelTeachesTheRainOfFireOnce) {
  ASSERT_NE(openStory(2), nullptr);
  Global::instance()->passInfos[1].unlocked = 1;  // the bar lets the rain through once level 1 is won
  game->newGuide[0] = false;
  engine::SettingsStore::instance().setBool("newGuide0", false);
  runCountdown();
  EXPECT_TRUE(logic->guideTouch(Vec2(400, 200))) << "no step yet: level-2 touches go to the battle";
  game->propCount[6] = 0;

  ASSERT_TRUE(runUntilStep(12, 60 * 20));
  EXPECT_EQ(logic->spawnIndex, 11);
  EXPECT_EQ(game->propCount[6], 1);
  EXPECT_EQ(enabledItems(), std::vector<int>{6});
  expectShown({kDim, kBubble, kHand, kMask, kIcon}, true);
  EXPECT_FALSE(updateRuns());
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 12);

  logic->guidePropPressed(6);
  EXPECT_EQ(step(), 13);
  EXPECT_TRUE(game->newGuide[0]);
  EXPECT_TRUE(engine::SettingsStore::instance().getBool("newGuide0", false));
  EXPECT_TRUE(updateRuns());
  EXPECT_EQ(enabledItems().size(), 8u);
  expectShown({kDim, kBubble, kHand, kMask, kIcon}, false);
  EXPECT_FALSE(logic->guideTouch(Vec2(400, 200))) << "no battle touch until the wave ends";

  logic->guideWaveEndStep();
  EXPECT_EQ(step(), 14);
  EXPECT_FALSE(updateRuns());
  EXPECT_FALSE(bar()->isTouchEnabled());
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 15);
  expectShown({kDim, kBubble, kHand}, true);
  EXPECT_FALSE(logic->guideTouch(bubbleCentre()));
  EXPECT_EQ(step(), 19);
  expectShown({kDim, kBubble, kHand}, false);
  EXPECT_TRUE(updateRuns());
  EXPECT_TRUE(bar()->isTouchEnabled());
  EXPECT_TRUE(logic->guideTouch(Vec2(400, 200)));
}

TEST_F(TutorialTest, ASecondPlayOfLevelTwoHasNoRainLesson) {
  ASSERT_NE(openStory(2), nullptr);
  game->newGuide[0] = true;
  runCountdown();
  for (int i = 0; i < 60 * 20 && logic->spawnIndex < 12; ++i) fx->step(1, kFrame);
  EXPECT_GE(logic->spawnIndex, 12);
  EXPECT_EQ(step(), -1);
  EXPECT_TRUE(updateRuns());
  EXPECT_TRUE(logic->guideTouch(Vec2(400, 200)));
}

// Steps whose target is missing are passed over, so that nothing holds the
// battle; and step 14 only comes on level 2.
TEST_F(TutorialTest, AStepWithoutItsTargetIsSkipped) {
  struct Case {
    const char* what;
    int level, wave, spawnIndex, stepBefore;
    std::function<void(GameLogic*, GameMap*)> arrange;
    std::function<void(GameLogic*)> trigger;
    int stepAfter;
  } cases[] = {
      {"a prop holds tile (8, 4) at wave 2", 1, 2, 0, 5,
       [](GameLogic*, GameMap* m) { setGridCell(m->propGrid, 8, 4, 1); }, [](GameLogic* l) { l->guideRoadblockStep(); },
       11},
      {"no hint on (8, 4) when the roadblock is pressed", 1, 2, 0, 8, nullptr,
       [](GameLogic* l) { l->guidePropPressed(3); }, 11},
      {"no prop bar at the roadblock lesson", 1, 2, 0, 5,
       [](GameLogic* l, GameMap*) { l->removeChildWithTag(GameLogic::kTagPropBarMenu); },
       [](GameLogic* l) { l->guideRoadblockStep(); }, 11},
      {"no prop bar at the hail lesson", 1, 4, 9, 11,
       [](GameLogic* l, GameMap*) { l->removeChildWithTag(GameLogic::kTagPropBarMenu); },
       [](GameLogic* l) { l->guideSpawnStep(); }, 91},
      {"no prop bar at the rain lesson", 2, 1, 10, -1,
       [](GameLogic* l, GameMap*) { l->removeChildWithTag(GameLogic::kTagPropBarMenu); },
       [](GameLogic* l) { l->guideSpawnStep(); }, 19},
      {"a later level's wave ends during step 13", 3, 1, 0, 13, nullptr, [](GameLogic* l) { l->guideWaveEndStep(); },
       13},
      {"the rage reaches 1.2 only after the third spawn", 1, 1, 3, 1, [](GameLogic* l, GameMap*) { l->rageGauge = 2; },
       [](GameLogic* l) { l->guideRageStep(); }, 1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(openStory(c.level), nullptr);
    runCountdown();
    fx->step(1, kFrame);  // wave 1 starts
    logic->spawnEnabled = false;
    game->newGuide[0] = false;
    game->waveNumber = c.wave;
    logic->spawnIndex = c.spawnIndex;
    if (c.stepBefore == 8) {
      logic->guideRoadblockStep();
      ASSERT_EQ(step(), 8) << c.what;
    }
    step() = c.stepBefore;
    if (c.arrange) c.arrange(logic, map);
    c.trigger(logic);
    EXPECT_EQ(step(), c.stepAfter) << c.what;
    EXPECT_TRUE(updateRuns()) << c.what;
    EXPECT_FALSE(logic->isStopped) << c.what;
    expectShown({kDim, kBubble, kHand, kMask, kIcon}, false);
  }
}

// tutorial_step0.png in the build folder: the first monster of level 1
// under the spotlight, with the bubble and the hand pointing at it.
TEST_F(TutorialTest, ScreenshotOfTheFirstStep) {
  std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
  if (!backend) GTEST_SKIP() << "no headless renderer";
  fx->director().setBackend(backend.get());
  ASSERT_NE(openStory(1), nullptr);
  runCountdown();
  ASSERT_TRUE(runUntilStep(0, 600));
  fx->step(45, kFrame);
  engine::formats::Image shot;
  shot.rgba = backend->readPixels(&shot.width, &shot.height);
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(engine::formats::writePng(std::string(std::getenv("QV_TEST_ROOT")) + "/tutorial_step0.png", shot));
  fx->director().setBackend(&fx->backend());
}

}  // namespace
