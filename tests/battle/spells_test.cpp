// Spells: hail freezes, rain of fire and lightning split their damage over
// the living monsters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle_fixture.h"
#include "engine/scene/sprite.h"
#include "state/Records.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::kPassCount;

using battle_testing::kFrame;
using engine::Vec2;

namespace {

void countStep(const char* step, void* context) {
  auto* counts = static_cast<std::vector<std::string>*>(context);
  counts->push_back(step);
}

class SpellsTest : public battle_testing::BattleFixture {
 protected:
  // A running battle of level 2 whose own waves spawn nothing.
  void openQuietBattle() {
    open(0, 2);
    runCountdown();
    fx->step(1, kFrame);  // the first wave starts
    logic->spawnEnabled = false;
    logic->deleteArrayOfObject();
  }

  Enemy* addMonster(float hp = 10000, bool boss = false) {
    auto* enemy = new Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->isBoss = boss;
    enemy->speed = 60;
    enemy->hitPoints = hp;
    enemy->initEnemy();
    enemy->body->setPosition(Vec2(400, 200));
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    return enemy;
  }

  void seconds(float s) { fx->step(static_cast<int>(s * 60 + 0.5f), kFrame); }
};

TEST_F(SpellsTest, RainOfFireSplitsItsDamageOverTheLiving) {
  struct Case {
    int living;
    int dead;
    float share;
  };
  for (const Case& c : {Case{3, 0, 1673}, Case{7, 2, 717}, Case{1, 1, 5020}, Case{0, 2, 0}}) {
    SCOPED_TRACE(c.living);
    openQuietBattle();
    std::vector<Enemy*> alive;
    for (int i = 0; i < c.living; ++i) alive.push_back(addMonster());
    for (int i = 0; i < c.dead; ++i) addMonster()->isDead = true;
    logic->rainOfFireEffect();
    for (Enemy* e : alive) {
      EXPECT_EQ(e->hitPoints, 10000 - c.share);
      EXPECT_TRUE(e->justHurt);
    }
    for (Enemy* e : *logic->enemyArray)
      if (e->isDead) {
        EXPECT_EQ(e->hitPoints, 10000) << "the dead are left alone";
      }
    fx->scene()->removeAllChildren(true);
    fx->step();
  }
}

// The damage lands 3.0 s after the cast, once, and may kill.
TEST_F(SpellsTest, RainOfFireLandsAfterThreeSeconds) {
  openQuietBattle();
  Enemy* weak = addMonster(2000);
  Enemy* strong = addMonster(10000);
  logic->startRainOfFire();
  seconds(2.9f);
  EXPECT_EQ(strong->hitPoints, 10000);
  EXPECT_FALSE(logic->rainRunning) << "the fall ends after 2 s";
  seconds(0.2f);
  EXPECT_EQ(strong->hitPoints, 10000 - 2510);
  EXPECT_TRUE(weak->isDead);
  seconds(3);
  EXPECT_EQ(strong->hitPoints, 10000 - 2510) << "one share per cast";
}

// Every monster dies before the landing: the share has nobody to go to.
TEST_F(SpellsTest, RainOfFireWithNobodyLeftDoesNothing) {
  openQuietBattle();
  Enemy* e = addMonster();
  logic->startRainOfFire();
  seconds(1);
  e->isDead = true;
  seconds(2.5f);
  EXPECT_TRUE(logic->rainDamageDone);
  EXPECT_EQ(e->hitPoints, 10000);
}

TEST_F(SpellsTest, LightningStrikesEachMarkedMonster) {
  openQuietBattle();
  std::vector<Enemy*> four;
  for (int i = 0; i < 4; ++i) four.push_back(addMonster());
  logic->markLightning();
  EXPECT_TRUE(logic->lightningRunning);
  // 6 frames of 0.08 s: the hit comes with the twelfth 0.04 s step.
  for (int i = 0; i < 11; ++i) logic->drawWOfH(0.04f);
  EXPECT_EQ(four[0]->hitPoints, 10000);
  ASSERT_NE(four[0]->body->childWithTag(GameLogic::kTagLightning + 0), nullptr);
  EXPECT_EQ(four[3]->body->childWithTag(GameLogic::kTagLightning + 3)->getPosition(), Vec2(30, 220));
  logic->drawWOfH(0.04f);
  for (Enemy* e : four) {
    EXPECT_EQ(e->hitPoints, 10000 - 2510);
    EXPECT_FALSE(e->lightningMarked);
    EXPECT_EQ(e->body->childWithTag(GameLogic::kTagLightning + 0), nullptr);
  }
  EXPECT_FALSE(logic->lightningRunning);

  // The first dies of its strike: the others share among three.
  for (Enemy* e : four) e->hitPoints = 10000;
  four[0]->hitPoints = 2000;
  logic->markLightning();
  for (int i = 0; i < 12; ++i) logic->drawWOfH(0.04f);
  EXPECT_TRUE(four[0]->isDead);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(four[i]->hitPoints, 10000 - 3346);
}

// Both marked monsters die some other way (a bomb, a tap) before their
// strikes end: the cast is over, and the frame stops looking for strikes.
TEST_F(SpellsTest, LightningEndsWhenEveryMarkedMonsterDiedAnotherWay) {
  openQuietBattle();
  Enemy* a = addMonster();
  Enemy* b = addMonster();
  for (int u = 0; u < kPassCount; ++u) Global::instance()->passInfos[u].unlocked = 1;
  game->propCount[7] = 1;
  logic->pressProp(7);
  ASSERT_TRUE(logic->lightningRunning);
  ASSERT_TRUE(a->lightningMarked && b->lightningMarked);
  fx->step(3, kFrame);
  a->isDead = b->isDead = true;
  std::vector<std::string> steps;
  GameLogic::setStepObserver(countStep, &steps);
  fx->step(30, kFrame);
  GameLogic::setStepObserver(nullptr, nullptr);
  EXPECT_FALSE(logic->lightningRunning);
  EXPECT_LE(std::count(steps.begin(), steps.end(), std::string("drawWOfH")), 1);
}

// A monster that comes during a strike is not struck but lowers each share.
TEST_F(SpellsTest, LightningLatecomerCountsButIsNotStruck) {
  openQuietBattle();
  Enemy* a = addMonster(10000, true);
  Enemy* b = addMonster();
  logic->markLightning();
  for (int i = 0; i < 6; ++i) logic->drawWOfH(0.04f);
  EXPECT_EQ(a->body->childWithTag(GameLogic::kTagLightning + 0)->getPosition(), Vec2(60, 220)) << "a boss";
  Enemy* late = addMonster();
  for (int i = 0; i < 6; ++i) logic->drawWOfH(0.04f);
  EXPECT_EQ(a->hitPoints, 10000 - 3346);
  EXPECT_EQ(b->hitPoints, 10000 - 3346);
  EXPECT_EQ(late->hitPoints, 10000);
}

// Hail: the freeze falls 1.75 s after the cast with its ice cover, lasts 5 s
// of running battle, a second cast lengthens it, a later monster is spared.
TEST_F(SpellsTest, HailFreezesTheLivingForFiveSeconds) {
  openQuietBattle();
  Enemy* monster = addMonster();
  Enemy* boss = addMonster(10000, true);
  logic->startHail();
  seconds(1.7f);
  EXPECT_FALSE(monster->isFrozen);
  seconds(0.1f);
  EXPECT_TRUE(monster->isFrozen);
  EXPECT_TRUE(boss->isFrozen);
  engine::Node* ice = monster->body->childWithTag(GameLogic::kTagIce);
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ice->getPosition(), Vec2(30, 35));
  EXPECT_EQ(ice->getScale(), 0.5f);
  engine::Node* bossIce = boss->body->childWithTag(GameLogic::kTagIce);
  ASSERT_NE(bossIce, nullptr);
  EXPECT_EQ(bossIce->getPosition(), Vec2(60, 50));
  EXPECT_EQ(bossIce->getScale(), 1.0f);
  EXPECT_EQ(ice->getChildrenCount(), 1u) << "the glow";

