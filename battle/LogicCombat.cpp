// Combat: a tap's strike, the swing and its landing under the rage gauge, the
// area weapons' targets, the status effects of weapons 5 and 7 to 10, the hit
// labels, the blood bars and the blood drops.
#include <algorithm>
#include <cmath>

#include "battle/GameLogic.h"
#include "battle/WaveTables.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

// One status tick by effect (rows 7 to 10) and rage level (columns 0 to 3).
const int statusDamageTable[4][4] = {
    {7, 31, 68, 150},
    {3, 14, 31, 69},
    {20, 86, 190, 418},
    {28, 123, 271, 596},
};

namespace {

// Tags on a monster's body under which the status sprites are found again, so weaponEffect can
// tell whether one already hangs there.
constexpr int kTagStun = 801;
constexpr int kTagBurn = 802;
constexpr int kTagShock = 803;
constexpr int kTagSmash = 1000;
constexpr int kAreaListSize = 12;
constexpr float kSwingCellSeconds = 0.06f;
constexpr float kBloodBarSeconds = 5.0f;

Weapon* heldWeapon() { return game ? game->weapon : nullptr; }
int heldId() { return Weapon::validId(heldWeapon() ? heldWeapon()->weaponId : 0); }

// Damage by v: lost hit points, the blood bar shown, dead at 0 or below.
void hurt(Enemy* e, int v) {
  e->hitPoints -= static_cast<float>(v);
  e->justHurt = true;
  if (e->hitPoints <= 0) e->isDead = true;
}

engine::Rect grown(const engine::Rect& r, float by) {
  return engine::Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

// An empty holder playing cells first..last of a sheet; null (logged) when
// the sheet is missing.
engine::Animation* sheetAnimation(const char* image, int cols, int rows, int first, int last, float delay) {
  engine::Animation* a = createGridAnimation(quvora::loadViewImage(image), cols, rows, first, last, delay);
  if (!a) engine::log("combat: %s cannot be animated", image);
  return a;
}

// The full hit points of the running wave or round.
float fullHitPoints() {
  if (!game) return 0;
  if (game->gameMode == 0) {
    const int level = std::clamp(game->level, 1, quvora::kStoryLevels);
    const int wave = std::clamp(game->waveNumber, 1, 6);
    return storyWaveTable[level - 1][wave - 1][kWaveHitPoints];
  }
  return endlessRoundTable[std::clamp(game->level, 1, 100) - 1][kWaveHitPoints];
}

}  // namespace

void GameLogic::runActionThenCall(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn callback,
                                  engine::FiniteTimeAction* action) {
  // With either one missing the callback does not run, so a node it was meant to remove stays
  // where it is.
  if (!node || !action) return;
  node->runAction(engine::Sequence::create({action, engine::CallFuncN::create(target, callback)}));
}

// --- The strike -----------------------------------------------------------------

Enemy* GameLogic::strikeAt(engine::Vec2 point) {
  Weapon* weapon = heldWeapon();
  if (!weapon || selectedProp != -1 || isStopped) return nullptr;
  const engine::Rect map(quvora::kMapOffsetX, 0, quvora::kMapWidth, quvora::kMapHeight);
  if (!map.containsPoint(point) || weapon->isSwinging) return nullptr;
  const int id = heldId();

  Enemy* struck = nullptr;
  for (Enemy* e : *enemyArray) {
    if (e->isDead || !e->body) continue;
    const engine::Rect box = e->body->boundingBox();
    if (!grown(box, static_cast<float>(Global::instance()->tileSize) / 2).containsPoint(point)) continue;
    struck = e;
    e->isTapped = true;
    e->hitApplied = false;
    e->stunTime = id == 3 ? 0.4f : id == 5 ? 1.0f : 0.2f;
    if (id == 7) {
      e->weapon7Effect = true;
      e->bleedTicks = 0;
      e->bleedTimer = 0;
      e->bleedDuration += 6;
    } else if (id >= 8) {
      if (id == 8) e->weapon8Effect = true;
      if (id == 9) e->weapon9Effect = true;
      if (id == 10) e->weapon10Effect = true;
      areaHitCount = 0;
      areaHitMax = id == 10 ? 5 : 3;
      e->areaRect = grown(box, 100);
      rangeHurt(e);
    }
    Global::playWeaponEffect(id);
    break;
  }
  // Struck or not, the weapon swings at the point.
  weapon->tapPoint = point;
  weapon->isSwinging = true;
  return struck;
}

// --- The swing and its landing ----------------------------------------------------

void GameLogic::weaponAnimate(float dt) {
  noteStep("weaponAnimate");
  Weapon* weapon = heldWeapon();
  if (!weapon || !weapon->isSwinging) return;
  const int id = weapon->weaponId;
  // The row starts again at 0 with weapons 4 and 8, so weapons 6 and 10 are both cut from row 2;
  // an id outside 0..10 takes row 0.
  const int row = id >= 0 && id <= 3 ? id : id >= 4 && id <= 7 ? id - 4 : id >= 8 && id <= 10 ? id - 8 : 0;

  if (weaponBatch) {
    weaponBatch->removeAllChildren(true);
    const engine::Size cell = Global::instance()->weaponFrameSize;
    engine::Sprite* swing = engine::Sprite::createWithTexture(
        weaponBatch->getTexture(), engine::Rect(static_cast<float>(swingFrame) * cell.width,
                                                static_cast<float>(row) * cell.height, cell.width, cell.height));
    weapon->swingSprite = swing;
    weapon->setWeaponPos(weapon->tapPoint);
    weaponBatch->addChild(swing, 1);
  }

  swingTimer += dt;
  if (swingTimer >= kSwingCellSeconds) {
    // The remainder carries over, so the cells keep pace with the clock, though at most one cell
    // passes per call.
    swingTimer -= kSwingCellSeconds;
    swingFrame += 1;
  }
  // Cells 0 to 3 are shown for 0.06 s each, so the hit lands about 0.24 s after the tap.
  if (swingFrame <= 3) return;

  swingFrame = 0;
  swingTimer = 0;
  for (Enemy* e : *enemyArray) {
    // hitApplied rules out monsters hit by earlier swings, as isTapped is not cleared here. If no
    // tapped monster is left alive, the swing ends without spending the gauge.
    if (e->isDead || !e->isTapped || e->hitApplied) continue;
    if (!e->isStunned) e->hitState();
    enemyBloodVar(e);
    // Releases the marks on the neighbours too, even if the blow has just killed the tapped
    // monster.
    duntAndDJEffect();
    e->hitApplied = true;
    break;  // one monster a swing
  }
  weapon->isSwinging = false;
  weapon->swingSprite = nullptr;
  if (weaponBatch) weaponBatch->removeAllChildren(true);
}

// Works out a hit without applying it. The checks run from the highest thresholds down, and the
// first one met decides. With a table damage of 10, levels 0 to 3 give 4, 10, 22 and 48, fractions
// cut off; level 3 costs a flat 4 of gauge, the others their own threshold. Below the first
// threshold, level -1 means no damage and nothing spent.
GameLogic::RageHit GameLogic::rageHit(int weaponId, float g) const {
  const double d = weaponDamageTable[Weapon::validId(weaponId)];
  const float* t = rageThresholds;
  if (g >= t[5] || g >= t[4] || g >= t[3]) return {static_cast<int>(d * 1.21 * 4), g - 4.0f, 3};
  if (g >= t[2]) return {static_cast<int>((d * 1.1) + (d * 1.1)), g - t[2], 2};
  if (g >= t[1]) return {static_cast<int>(d), g - t[1], 1};
  if (g >= t[0]) return {static_cast<int>(d * (1 / 1.1) * 0.5), g - t[0], 0};
  return {0, g, -1};
}

bool GameLogic::enemyBloodVar(Enemy* monster) {
  if (!monster) return false;
  const RageHit hit = rageHit(heldId(), rageGauge);
  if (hit.level >= 0) {
    const bool wasAlive = !monster->isDead;
    monster->hitPoints -= static_cast<float>(hit.damage);
    rageGauge = hit.gaugeLeft;
    // Kept after the hit, since statusDamage takes its column from the level of the latest hit
    // that drew on the gauge.
    rageLevel = hit.level;
    if (hit.level >= 1 && wasAlive) forceEffect(monster, hit.level);
  }
  if (monster->hitPoints <= 0) monster->isDead = true;
  return monster->hitPoints <= 0;
}

void GameLogic::forceEffect(Enemy* monster, int level) {
  static const char* const kLabels[4] = {nullptr, "hit_light.png", "hit_strength.png", "hit_kill.png"};
  if (level < 1 || level > 3 || !monster || !monster->body) return;
  engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().find(kLabels[level]);
  if (!frame) {
    engine::log("combat: sprite frame %s missing; the hit shows no label", kLabels[level]);
    return;
  }
  engine::Sprite* label = engine::Sprite::createWithSpriteFrame(frame);
  addChild(label, 3);
  const float t = static_cast<float>(Global::instance()->tileSize);
  Global::jumpObject(this, label, &GameLogic::hitEffectCallback, monster->body->getPosition(), engine::Vec2(-t, t));
}

// --- Area hits ------------------------------------------------------------------------

void GameLogic::rangeHurt(Enemy* tapped) {
  if (!tapped || !tapped->body) return;
  const engine::Vec2 centre = tapped->body->getPosition();
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    // The tapped monster meets its own area too and, at distance 0, sorts to the front, so it
    // takes up one of the target places.
    if (e->isDead || !e->body || !e->body->boundingBox().intersectsRect(tapped->areaRect)) continue;
    if (areaHitCount >= kAreaListSize) break;  // the list holds twelve
    const engine::Vec2 p = e->body->getPosition();
    e->areaDistance = std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y));
    // The list stores places in enemyArray, good only while that array keeps its order; they are
    // read back within this call.
    areaHitList[areaHitCount++] = static_cast<int>(i);
  }
  // Nearest first; of equal distances the earlier listed stays ahead (a
  // plain exchange of each place with every later one would not keep that).
  auto distance = [&](int k) { return enemyArray->at(static_cast<std::size_t>(areaHitList[k]))->areaDistance; };
  for (int a = 1; a < areaHitCount; ++a) {
    for (int j = a; j > 0 && distance(j - 1) > distance(j); --j) std::swap(areaHitList[j - 1], areaHitList[j]);
  }
  // Capped by both limits: 7 in reach with a maximum of 5 marks 5, 2 in reach with a maximum of 3
  // marks 2, and an empty list marks none, where the inner 1 alone would read a place not filled.
  const int n = std::min(std::max(1, std::min(areaHitMax, areaHitCount)), areaHitCount);
  const int id = heldId();
  for (int k = 0; k < n; ++k) {
    Enemy* e = enemyArray->at(static_cast<std::size_t>(areaHitList[k]));
    if (id == 8) {
      e->weapon8Effect = true;
      // A burn ticks once a second, so this adds 5 ticks to the duration and counts from 0 again.
      // A new burn waits for duntAndDJEffect at the landing.
      e->burnTicks = 0;
      e->burnTimer = 0;
      e->burnDuration += 5;
    } else if (id == 9) {
      e->weapon9Effect = true;
    } else if (id == 10) {
      e->weapon10Effect = true;
    }
  }
}

