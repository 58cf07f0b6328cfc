#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "battle/Enemy.h"
#include "battle_fixture.h"
#include "engine/scene/sprite.h"
#include "engine/text/truetype_label.h"

using quvora::Enemy;
using quvora::GameLogic;
using quvora::GameRandomHooks;
using quvora::setGameRandomHooks;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

// Draws come from `queued` first, then all answer `fallback`.
std::deque<long> queued;
long fallback = 0;
long fakeDraw() {
  if (queued.empty()) return fallback;
  const long d = queued.front();
  queued.pop_front();
  return d;
}

class TalkTest : public battle_testing::BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    if (!fx) return;
    queued.clear();
    fallback = 0;
  }
  void TearDown() override {
    realDraws();
    BattleFixture::TearDown();
  }

  // From here on the battle draws fakeDraw.
  void fakeDraws(long answer) {
    fallback = answer;
    if (faking) return;
    GameRandomHooks hooks;
    hooks.draw = fakeDraw;
    previous = setGameRandomHooks(hooks);
    faking = true;
  }
  void realDraws() {
    if (faking) setGameRandomHooks(previous);
    faking = false;
  }

  // A story battle past its countdown, the talk settled as a wave start
  // draws it, without spawning of its own.
  void openTalking(int level, int monsterMax = 4, int vegetableMax = 2) {
    open(0, level);
    runCountdown();
    fx->step(1, kFrame);  // the first wave starts
    logic->spawnEnabled = false;
    logic->monsterTalkInterval = 1;
    logic->monsterTalkMax = monsterMax;
    logic->vegetableTalkInterval = 1;
    logic->vegetableTalkMax = vegetableMax;
    logic->monsterTalkTimer = 0;
    logic->vegetableTalkTimer = 0;
  }

  Enemy* addMonster(Vec2 at) {
    auto* enemy = new Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->hitPoints = 1000;
    enemy->initEnemy();
    enemy->body->setPosition(at);
    enemy->talkIndex = static_cast<int>(logic->enemyArray->count());
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    return enemy;
  }

  engine::Node* bubbleOf(const Enemy* e) const { return logic->childWithTag(GameLogic::monsterTalkTag(e)); }

  static std::string textOf(engine::Node* bubble) {
    for (const auto& child : bubble->getChildren())
      if (auto* label = dynamic_cast<engine::TrueTypeLabel*>(child.get())) return label->getString();
    return {};
  }

  GameRandomHooks previous;
  bool faking = false;
};

// The first wave draws the intervals and quotas from the battle's
// generator, in the order interval, quota, interval, quota.
TEST_F(TalkTest, AWaveStartDrawsTheTalkFromTheGenerator) {
  open(0, 2);
  runCountdown();
  fakeDraws(0);
  queued = {7, 2, 11, 1};  // the largest of each range
  fx->step(1, kFrame);
  EXPECT_EQ(logic->monsterTalkInterval, 11.0f);
  EXPECT_EQ(logic->monsterTalkMax, 4);
  EXPECT_EQ(logic->vegetableTalkInterval, 17.0f);
  EXPECT_EQ(logic->vegetableTalkMax, 2);
  EXPECT_EQ(logic->monsterTalkCount, 0);
  EXPECT_EQ(logic->vegetableTalkCount, 0);
}

// On the first story level nobody talks, with every draw a success; from
// level 2 the same battle talks.
TEST_F(TalkTest, TheFirstStoryLevelStaysSilent) {
  for (int level : {1, 2}) {
    GameLogic::setTutorialEnabled(false);
    openTalking(level);
    fakeDraws(0);
    addMonster(Vec2(300, 200));
    for (int i = 0; i < 600; ++i) logic->showTalk(0.1f);
    const bool anyBubble = logic->childWithTag(GameLogic::kTagVegetableTalk) ||
                           logic->childWithTag(GameLogic::kTagMonsterTalk) || logic->monsterTalkCount > 0 ||
                           logic->vegetableTalkCount > 0;
    EXPECT_EQ(anyBubble, level == 2) << "level " << level;
    realDraws();
  }
}

// Quotas: no monster speaks twice, monster lines stop at the quota, and the
// vegetable speaks at most its quota a wave even after its bubble is gone.
TEST_F(TalkTest, QuotasHoldOverAWave) {
  struct Case {
    int monsterMax, vegetableMax, monsters;
  } cases[] = {{2, 1, 4}, {4, 2, 3}, {3, 1, 1}};
  for (const Case& c : cases) {
    realDraws();
    openTalking(2, c.monsterMax, c.vegetableMax);
    fakeDraws(0);
    for (int i = 0; i < c.monsters; ++i) addMonster(Vec2(200.0f + 60 * i, 200));
    int vegetableBubbles = 0;
    bool vegetableShown = false;
    for (int i = 0; i < 300; ++i) {
      logic->showTalk(0.1f);
      const bool shown = logic->childWithTag(GameLogic::kTagVegetableTalk) != nullptr;
      vegetableBubbles += shown && !vegetableShown;
      vegetableShown = shown;
    }
    int talked = 0;
    for (const Enemy* e : *logic->enemyArray) talked += e->talked;
    const int expected = std::min(c.monsterMax, c.monsters);
    EXPECT_EQ(talked, expected);
    EXPECT_EQ(logic->monsterTalkCount, expected) << "one line per monster";
    EXPECT_EQ(logic->vegetableTalkCount, c.vegetableMax);
    EXPECT_EQ(vegetableBubbles, c.vegetableMax);
  }
}

