#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/WaveTables.h"
#include "combat_fixture.h"
#include "engine/assets/sprite_frame_cache.h"

using quvora::endlessRoundTable;
using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::storyWaveTable;

using engine::Vec2;

namespace {

class CombatTest : public battle_testing::CombatFixture {
 protected:
  // The hit labels on the battle logic node (its z-3 frame sprites).
  int labels(const char* frame) const {
    engine::SpriteFrame* f = engine::SpriteFrameCache::instance().find(frame);
    int n = 0;
    for (const auto& child : logic->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (s && child->getZOrder() == 3 && f && s->isFrameDisplayed(f)) ++n;
    }
    return n;
  }
  int zThreeChildren() const {
    int n = 0;
    for (const auto& child : logic->getChildren()) n += child->getZOrder() == 3;
    return n;
  }
};

// The damage of each weapon at each rage level, and what is left of the gauge.
TEST_F(CombatTest, RageLevelsScaleEachWeaponsBaseDamage) {
  openHeld();
  const int expected[11][4] = {{2, 5, 11, 24},      {31, 69, 151, 333},  {47, 104, 228, 503},  {52, 115, 253, 556},
                               {67, 148, 325, 716}, {60, 133, 292, 643}, {84, 185, 407, 895},  {56, 124, 272, 600},
                               {64, 142, 312, 687}, {78, 173, 380, 837}, {111, 246, 541, 1190}};
  const float gauges[4] = {0.2f, 1.0f, 2.0f, 4.0f};
  for (int id = 0; id < 11; ++id) {
    for (int level = 0; level < 4; ++level) {
      const GameLogic::RageHit hit = logic->rageHit(id, gauges[level] + 0.5f);
      EXPECT_EQ(hit.damage, expected[id][level]) << id << " " << level;
      EXPECT_EQ(hit.level, level) << id;
      EXPECT_NEAR(hit.gaugeLeft, 0.5f, 1e-5f) << id << " " << level;
    }
    EXPECT_EQ(logic->rageHit(id, 0.19f).level, -1) << "below 0.2 nothing is spent";
    EXPECT_EQ(logic->rageHit(id, 12.0f).damage, expected[id][3]) << "a full gauge spends only 4";
  }
}

// A tap strikes the first monster whose box grown by 30 px holds the point;
// the landing takes the table's damage and spends the gauge.
TEST_F(CombatTest, TapLandsTheTablesDamageAndSpendsRage) {
  struct Case {
    int weapon;
    float gauge;
    float hpLost, gaugeLeft;
    int level;
    const char* label;
  } cases[] = {
      {0, 4.0f, 24, 0.0f, 3, "hit_kill.png"},
      {10, 1.5f, 246, 0.5f, 1, "hit_light.png"},
      {10, 0.5f, 111, 0.3f, 0, nullptr},
      {3, 0.19f, 0, 0.19f, 0, nullptr},  // nothing at all (the level stays 0)
      {1, 2.5f, 151, 0.5f, 2, "hit_strength.png"},
  };
  for (const Case& c : cases) {
    openHeld(0, 1, c.weapon);
    Enemy* e = addMonster(Vec2(300, 200));
    logic->rageGauge = c.gauge;
    const Vec2 edge(e->body->boundingBox().maxX() + 25, 200);
    ASSERT_EQ(logic->strikeAt(edge), e) << c.weapon;
    EXPECT_TRUE(weapon()->isSwinging);
    EXPECT_EQ(weapon()->tapPoint, edge);
    hold();
    land();
    EXPECT_FLOAT_EQ(e->hitPoints, 1000 - c.hpLost) << c.weapon << " " << c.gauge;
    EXPECT_NEAR(logic->rageGauge, c.gaugeLeft, 1e-5f) << c.weapon << " " << c.gauge;
    EXPECT_EQ(logic->rageLevel, c.level);
    for (const char* l : {"hit_light.png", "hit_strength.png", "hit_kill.png"})
      EXPECT_EQ(labels(l), c.label && std::string(c.label) == l ? 1 : 0) << l;
  }
}

// Per weapon: the stun a strike sets, and whether it bleeds, marks an area
// or neither.
TEST_F(CombatTest, EachWeaponsStrikeSetsItsStunAndEffect) {
  struct Row {
    float stun;
    bool bleeds;
    int areaMax;  // 0: a single target
  } rows[11] = {{0.2f, false, 0}, {0.2f, false, 0}, {0.2f, false, 0}, {0.4f, false, 0},
                {0.2f, false, 0}, {1.0f, false, 0}, {0.2f, false, 0}, {0.2f, true, 0},
                {0.2f, false, 3}, {0.2f, false, 3}, {0.2f, false, 5}};
  for (int id = 0; id < 11; ++id) {
    openHeld(0, 1, id);
    logic->areaHitMax = 0;
    Enemy* e = addMonster(Vec2(300, 200));
    ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), e);
    EXPECT_TRUE(e->isTapped);
    EXPECT_FALSE(e->hitApplied);
    EXPECT_FLOAT_EQ(e->stunTime, rows[id].stun) << id;
    EXPECT_EQ(e->weapon7Effect, rows[id].bleeds) << id;
    EXPECT_FLOAT_EQ(e->bleedDuration, rows[id].bleeds ? 6.0f : 0.0f);
    EXPECT_EQ(logic->areaHitMax, rows[id].areaMax) << id;
    EXPECT_EQ(e->weapon8Effect, id == 8);
    EXPECT_EQ(e->weapon9Effect, id == 9);
    EXPECT_EQ(e->weapon10Effect, id == 10);
  }
}