void GameLogic::duntAndDJEffect() {
  const int id = heldId();
  for (Enemy* e : *enemyArray) {
    if (e->isDead) continue;
    // The marks end at the landing: a later landing needs a new mark.
    if (id == 8 && e->weapon8Effect) {
      e->weapon8Active = true;
      e->weapon8Effect = false;
    } else if (id == 9 && e->weapon9Effect) {
      e->weapon9Active = true;
      e->weapon9Effect = false;
    } else if (id == 10 && e->weapon10Effect) {
      e->weapon10Active = true;
      e->weapon10Effect = false;
    }
  }
}

// --- Status effects ---------------------------------------------------------------------

int GameLogic::statusDamage(int effect) const {
  // The row follows the weapon held at the tick; a weapon without a row (the
  // effect outlasted a change of weapon in the mall) ticks by the effect's own.
  const int held = heldId();
  const int row = held >= 7 && held <= 10 ? held : std::clamp(effect, 7, 10);
  // Weapon 8 at rage level 2 reads row 1, column 2, which is 31. The clamp keeps the level within
  // the four columns.
  return statusDamageTable[row - 7][std::clamp(rageLevel, 0, 3)];
}

void GameLogic::weaponEffect(float dt) {
  noteStep("weaponEffect");
  const int id = heldId();
  // Area damage is shared among the targets of the latest area strike by whole-number division: 31
  // over three targets is 10 each. The floor of 1 prevents a division by zero when the list is
  // empty.
  const int n = std::max(1, std::min(areaHitMax, areaHitCount));
  for (Enemy* e : *enemyArray) {
    if (e->isDead || !e->body) continue;
    engine::Sprite* body = e->body;

    if (e->isStunned && id == 5 && !e->isBoss && !body->childWithTag(kTagStun)) {
      if (engine::Animation* a = sheetAnimation("vertigo.png", 1, 3, 0, 2, 0.2f)) {
        engine::Sprite* stars = engine::Sprite::create();
        stars->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        stars->setPosition(engine::Vec2(30, 60));
        body->addChild(stars, 0, kTagStun);
        stars->runAction(engine::RepeatForever::create(engine::Animate::create(a)));
      }
    }
    if (e->stunOver && id == 5 && body->childWithTag(kTagStun)) body->removeChildWithTag(kTagStun, true);

    if (e->hitApplied && e->weapon7Effect) {
      // Two clocks run side by side: blood drops fall about every half second, damage comes every
      // 3 seconds.
      e->bleedTimer += dt;
      e->dropTimer += dt;
      if (e->dropTimer >= 0.5f) {
        dropBloodEffect(e);
        e->dropTimer = 0;
      }
      if (e->bleedTimer >= 3.0f) {
        e->bleedTicks += 1;
        e->bleedTimer = 0;
        hurt(e, statusDamage(7));
        if (static_cast<float>(e->bleedTicks) >= e->bleedDuration / 3) e->weapon7Effect = false;
        // A monster the bleed has killed skips its other effects for this frame.
        if (e->isDead) continue;
      }
    }

    if (e->weapon8Active) {
      if (!body->childWithTag(kTagBurn)) {
        if (engine::Animation* a = sheetAnimation("magic_boss.png", 2, 1, 0, 1, 0.2f)) {
          engine::Sprite* fire = engine::Sprite::create();
          fire->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
          fire->setPosition(e->isBoss ? engine::Vec2(60, 20) : engine::Vec2(30, 10));
          fire->setScale(e->isBoss ? 1.0f : 0.5f);
          body->addChild(fire, 0, kTagBurn);
          fire->runAction(engine::RepeatForever::create(engine::Animate::create(a)));
        }
      }
      e->burnTimer += dt;
      if (e->burnTimer >= 1.0f) {
        e->burnTimer -= 1.0f;
        e->burnTicks += 1;
        hurt(e, statusDamage(8) / n);
      }
      // Checked before the death test, so the last tick takes the fire off even when it kills.
      if (static_cast<float>(e->burnTicks) >= e->burnDuration) {
        e->weapon8Active = false;
        body->removeChildWithTag(kTagBurn, true);
      }
      if (e->isDead) continue;
    }

    if (e->weapon9Active) {
      if (!body->childWithTag(kTagShock)) {
        if (engine::Animation* a = sheetAnimation("DJ_boss.png", 2, 2, 0, 3, 0.2f)) {
          engine::Sprite* bolt = engine::Sprite::create();
          bolt->setPosition(e->isBoss ? engine::Vec2(60, 40) : engine::Vec2(30, 30));
          bolt->setScale(e->isBoss ? 1.0f : 0.6f);
          body->addChild(bolt, 0, kTagShock);
          runActionThenCall(this, bolt, static_cast<engine::NodeCallbackFn>(&GameLogic::actionDJCallback),
                            engine::Animate::create(a));
        }
      }
      hurt(e, statusDamage(9) / n);
      // Cleared in the frame of the hit, so one landing shocks once; the bolt plays on and is
      // removed by actionDJCallback.
      e->weapon9Active = false;
      if (e->isDead) continue;
    }

    if (e->weapon10Active) {
      // An older burst goes first, so the new one plays from its first cell, whereas a bolt still
      // playing is left to finish.
      body->removeChildWithTag(kTagSmash, true);
      if (engine::Animation* a = sheetAnimation("dunt.png", 1, 3, 0, 2, 0.1f)) {
        engine::Sprite* burst = engine::Sprite::create();
        burst->setPosition(e->isBoss ? engine::Vec2(60, -5) : engine::Vec2(30, -5));
        body->addChild(burst, 0, kTagSmash);
        runActionThenCall(this, burst, static_cast<engine::NodeCallbackFn>(&GameLogic::actionDuntCallback),
                          engine::Animate::create(a));
      }
      hurt(e, statusDamage(10) / n);
      e->weapon10Active = false;
    }
  }
}

