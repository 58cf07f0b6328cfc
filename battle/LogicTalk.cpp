// Talk bubbles: now and then the garden's vegetable and the monsters say a
// line. Each wave draws the intervals and quotas (see startWave); a bubble
// grows in, follows its monster and goes after 3 s or with its monster.
#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/scene/sprite.h"
#include "engine/text/truetype_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"

namespace quvora {

namespace {

constexpr float kBubbleLife = 3.0f;
const engine::Vec2 kAboveBody(0, 55);

// Stricter than a test for death alone, because the bubbles take their position from the body.
bool liveMonster(const Enemy* e) { return e && !e->isDead && e->body; }

}  // namespace

// Hangs a bubble on the parent under the given tag, by which the callers later find, move and
// remove it. It grows from nothing in 0.5 s while moving by the offset, so the position is where
// it starts, not where it ends.
engine::Sprite* GameLogic::talk(engine::Node* parent, const char* text, int tag, engine::Vec2 position,
                                engine::Vec2 offset) {
  if (!parent) return nullptr;
  engine::Texture* image = quvora::loadViewImage("game_talk.png");
  engine::Sprite* bubble = image ? engine::Sprite::createWithTexture(image) : engine::Sprite::create();
  bubble->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bubble->setPosition(position);
  parent->addChild(bubble, 4, tag);

  // The text goes in as an argument and not as the format, so a percent sign in a line does no
  // harm.
  const std::string line = quvora::utilStringFormat(2048, 1, "%s", text ? text : "");
  engine::TrueTypeLabel* label =
      engine::TrueTypeLabel::create(line, "", 16, engine::Size(130, 50), engine::TextAlign::Center);
  label->setColor(engine::Rgb{0, 0, 0});
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setPosition(engine::Vec2(70, 38));
  bubble->addChild(label, 0);

  bubble->setScale(0);
  bubble->runAction(engine::Spawn::create({engine::ScaleTo::create(0.5f, 1.0f), engine::MoveBy::create(0.5f, offset)}));
  return bubble;
}

// Drives all the talk: first new bubbles when an interval is over, then the ageing of those shown,
// and last the move to the monsters' new places.
void GameLogic::showTalk(float dt) {
  noteStep("showTalk");
  // Nobody talks on the first story level.
  if (game->gameMode == 0 && game->level < 2) return;

  monsterTalkTimer += dt;
  if (monsterTalkTimer >= monsterTalkInterval) {
    monsterTalkTimer = 0;
    monster_talk();
  }
  vegetableTalkTimer += dt;
  if (vegetableTalkTimer >= vegetableTalkInterval) {
    vegetableTalkTimer = 0;
    vegetable_talk();
  }
  monster_talk_remove(dt);
  vegetable_talk_remove(dt);

  // Runs after the removals, so only bubbles that remain are moved along.
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!liveMonster(e) || !e->talked) continue;
    if (engine::Node* bubble = childWithTag(monsterTalkTag(e)))
      bubble->setPosition(e->body->getPosition() + kAboveBody);
  }
}

// Starts one bubble at most. Each monster that has not talked yet gets a chance of one in five in
// array order, and the first to succeed ends the call, so an interval can also pass in silence.
void GameLogic::monster_talk() {
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!liveMonster(e)) continue;
    const int tag = monsterTalkTag(e);
    if (e->talked) {
      if (engine::Node* bubble = childWithTag(tag)) bubble->setPosition(e->body->getPosition() + kAboveBody);
      continue;
    }
    if (monsterTalkCount >= monsterTalkMax || childWithTag(tag)) continue;
    if (gameRandom() % 5 != 0) continue;
    if (e->carrying)
      talk(this, monsterCarryTexts[gameRandom() % kMonsterCarryCount], tag, e->body->getPosition(),
           engine::Vec2(30, 120));
    else
      talk(this, monsterApproachTexts[gameRandom() % kMonsterApproachCount], tag, e->body->getPosition(), kAboveBody);
    e->talkAge = 0;
    // Keeps this monster from a second line even after its bubble has gone; monsterTalkCount
    // counts towards the wave's quota.
    e->talked = true;
    monsterTalkCount += 1;
    return;
  }
}

void GameLogic::vegetable_talk() {
  // Silent when no vegetable is left, the quota is used up or the last bubble still stands.
  // Otherwise it speaks in one of three cases.
  if (vegetablesLeft <= 0 || vegetableTalkCount >= vegetableTalkMax || childWithTag(kTagVegetableTalk)) return;
  if (gameRandom() % 3 != 0) return;
  // With 6 or more vegetables left it gives hints, with 5 or fewer it cries for help.
  const char* text = vegetablesLeft >= 6 ? vegetableHintTexts[gameRandom() % kVegetableHintCount]
                                         : vegetableCryTexts[gameRandom() % kVegetableCryCount];
  talk(this, text, kTagVegetableTalk, plotPoints[1] + engine::Vec2(10, 30), engine::Vec2(0, 65));
  vegetableTalkAge = 0;
  vegetableTalkCount += 1;
}

void GameLogic::monster_talk_remove(float dt) {
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* e = enemyArray->at(i);
    if (!e) continue;
    const int tag = monsterTalkTag(e);
    // A dead monster, or one without a body, loses its bubble at once, whatever its age.
    if (!liveMonster(e)) {
      removeChildWithTag(tag);
      continue;
    }
    // The age grows only while the bubble exists, and monster_talk sets it to 0 for a new one.
    if (!e->talked || !childWithTag(tag)) continue;
    e->talkAge += dt;
    if (e->talkAge >= kBubbleLife) removeChildWithTag(tag);
  }
}

void GameLogic::vegetable_talk_remove(float dt) {
  // Without a bubble no time is counted; vegetable_talk resets the age when it opens one.
  if (!childWithTag(kTagVegetableTalk)) return;
  vegetableTalkAge += dt;
  if (vegetableTalkAge >= kBubbleLife) removeChildWithTag(kTagVegetableTalk);
}

}  // namespace quvora