// A failed draw still restarts the interval, and says nothing.
TEST_F(TalkTest, AFailedDrawRestartsTheInterval) {
  openTalking(2);
  fakeDraws(1);  // 1 % 5 and 1 % 3 both fail
  logic->monsterTalkInterval = 4;
  logic->vegetableTalkInterval = 6;
  addMonster(Vec2(300, 200));
  for (int i = 0; i < 4; ++i) logic->showTalk(1.0f);
  EXPECT_EQ(logic->monsterTalkTimer, 0.0f);
  EXPECT_EQ(logic->vegetableTalkTimer, 4.0f);
  for (int i = 0; i < 2; ++i) logic->showTalk(1.0f);
  EXPECT_EQ(logic->monsterTalkTimer, 2.0f);
  EXPECT_EQ(logic->vegetableTalkTimer, 0.0f);
  EXPECT_EQ(logic->monsterTalkCount + logic->vegetableTalkCount, 0);
  EXPECT_FALSE(logic->enemyArray->at(0)->talked);
}

// The vegetable's line: a hint while all six are there, a cry below, at the
// middle plot + (10, 30).
TEST_F(TalkTest, TheVegetableHintsThenCries) {
  struct Case {
    int left;
    long draw;
    const char* text;
  } cases[] = {{6, 3, GameLogic::vegetableHintTexts[3]},
               {6, 7, GameLogic::vegetableHintTexts[7]},
               {5, 1, GameLogic::vegetableCryTexts[1]},
               {1, 2, GameLogic::vegetableCryTexts[0]}};
  openTalking(2);
  fakeDraws(0);
  for (const Case& c : cases) {
    logic->removeChildWithTag(GameLogic::kTagVegetableTalk);
    logic->vegetableTalkCount = 0;
    logic->vegetablesLeft = c.left;
    queued = {0, c.draw};
    logic->vegetable_talk();
    engine::Node* bubble = logic->childWithTag(GameLogic::kTagVegetableTalk);
    ASSERT_NE(bubble, nullptr) << c.left;
    EXPECT_EQ(textOf(bubble), c.text);
    EXPECT_EQ(bubble->getZOrder(), 4);
    EXPECT_EQ(bubble->getPosition(), logic->plotPoints[1] + Vec2(10, 30)) << "before it rises";
  }
  logic->removeChildWithTag(GameLogic::kTagVegetableTalk);
  logic->vegetableTalkCount = 0;
  logic->vegetablesLeft = 0;
  logic->vegetable_talk();
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagVegetableTalk), nullptr) << "no vegetables, no line";
}

// A bubble grows in, follows its monster at (0, 55) above it, is gone at
// 3 s of age, and goes in the same frame as its monster dies.
TEST_F(TalkTest, ABubbleFollowsItsMonsterAndGoesWithIt) {
  openTalking(2);
  fakeDraws(0);
  logic->monsterTalkInterval = 100;
  logic->vegetableTalkInterval = 100;
  Enemy* walker = addMonster(Vec2(300, 200));
  Enemy* carrier = addMonster(Vec2(400, 200));
  carrier->carrying = true;
  queued = {0, 5};
  logic->monster_talk();
  engine::Node* bubble = bubbleOf(walker);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(textOf(bubble), GameLogic::monsterApproachTexts[5]);
  EXPECT_EQ(bubble->getScale(), 0.0f) << "it grows in";
  queued = {0, 2};
  logic->monster_talk();
  ASSERT_NE(bubbleOf(carrier), nullptr);
  EXPECT_EQ(textOf(bubbleOf(carrier)), GameLogic::monsterCarryTexts[2]);

  fx->step(40, kFrame);  // the grow-in ends
  EXPECT_EQ(bubble->getScale(), 1.0f);
  walker->body->setPosition(Vec2(250, 150));
  logic->showTalk(0.5f);
  EXPECT_EQ(bubble->getPosition(), Vec2(250, 205));

  ASSERT_NE(bubbleOf(carrier), nullptr);
  carrier->isDead = true;
  logic->showTalk(0.01f);
  EXPECT_EQ(bubbleOf(carrier), nullptr) << "gone with its monster";

  walker->talkAge = 0;
  for (int i = 0; i < 5; ++i) logic->showTalk(0.5f);
  EXPECT_NE(bubbleOf(walker), nullptr) << "2.5 s old";
  logic->showTalk(0.5f);
  EXPECT_EQ(bubbleOf(walker), nullptr) << "3.0 s old";
  EXPECT_EQ(logic->monsterTalkCount, 2);
}

// Every line the garden and the monsters say fits its bubble's 130 x 50 box
// with the breaks it was written with: no character left alone on a line.
TEST_F(TalkTest, EveryLineFitsItsBubbleWithoutALoneCharacter) {
  std::vector<const char*> texts;
  for (const char* t : GameLogic::vegetableHintTexts) texts.push_back(t);
  for (const char* t : GameLogic::vegetableCryTexts) texts.push_back(t);
  for (const char* t : GameLogic::monsterApproachTexts) texts.push_back(t);
  for (const char* t : GameLogic::monsterCarryTexts) texts.push_back(t);
  open(0, 2);
  ASSERT_NE(logic, nullptr);
  int tag = 5000;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    engine::Sprite* bubble = logic->talk(logic, text, tag++, engine::Vec2(400, 240), engine::Vec2(0, 0));
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->getChildrenCount(), 1u);
    auto* label = dynamic_cast<engine::TrueTypeLabel*>(bubble->getChildren().front().get());
    ASSERT_NE(label, nullptr);
    const std::string source(text);
    const std::size_t breaks = static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n'));
    EXPECT_EQ(label->getLines().size(), breaks + 1) << "wrapped beyond its own breaks";
    EXPECT_EQ(label->getContentSize(), engine::Size(130, 50));
  }
}

}  // namespace