TEST_F(CombatTest, StrikeNeedsTheMapAFreeWeaponAndARunningBattle) {
  openHeld();
  Enemy* e = addMonster(Vec2(300, 200));
  const Vec2 beyond(e->body->boundingBox().maxX() + 35, 200);
  EXPECT_EQ(logic->strikeAt(beyond), nullptr) << "35 px off the body misses";
  EXPECT_TRUE(weapon()->isSwinging) << "and swings at the point";
  EXPECT_EQ(logic->strikeAt(Vec2(300, 200)), nullptr) << "a tap during a swing does nothing";
  EXPECT_FALSE(e->isTapped);
  weapon()->isSwinging = false;
  logic->isStopped = true;
  EXPECT_EQ(logic->strikeAt(Vec2(300, 200)), nullptr);
  EXPECT_FALSE(weapon()->isSwinging);
  logic->isStopped = false;
  logic->selectedProp = 0;
  EXPECT_EQ(logic->strikeAt(Vec2(300, 200)), nullptr);
  logic->selectedProp = -1;
  EXPECT_EQ(logic->strikeAt(Vec2(50, 200)), nullptr) << "off the map";
  EXPECT_FALSE(weapon()->isSwinging);
}

// The hit lands when the fourth 0.06 s cell ends, on the earliest tapped
// monster only, once; the swing cell shows at the tap + (30, 38).
TEST_F(CombatTest, SwingLandsAfterFourCellsOnTheEarliestTappedMonster) {
  openHeld(0, 1, 2);
  Enemy* first = addMonster(Vec2(300, 200));
  Enemy* second = addMonster(Vec2(300, 200));
  second->isTapped = true;
  logic->rageGauge = 1.0f;
  ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), first);
  hold();
  for (int frame = 0; frame < 15; ++frame) {
    logic->weaponAnimate(1.0f / 64);
    ASSERT_EQ(logic->weaponBatch->getChildrenCount(), 1u);
    EXPECT_EQ(weapon()->swingSprite->getPosition(), Vec2(330, 238));
    const auto* cell = dynamic_cast<engine::Sprite*>(logic->weaponBatch->getChildren()[0].get());
    EXPECT_EQ(cell->getTextureRect(), engine::Rect(200.0f * (frame / 4), 400, 200, 200)) << frame;
  }
  EXPECT_FLOAT_EQ(first->hitPoints, 1000);
  logic->weaponAnimate(1.0f / 64);
  EXPECT_FLOAT_EQ(first->hitPoints, 1000 - 104);
  EXPECT_FLOAT_EQ(second->hitPoints, 1000) << "one monster a swing";
  EXPECT_TRUE(first->hitApplied);
  EXPECT_TRUE(first->isStunned);
  EXPECT_FALSE(weapon()->isSwinging);
  EXPECT_EQ(logic->weaponBatch->getChildrenCount(), 0u);
  EXPECT_EQ(logic->swingFrame, 0);
  EXPECT_FLOAT_EQ(logic->swingTimer, 0);
  land();
  EXPECT_FLOAT_EQ(first->hitPoints, 1000 - 104) << "no second landing without a swing";

  // A swing at empty ground ends the same way and hurts nobody.
  weapon()->isSwinging = true;
  land();
  EXPECT_FALSE(weapon()->isSwinging);
  EXPECT_FLOAT_EQ(second->hitPoints, 1000);
}