// --- Blood bars and drops ------------------------------------------------------------------

void GameLogic::drawEnemyBlood(float dt) {
  noteStep("drawEnemyBlood");
  const float full = fullHitPoints();
  for (Enemy* e : *enemyArray) {
    if (e->isDead || !e->bloodFrame || !e->bloodFill) continue;
    e->bloodTimer += dt;
    if (e->justHurt) {
      e->bloodTimer = 0;
      e->justHurt = false;
      e->bloodFrame->setVisible(true);
      e->bloodFill->setVisible(true);
    }
    if (e->bloodTimer >= kBloodBarSeconds) {
      e->bloodFrame->setVisible(false);
      e->bloodFill->setVisible(false);
    }
    if (!(full > 0)) continue;  // a table row without hit points: the bar stays as it is
    const float w = e->bloodSize.width;
    const float h = e->bloodSize.height;
    // The window keeps its size and slides over the fill picture by the lost share: with 200 full,
    // 50 left and a width of 40 it starts at x 30.
    e->bloodFill->setTextureRect(engine::Rect((full - e->hitPoints) / full * w, 0, w, h));
  }
}

void GameLogic::dropBloodEffect(Enemy* monster) {
  if (!monster || !monster->body) return;
  engine::Animation* a = sheetAnimation("blood_drop.png", 2, 1, 0, 1, 0.2f);
  if (!a) return;
  engine::Sprite* drop = engine::Sprite::create();
  drop->setFlippedX(monster->flipped);
  drop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  drop->setPosition(monster->body->getPosition() + engine::Vec2(monster->flipped ? 30.0f : -30.0f, -15.0f));
  // Added to the battle layer, not to the body, so the drop stays where it fell while the monster
  // moves on.
  addChild(drop, 3);
  runActionThenCall(this, drop, static_cast<engine::NodeCallbackFn>(&GameLogic::dropBloodCallback),
                    engine::Animate::create(a));
}

void GameLogic::dropBloodCallback(engine::Node* node) {
  if (node) node->removeFromParent(true);
}
void GameLogic::hitEffectCallback(engine::Node* node) {
  if (node) node->removeFromParent(true);
}
void GameLogic::actionDuntCallback(engine::Node* node) {
  if (node) node->removeFromParent(true);
}
// Removing the bolt frees kTagShock; while that tag is taken, weaponEffect hangs no further bolt
// on this monster.
void GameLogic::actionDJCallback(engine::Node* node) {
  if (node) node->removeFromParent(true);
}

}  // namespace quvora
