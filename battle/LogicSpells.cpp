// Spells: hail freezes every monster, rain of fire and lightning split their
// damage over the living monsters.
#include <cstdio>
#include <string>

#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

using engine::Vec2;

constexpr float kHailFreeze = 5.0f;
// This total and the one for lightning are shared among the living monsters, so a single monster
// takes all of it and a crowd little each.
constexpr int kRainDamage = 5020;
constexpr int kLightningDamage = 10040;
constexpr float kStrikeFrame = 0.08f;
constexpr int kStrikeFrames = 6;

// A width of 0 in Global counts as not set, and the director's size is used instead.
engine::Size window() {
  const engine::Size size = Global::instance()->winSize;
  return size.width > 0 ? size : engine::Director::instance().winSize();
}

// The pattern must hold one integer place. It is filled from 0 to count - 1, so a count of 7 needs
// the frames 0 to 6.
engine::Animation* namedFrames(const char* pattern, int count, float delay) {
  engine::Animation* animation = engine::Animation::create(delay);
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, pattern, i);
    animation->addFrameWithName(name);
  }
  return animation;
}

bool living(const Enemy* e) { return e && !e->isDead; }

int livingCount(RetainedArray<Enemy>* enemies) {
  int n = 0;
  for (std::size_t i = 0; i < enemies->count(); ++i) n += living(enemies->at(i)) ? 1 : 0;
  return n;
}

// Only marks the monster dead; it stays in the array, which is why the loops here test living()
// each time.
void hurt(Enemy* e, int share) {
  e->hitPoints -= static_cast<float>(share);
  if (e->hitPoints <= 0) e->isDead = true;
}

}  // namespace

// hailRunning keeps the prop bar from starting a second hail, and hailFreezeDone is reset so that
// the landing stone freezes the monsters once.
void GameLogic::startHail() {
  hailRunning = true;
  hailFreezeDone = false;
  hailAnimate(nullptr);
}

void GameLogic::startRainOfFire() {
  rainRunning = true;
  rainDamageDone = false;
  rainOfFireAnimate(nullptr);
}

// Marks each living monster that is not marked yet; a strike already under way goes on
// undisturbed. lightningRunning is raised only if somebody is alive to be struck.
void GameLogic::markLightning() {
  bool any = false;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!living(e)) continue;
    any = true;
    if (e->lightningMarked) continue;
    e->lightningMarked = true;
    if (e->body) e->body->removeChildWithTag(kTagLightning + static_cast<int>(i));
  }
  if (any) lightningRunning = true;
}

void GameLogic::hailAnimate(char* /*unused*/) {
  noteStep("hailAnimate");
  const engine::Size win = window();
  const long r1 = gameRandom(), r2 = gameRandom();
  // On a window of 800 by 480 the stone starts at x 580 to 1029, above the top edge, and lands 400
  // further left at a height of 40 to 389. The remainders need a window wider than 350 and higher
  // than 130.
  const Vec2 start(static_cast<float>(r1 % static_cast<long>(win.width - 350) + 580), win.height + 320);
  const Vec2 end(start.x - 400, static_cast<float>(r2 % static_cast<long>(win.height - 130) + 40));
  engine::Sprite* stone = engine::Sprite::create();
  stone->setPosition(start);
  addChild(stone, 2);
  // 7 frames of 0.25 s beside a 0.75 s fall: the stone lands after 1.75 s.
  stone->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::Animate::create(namedFrames("hailnew%i.png", 7, 0.25f)),
                              engine::MoveTo::create(0.75f, end), engine::DelayTime::create(1.75f)}),
       engine::CallFuncN::create(this, &GameLogic::hailCallback)}));
}

void GameLogic::hailCallback(engine::Node* stone) {
  if (stone) {
    stone->stopAllActions();
    stone->removeFromParent(true);
  }
  // The stone is removed in any case, but only the first one to land after startHail freezes.
  if (hailFreezeDone) return;
  hailFreezeDone = true;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!living(e)) continue;
    // Hail on a frozen monster lengthens the freeze: after 2 of 5 s the limit becomes 10, which
    // leaves 8 s. The ice already on it is kept.
    e->frozenDuration += kHailFreeze;
    e->isFrozen = true;
    if (!e->body || e->body->childWithTag(kTagIce)) continue;
    engine::Sprite* ice = engine::Sprite::createWithFrameName("game_delayBD_new.png");
    ice->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (e->isBoss) {
      ice->setPosition(Vec2(60, 50));
    } else {
      ice->setScale(0.5f);
      ice->setPosition(Vec2(30, 35));
    }
    e->body->addChild(ice, 0, kTagIce);
    engine::Sprite* glow = engine::Sprite::create();
    glow->setAnchorPoint(Vec2(0.5f, 0.5f));
    glow->setPosition(Vec2(63, 71));
    ice->addChild(glow, 0);
    if (engine::Animation* shine =
            createGridAnimation(quvora::loadViewImage("game_delayBD_light.png"), 3, 2, 0, 5, 0.2f))
      glow->runAction(engine::RepeatForever::create(engine::Animate::create(shine)));
  }
}