// Area hits: nearest first, stable on ties, twelve at most, the first n marked.
TEST_F(CombatTest, AreaHitMarksTheNearestMonstersOfTheWiderBox) {
  openHeld(0, 1, 10);
  Enemy* far = addMonster(Vec2(380, 200));
  Enemy* tieA = addMonster(Vec2(340, 200));
  Enemy* tapped = addMonster(Vec2(300, 200));
  Enemy* tieB = addMonster(Vec2(260, 200));
  Enemy* near = addMonster(Vec2(300, 220));
  Enemy* outside = addMonster(Vec2(600, 200));
  Enemy* dead = addMonster(Vec2(300, 210));
  dead->isDead = true;
  logic->areaHitCount = 0;
  logic->areaHitMax = 5;
  const engine::Rect box = tapped->body->boundingBox();
  tapped->areaRect = engine::Rect(box.minX() - 100, box.minY() - 100, box.size.width + 200, box.size.height + 200);
  logic->rangeHurt(tapped);
  ASSERT_EQ(logic->areaHitCount, 5);
  const std::vector<int> order(logic->areaHitList, logic->areaHitList + 5);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3, 0}));
  for (Enemy* e : {tapped, near, tieA, tieB, far}) EXPECT_TRUE(e->weapon10Effect);
  EXPECT_FALSE(outside->weapon10Effect);
  EXPECT_FALSE(dead->weapon10Effect);

  // Alone in its box, the tapped monster is marked alone, even with max 5.
  outside->weapon10Effect = false;
  logic->areaHitCount = 0;
  outside->areaRect = engine::Rect(550, 150, 100, 100);
  logic->rangeHurt(outside);
  EXPECT_EQ(logic->areaHitCount, 1);
  EXPECT_TRUE(outside->weapon10Effect);

  // Fourteen in the box: twelve listed.
  for (int i = 0; i < 14; ++i) addMonster(Vec2(600, 200));
  logic->areaHitCount = 0;
  logic->rangeHurt(outside);
  EXPECT_EQ(logic->areaHitCount, 12);
}

// Weapon 9, three listed, rage level 2: 190 / 3 = 63 each in the landing
// frame, beside the tapped monster's own 380.
TEST_F(CombatTest, ShockSplitsItsTickOverTheListedMonstersInTheLandingFrame) {
  openHeld(0, 1, 9);
  Enemy* tapped = addMonster(Vec2(300, 200));
  Enemy* a = addMonster(Vec2(340, 200));
  Enemy* b = addMonster(Vec2(260, 200));
  logic->rageGauge = 2.0f;
  ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), tapped);
  EXPECT_EQ(logic->areaHitCount, 3);
  hold();
  land();
  logic->weaponEffect(1.0f / 60);
  EXPECT_FLOAT_EQ(tapped->hitPoints, 1000 - 380 - 63);
  EXPECT_FLOAT_EQ(a->hitPoints, 1000 - 63);
  EXPECT_FLOAT_EQ(b->hitPoints, 1000 - 63);
  for (Enemy* e : {tapped, a, b}) {
    EXPECT_FALSE(e->weapon9Active);
    EXPECT_FALSE(e->weapon9Effect) << "the mark ends at the landing";
    EXPECT_NE(e->body->childWithTag(803), nullptr);
  }
  fx->step(60, 1.0f / 60);
  EXPECT_EQ(tapped->body->childWithTag(803), nullptr) << "the shock picture plays once";
  logic->weaponEffect(1.0f / 60);
  EXPECT_FLOAT_EQ(a->hitPoints, 1000 - 63) << "once";
}