  Enemy* late = addMonster();
  // Stopped time does not thaw.
  logic->isStopped = true;
  seconds(2);
  logic->isStopped = false;
  EXPECT_TRUE(monster->isFrozen);
  seconds(4.8f);  // 5 s of running time from the landing
  EXPECT_TRUE(monster->isFrozen);
  seconds(0.2f);
  EXPECT_FALSE(monster->isFrozen);
  EXPECT_EQ(monster->body->childWithTag(GameLogic::kTagIce), nullptr);
  EXPECT_FALSE(late->isFrozen);
}

TEST_F(SpellsTest, SecondHailLengthensTheFreeze) {
  openQuietBattle();
  Enemy* e = addMonster();
  logic->startHail();
  seconds(1.8f);  // frozen at 1.75
  ASSERT_TRUE(e->isFrozen);
  seconds(1.2f);  // 3.0 s: the first fall is over
  ASSERT_FALSE(logic->hailRunning);
  logic->startHail();  // lands at 4.75 s, the freeze then lasts 10 s from 1.75
  seconds(8.6f);       // 11.6 s
  EXPECT_TRUE(e->isFrozen);
  EXPECT_EQ(e->frozenDuration, 10);
  seconds(0.3f);  // 11.9 s
  EXPECT_FALSE(e->isFrozen);
}

TEST_F(SpellsTest, HailWithNobodyFreezesNothing) {
  openQuietBattle();
  logic->startHail();
  seconds(2.5f);
  EXPECT_TRUE(logic->hailFreezeDone);
  EXPECT_FALSE(logic->hailRunning);
  Enemy* e = addMonster();
  seconds(1);
  EXPECT_FALSE(e->isFrozen);
}

// A stone or fireball every 0.06 s over the 2 s fall; cast together both
// share one clock: the first stops at 1 s, the other falls 2 s more.
TEST_F(SpellsTest, FallingSpellsShareOneClock) {
  openQuietBattle();
  std::vector<std::string> steps;
  GameLogic::setStepObserver(countStep, &steps);
  logic->startHail();
  seconds(2.1f);
  GameLogic::setStepObserver(nullptr, nullptr);
  const auto stones = std::count(steps.begin(), steps.end(), std::string("hailAnimate"));
  EXPECT_GE(stones, 33);
  EXPECT_LE(stones, 35);
  EXPECT_FALSE(logic->hailRunning);

  seconds(2);
  logic->startRainOfFire();
  logic->startHail();
  seconds(1.05f);
  EXPECT_FALSE(logic->rainRunning);
  EXPECT_TRUE(logic->hailRunning);
  seconds(1.9f);
  EXPECT_TRUE(logic->hailRunning);
  seconds(0.15f);
  EXPECT_FALSE(logic->hailRunning);
}

}  // namespace