// Each monster thaws by its own clock, so those hit by a second hail thaw later than the others.
void GameLogic::hailEffect(float dt) {
  noteStep("hailEffect");
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!living(e) || !e->isFrozen) continue;
    e->frozenTime += dt;
    if (e->frozenTime < e->frozenDuration) continue;
    // Both values go back to 0, or the next hail would add its 5 s to the old limit.
    e->frozenTime = 0;
    e->frozenDuration = 0;
    e->isFrozen = false;
    if (e->body) e->body->removeChildWithTag(kTagIce);
  }
}

void GameLogic::rainOfFireAnimate(char* /*unused*/) {
  noteStep("rainOfFireAnimate");
  const engine::Size win = window();
  const long r1 = gameRandom(), r2 = gameRandom();
  // On a window of 800 by 480 the fireball starts at x 583 to 1132 and comes down 450 further left
  // at a height of 30 to 389. After the 1 s flight, two moves without duration shift the picture
  // at 1.0 s and 1.25 s while its frames play on.
  const Vec2 start(static_cast<float>(r1 % static_cast<long>(win.width - 250) + 583), win.height + 330);
  const Vec2 end(start.x - 450, static_cast<float>(r2 % static_cast<long>(win.height - 120) + 30));
  engine::Sprite* fireball = engine::Sprite::create();
  fireball->setPosition(start);
  addChild(fireball, 2);
  // 12 frames of 0.25 s: the fireball ends 3.0 s after its start.
  fireball->runAction(engine::Sequence::create(
      {engine::Spawn::create(
           {engine::Animate::create(namedFrames("rainOfFireNew%i.png", 12, 0.25f)), engine::MoveTo::create(1.0f, end),
            engine::Sequence::create({engine::DelayTime::create(1.0f), engine::MoveBy::create(0, Vec2(-15, -28)),
                                      engine::DelayTime::create(0.25f), engine::MoveBy::create(0, Vec2(-4, 16))}),
            engine::DelayTime::create(3.0f)}),
       engine::CallFuncN::create(this, &GameLogic::rainOfFireCallback)}));
}

void GameLogic::rainOfFireCallback(engine::Node* fireball) {
  if (fireball) {
    fireball->stopAllActions();
    fireball->removeFromParent(true);
  }
  // Burns once per startRainOfFire, at the end of the animation and not at the moment of landing.
  if (rainDamageDone) return;
  rainOfFireEffect();
  rainDamageDone = true;
}

void GameLogic::rainOfFireEffect() {
  const int n = livingCount(enemyArray);
  if (n == 0) return;  // nobody left to burn
  // The share is fixed before the loop, so monsters dying in it do not raise the share of the
  // rest. With 3 alive each loses 5020 / 3 = 1673, the remainder being dropped.
  const int share = kRainDamage / n;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!living(e)) continue;
    e->justHurt = true;
    hurt(e, share);
  }
}

void GameLogic::drawWOfH(float dt) {
  noteStep("drawWOfH");
  engine::Texture* strikes = quvora::loadViewImage("game_wrathOfHeaven.png");
  bool anyMarked = false;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!living(e) || !e->lightningMarked) continue;
    anyMarked = true;
    const int tag = kTagLightning + static_cast<int>(i);
    e->lightningTimer += dt;
    if (e->lightningTimer >= kStrikeFrame) {
      e->lightningTimer -= kStrikeFrame;
      e->lightningFrame += 1;
      if (e->lightningFrame >= kStrikeFrames) {
        e->lightningFrame = 0;
        e->lightningMarked = false;
        e->justHurt = true;
        if (e->body) e->body->removeChildWithTag(tag);
        wrathOfHeavenEffect(e);
        continue;
      }
    }
    if (!e->body) continue;
    e->body->removeChildWithTag(tag);
    engine::Sprite* strike = spriteOrPlaceholder(createGridCellSprite(strikes, 3, 2, e->lightningFrame));
    strike->setAnchorPoint(Vec2(0.5f, 0.5f));
    strike->setPosition(Vec2(e->isBoss ? 60.0f : 30.0f, 220));
    e->body->addChild(strike, 3, tag);
  }
  // Every marked monster died some other way before its strike ended: the
  // cast is over (no last strike will say so).
  if (!anyMarked) lightningRunning = false;
}

void GameLogic::wrathOfHeavenEffect(Enemy* enemy) {
  if (!enemy) return;
  // The tag contains the monster's index at the time of drawing, so the tags of all indices are
  // swept in case that index has changed.
  if (enemy->body)
    for (std::size_t k = 0; k < enemyArray->count(); ++k)
      enemy->body->removeChildWithTag(kTagLightning + static_cast<int>(k));
  int n = 0;
  bool marked = false;
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    const Enemy* e = enemyArray->at(i);
    if (!living(e)) continue;
    n += 1;
    marked = marked || e->lightningMarked;
  }
  if (!marked) lightningRunning = false;
  if (n == 0) return;  // the struck monster counts while it lives
  // The living are counted anew for each strike, unlike in the rain of fire. With 3 alive the
  // first loses 3346; if it dies, the next loses 10040 / 2 = 5020.
  hurt(enemy, kLightningDamage / n);
}

}  // namespace quvora