// Two weapon-7 hits: four ticks 3 s apart after the second, a drop every
// 0.5 s; burning ticks each second and ends with its picture.
TEST_F(CombatTest, BleedingAndBurningTickAndEnd) {
  openHeld(0, 1, 7);
  Enemy* e = addMonster(Vec2(300, 200));
  for (int hit = 0; hit < 2; ++hit) {
    logic->isStopped = false;
    logic->rageGauge = 0.2f;
    weapon()->isSwinging = false;
    ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), e);
    hold();
    land();
    e->isStunned = false;
  }
  EXPECT_FLOAT_EQ(e->bleedDuration, 12);
  const float afterHits = e->hitPoints;
  EXPECT_FLOAT_EQ(afterHits, 1000 - 2 * 56);
  const int dropsBefore = zThreeChildren();
  std::vector<int> tickFrames;
  float hp = e->hitPoints;
  for (int frame = 1; frame <= 64 * 15; ++frame) {
    logic->weaponEffect(1.0f / 64);
    if (e->hitPoints != hp) {
      EXPECT_FLOAT_EQ(hp - e->hitPoints, 7) << "row 7, level 0";
      tickFrames.push_back(frame);
      hp = e->hitPoints;
    }
  }
  EXPECT_EQ(tickFrames, (std::vector<int>{192, 384, 576, 768}));
  EXPECT_FALSE(e->weapon7Effect);
  EXPECT_EQ(zThreeChildren() - dropsBefore, 24) << "a drop each 0.5 s of the 12 s";

  // Burning: weapon 8 at level 1, alone: 14 a second for five seconds.
  openHeld(0, 1, 8);
  Enemy* f = addMonster(Vec2(300, 200));
  logic->rageGauge = 1.0f;
  ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), f);
  hold();
  land();
  EXPECT_FLOAT_EQ(f->hitPoints, 1000 - 142);
  EXPECT_TRUE(f->weapon8Active);
  for (int frame = 1; frame <= 64 * 5; ++frame) {
    logic->weaponEffect(1.0f / 64);
    if (frame < 64 * 5) {
      EXPECT_NE(f->body->childWithTag(802), nullptr) << frame;
    }
  }
  EXPECT_FLOAT_EQ(f->hitPoints, 1000 - 142 - 5 * 14);
  EXPECT_FALSE(f->weapon8Active);
  EXPECT_EQ(f->body->childWithTag(802), nullptr);
}

// A tick while the held weapon has no row (changed in the mall) takes the
// effect's own row; a kill by a tick skips the later steps of that frame.
TEST_F(CombatTest, StatusTicksWithoutARowAndKillsBetweenSteps) {
  openHeld(0, 1, 0);
  Enemy* e = addMonster(Vec2(300, 200), 30);
  e->hitApplied = true;
  e->weapon7Effect = true;
  e->bleedDuration = 6;
  e->bleedTimer = 2.99f;
  logic->rageLevel = 1;
  e->weapon10Active = true;
  e->weapon9Active = true;
  logic->weaponEffect(0.02f);
  EXPECT_TRUE(e->isDead) << "31 from row 7, level 1";
  EXPECT_FLOAT_EQ(e->hitPoints, -1);
  EXPECT_TRUE(e->weapon9Active) << "skipped after the kill";
  EXPECT_TRUE(e->weapon10Active);

  for (int held : {0, 5, 7, 8, 9, 10}) {
    weapon()->weaponId = held;
    logic->rageLevel = 2;
    const int row = held >= 7 ? held : 8;
    const int expected[4] = {68, 31, 190, 271};
    EXPECT_EQ(logic->statusDamage(8), expected[row - 7]) << held;
  }
}

// Blood bars show on hurt, hide 5 s after the last one; the fill moves by
// the share of hit points lost. The stun picture: weapon 5, never a boss.
TEST_F(CombatTest, BloodBarsAndStunPictures) {
  struct Case {
    int mode, level, wave;
  } cases[] = {{0, 1, 1}, {0, 9, 4}, {1, 10, 0}};
  for (const Case& c : cases) {
    openHeld(c.mode, c.level, 5);
    game->waveNumber = c.wave;
    const float full = c.mode == 0 ? storyWaveTable[c.level - 1][c.wave - 1][3] : endlessRoundTable[c.level - 1][3];
    Enemy* e = addMonster(Vec2(300, 200), full * 0.75f);
    Enemy* boss = addMonster(Vec2(400, 200), full, true);
    logic->drawEnemyBlood(0.1f);
    EXPECT_FALSE(e->bloodFrame->isVisible());
    e->justHurt = true;
    logic->drawEnemyBlood(0.1f);
    EXPECT_TRUE(e->bloodFrame->isVisible());
    EXPECT_TRUE(e->bloodFill->isVisible());
    const engine::Rect rect = e->bloodFill->getTextureRect();
    EXPECT_NEAR(rect.origin.x, 0.25f * e->bloodSize.width, 1e-3f) << c.mode << " " << c.level;
    EXPECT_EQ(rect.size, e->bloodSize);
    for (int i = 0; i < 49; ++i) logic->drawEnemyBlood(0.1f);
    EXPECT_TRUE(e->bloodFrame->isVisible());
    logic->drawEnemyBlood(0.11f);
    EXPECT_FALSE(e->bloodFrame->isVisible());
    EXPECT_FALSE(e->bloodFill->isVisible());

    e->isStunned = true;
    boss->isStunned = true;
    logic->weaponEffect(0.01f);
    EXPECT_NE(e->body->childWithTag(801), nullptr);
    EXPECT_EQ(boss->body->childWithTag(801), nullptr);
    e->stunOver = true;
    logic->weaponEffect(0.01f);
    EXPECT_EQ(e->body->childWithTag(801), nullptr);
    weapon()->weaponId = 4;
    e->stunOver = false;
    logic->weaponEffect(0.01f);
    EXPECT_EQ(e->body->childWithTag(801), nullptr) << "only with weapon 5";
  }
}

// The hit label jumps from the body by (-60, 60) and goes.
TEST_F(CombatTest, HitLabelJumpsAndGoes) {
  openHeld(0, 1, 1);
  Enemy* e = addMonster(Vec2(300, 200));
  std::set<engine::Node*> hud;  // the bar's covers and locks share z 3
  for (const auto& child : logic->getChildren())
    if (child->getZOrder() == 3) hud.insert(child.get());
  const int before = zThreeChildren();
  logic->forceEffect(e, 2);
  ASSERT_EQ(labels("hit_strength.png"), 1);
  logic->forceEffect(e, 0);
  EXPECT_EQ(zThreeChildren(), before + 1);
  fx->step(7, 1.0f / 60);
  for (const auto& child : logic->getChildren())
    if (child->getZOrder() == 3 && !hud.count(child.get())) {
      EXPECT_EQ(child->getPosition(), Vec2(240, 260));
    }
  fx->step(60, 1.0f / 60);
  EXPECT_EQ(zThreeChildren(), before);
}

}  // namespace

namespace {

// A battle that goes while a struck monster's stun is still running: the
// monster outlives its array in the stun's callback and lets its body go.
TEST_F(CombatTest, BattleGoesWhileAMonsterIsStunned) {
  openHeld(0, 1, 5);
  Enemy* e = addMonster(Vec2(300, 200));
  e->retain();
  ASSERT_EQ(logic->strikeAt(Vec2(300, 200)), e);
  hold();
  land();
  ASSERT_TRUE(e->isStunned);
  fx->scene()->removeAllChildren(true);
  fx->step();
  logic = nullptr;
  EXPECT_EQ(e->body->getParent(), nullptr);
  e->release();
}

}  // namespace
