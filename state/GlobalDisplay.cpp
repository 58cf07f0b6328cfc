// The display, motion and sound helpers of Global: digit strips, slides and
// bounces of dialogs, the tutorial's hand and bubble, named animations and
// the weapon and monster sounds. They keep no state; each builds nodes and
// actions, hands them to the caller's nodes and returns.
#include <cstdlib>
#include <string>

#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "framework/AnimationManager.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

using engine::Vec2;

// The closing callback of a motion, or null when there is none to call.
engine::FiniteTimeAction* nodeCallback(engine::Ref* target, engine::NodeCallbackFn selector) {
  // A callback needs both an object and a selector. With either missing the result is null, and
  // the motion simply ends without telling anyone, which is how WindowVary::scaleIn uses it.
  if (!target || !selector) return nullptr;
  return engine::CallFuncN::create(target, selector);
}

// Runs `action` on the node; Sequence::create drops a null callback.
engine::Action* run(engine::Node* node, engine::Action* action) {
  // The same pointer comes back to the caller, so a motion helper can start an action and return
  // it in one statement.
  node->runAction(action);
  return action;
}

// Every motion below calls this before it touches the node, so a null node costs one log line with
// the helper's name and a null result.
bool checkNode(const engine::Node* node, const char* what) {
  if (node) return true;
  engine::log("%s: no node", what);
  return false;
}

// A frame animation over cells 0..last of a one-row strip, 0.1 s a frame.
engine::Action* loopCells(engine::Texture* texture, int cols, int last) {
  // Both ends of the range count: last = 3 on a strip of four gives frames 0, 1, 2, 3 and a loop
  // of 0.4 s.
  engine::Animation* frames = createGridAnimation(texture, cols, 1, 0, last, 0.1f);
  // Without frames there is nothing to repeat. Null tells the caller to leave the sprite on the
  // still cell it was created with.
  if (!frames || frames->frameCount() == 0) return nullptr;
  return engine::RepeatForever::create(engine::Animate::create(frames));
}

}  // namespace

// --- Digit strips and plain sprites -----------------------------------------

engine::Sprite* Global::figureSprite(engine::Texture* strip, int cells, int index) {
  // A cell outside the strip yields null instead of a cut beyond the image. A strip of 5 cells can
  // therefore show digits 0 to 4, and showFigure skips the others.
  if (!strip || cells < 1 || index < 0 || index >= cells) return nullptr;
  return createGridCellSprite(strip, cells, 1, index);
}

// Draws `value` as one sprite per decimal digit, working from the units to the left. The digit at
// power o gets tag + o: 305 with tag 50 puts 5 at tag 50, 0 at 51 and 3 at 52. A caller must keep
// as many tags free above `tag` as the number can have digits.
void Global::showFigure(engine::Node* parent, engine::Texture* strip, Vec2 pos, int cells, long value, int spacing,
                        int z, int tag, bool clearOld, float scale, int keepLone) {
  if (!parent || !strip || cells < 1) {
    engine::log("showFigure: no parent, no strip or %d cells", cells);
    return;
  }
  // The old number may be longer than the new one, so the removal walks up the tags until the
  // first gap and does not count digits of `value`. The child at `tag` itself is handled apart, so
  // a missing units sprite does not stop the walk at once. Any other child whose tag follows
  // directly on the digits would be removed too.
  if (clearOld) {
    int t = tag;
    if (parent->childWithTag(t)) parent->removeChildWithTag(t, true);
    while (parent->childWithTag(t + 1)) {
      parent->removeChildWithTag(t + 1, true);
      ++t;
    }
  }
  // The remainder of a negative number is negative or zero, which would ask the strip for cells
  // below 0.
  if (value < 0) {
    engine::log("showFigure: negative value %ld shown as 0", value);
    value = 0;
  }
  // Counting starts at 1 so that 0 still gets a digit. For 305 the loop sees 30 and 3 and ends
  // with 3 digits.
  int digits = 1;
  for (long v = value / 10; v > 0; v /= 10) ++digits;
  // The distance between two digits is a cell's width less `spacing`: a strip 200 wide with 10
  // cells and spacing 4 gives 16. A larger spacing moves digits closer together, a negative one
  // apart. `scale` has no part in it.
  const float step = strip->contentSize().width / static_cast<float>(cells) - static_cast<float>(spacing);
  // This is the left edge of the units digit. With step 16 and pos.x 100, three digits stand at
  // 132, 116 and 100, so the leading digit begins at pos.x whatever the length.
  float x0 = static_cast<float>(digits - 1) * step + pos.x;
  // A lone digit moves half a step right, to the middle of the room two digits would take: from
  // 100 to 108 in the example above. A nonzero keepLone leaves it at pos.x.
  if (digits == 1 && keepLone == 0) x0 += step / 2;
  for (int o = 0; o < digits; ++o) {
    const int digit = static_cast<int>(value % 10);
    value /= 10;
    engine::Sprite* sprite = figureSprite(strip, cells, digit);
    if (!sprite) {
      engine::log("showFigure: no cell %d in a strip of %d", digit, cells);
      // The missing digit leaves a hole at its place and in the tags; its neighbours keep their
      // positions because x is computed from o.
      continue;
    }
    sprite->setScale(scale);
    // The positions above are left edges, so the anchor must be the lower left corner.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(x0 - static_cast<float>(o) * step, pos.y);
    parent->addChild(sprite, z, tag + o);
  }
}

// Cuts `rect` out of the texture and places its lower left corner at `pos`. The sprite gets no
// tag, so the returned pointer is the caller's handle on it.
engine::Sprite* Global::showSprite(engine::Node* parent, engine::Texture* texture, Vec2 pos, const engine::Rect& rect) {
  if (!parent || !texture) {
    engine::log("showSprite: no parent or no texture");
    return nullptr;
  }
  engine::Sprite* sprite = engine::Sprite::createWithTexture(texture, rect);
  sprite->setAnchorPoint(Vec2(0, 0));
  sprite->setPosition(pos);
  parent->addChild(sprite);
  return sprite;
}

// Lays the whole texture on the parent's origin. The tag is what removeMask later finds it by, so
// it should be unique among the parent's children.
engine::Sprite* Global::addMask(engine::Node* parent, engine::Texture* texture, int z, int tag) {
  if (!parent || !texture) {
    engine::log("addMask: no parent or no texture");
    return nullptr;
  }
  engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
  sprite->setAnchorPoint(Vec2(0, 0));
  sprite->setPosition(0, 0);
  parent->addChild(sprite, z, tag);
  return sprite;
}

// Looking the tag up first makes a second call, or a call for a mask that was not shown, do
// nothing. It removes any child with that tag, and the message boxes use it for their dim layers
// too.
void Global::removeMask(engine::Node* parent, int tag) {
  if (parent && parent->childWithTag(tag)) parent->removeChildWithTag(tag, true);
}

// --- Motions ------------------------------------------------------------------

engine::Action* Global::moveObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                   Vec2 from, Vec2 by) {
  if (!checkNode(node, "moveObject")) return nullptr;
  // MoveBy is relative, so the start has to be set before the action runs; the node ends at from +
  // by.
  node->setPosition(from);
  return run(node, engine::Sequence::create({engine::MoveBy::create(d, by), nodeCallback(target, selector)}));
}

engine::Action* Global::swingObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                    Vec2 from, Vec2 by) {
  if (!checkNode(node, "swingObject")) return nullptr;
  node->setPosition(from);
  // The way back takes d, but the pause running beside it takes 0.2 s more and sets the length of
  // the pair. With d = 0.1 the node is home after 0.2 s, rests, and the callback comes at 0.4 s.
  const float pause = static_cast<float>(static_cast<double>(d) + 0.2);
  engine::FiniteTimeAction* back =
      engine::Spawn::create({engine::MoveBy::create(d, -by), engine::DelayTime::create(pause)});
  return run(node, engine::Sequence::create({engine::MoveBy::create(d, by), back, nodeCallback(target, selector)}));
}

engine::Action* Global::moveToObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                     Vec2 from, Vec2 to) {
  if (!checkNode(node, "moveToObject")) return nullptr;
  // Here the end point is absolute, so `from` decides only where the motion starts, not where it
  // ends.
  node->setPosition(from);
  return run(node, engine::Sequence::create({engine::MoveTo::create(d, to), nodeCallback(target, selector)}));
}

engine::Action* Global::moveToObject2(engine::Ref* target, engine::Node* node, engine::NodeDataCallbackFn selector,
                                      void* data, float d, Vec2 from, Vec2 to) {
  if (!checkNode(node, "moveToObject2")) return nullptr;
  node->setPosition(from);
  // The delay is as long as the move, so the pair still takes d.
  engine::FiniteTimeAction* move = engine::Spawn::create({engine::MoveTo::create(d, to), engine::DelayTime::create(d)});
  // `data` is only passed along. Whatever it points to must stay valid until the callback runs, d
  // seconds from now.
  engine::FiniteTimeAction* done =
      target && selector ? engine::CallFuncNodeData::create(target, selector, data) : nullptr;
  return run(node, engine::Sequence::create({move, done}));
}

engine::Action* Global::scaleObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                    float from, float to) {
  if (!checkNode(node, "scaleObject")) return nullptr;
  node->setScale(from);
  return run(node, engine::Sequence::create({engine::ScaleTo::create(d, to), nodeCallback(target, selector)}));
}

engine::Action* Global::setScaleYObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector,
                                        float d, float from, float to) {
  if (!checkNode(node, "setScaleYObject")) return nullptr;
  node->setScaleY(from);
  // The first factor is the x scale: a node whose width was scaled otherwise is drawn to 1 in the
  // same time as its height goes to `to`.
  return run(node, engine::Sequence::create({engine::ScaleTo::create(d, 1.0f, to), nodeCallback(target, selector)}));
}

engine::Action* Global::simpleMove(engine::Node* node, float d, Vec2 from, Vec2 to) {
  if (!checkNode(node, "simpleMove")) return nullptr;
  // The anchor changes for good, so `from` and `to` are places of the lower left corner. No
  // callback tells when the move ends.
  node->setAnchorPoint(Vec2(0, 0));
  node->setPosition(from);
  return run(node, engine::MoveTo::create(d, to));
}

engine::Action* Global::jumpObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, Vec2 from,
                                   Vec2 by) {
  if (!checkNode(node, "jumpObject")) return nullptr;
  node->setPosition(from);
  // At scale 0 the node stays unseen until the first step of the pop.
  node->setScale(0);
  engine::FiniteTimeAction* pop =
      engine::Spawn::create({engine::ScaleTo::create(0.1f, 1.0f), engine::MoveBy::create(0.1f, by)});
  // Pop 0.1 s, hold 0.5 s, fade 0.2 s: the callback comes after 0.8 s. The node is then
  // transparent but still in the tree, so removing it is up to the callback.
  return run(node, engine::Sequence::create({pop, engine::DelayTime::create(0.5f), engine::FadeOut::create(0.2f),
                                             nodeCallback(target, selector)}));
}

engine::Action* Global::rotateObject(engine::Node* node, float period) {
  if (!checkNode(node, "rotateObject")) return nullptr;
  // Written as a negation so that a NaN period is refused too; `period <= 0` would let it through.
  if (!(period > 0)) {
    engine::log("rotateObject: period %g is not positive", static_cast<double>(period));
    return nullptr;
  }
  return run(node, engine::RepeatForever::create(engine::RotateBy::create(period, 360)));
}

engine::Action* Global::moveWithParabola(engine::Node* sprite, Vec2 from, Vec2 to, float d) {
  if (!checkNode(sprite, "moveWithParabola")) return nullptr;
  // Unlike the other motions this one does not place the node at `from`; the point only shapes the
  // curve. From (100, 100) to (500, 300) sx is 80, the control points are (80, 800) and (374,
  // 900), and the end is (520, 300), 20 to the right of `to`. The 700 lifts both control points
  // well above the path, which makes the arc.
  const double sx = static_cast<double>(from.x) - 20;
  const double fy = from.y;
  engine::BezierConfig arc;
  arc.control1 = Vec2(static_cast<float>(sx), static_cast<float>(fy + 700));
  arc.control2 = Vec2(static_cast<float>(sx + (static_cast<double>(to.x) - sx) * 0.7),
                      static_cast<float>(fy + (static_cast<double>(to.y) - fy) * 0.5 + 700));
  arc.end = Vec2(to.x + 20, to.y);
  return run(sprite, engine::BezierTo::create(d, arc));
}

// --- Named frame animations -------------------------------------------------------

engine::Action* Global::createLoopingAnimation(const std::string& name, int tag) {
  engine::Animate* frames = quvora::AnimationManager::instance()->createAnimate(name);
  if (!frames) {
    engine::log("createLoopingAnimation: no animation named \"%s\"", name.c_str());
    return nullptr;
  }
  // Nothing runs yet: the caller puts the action on a node and can stop it there by its tag.
  engine::Action* loop = engine::RepeatForever::create(frames);
  loop->setTag(tag);
  return loop;
}

engine::Action* Global::createRepeatedAnimation(const std::string& name, int tag, unsigned times) {
  engine::Animate* frames = quvora::AnimationManager::instance()->createAnimate(name);
  if (!frames) {
    engine::log("createRepeatedAnimation: no animation named \"%s\"", name.c_str());
    return nullptr;
  }
  // Same as the looping form, but it ends by itself after `times` rounds, so it can stand before a
  // callback in a sequence.
  engine::Action* repeat = engine::Repeat::create(frames, times);
  repeat->setTag(tag);
  return repeat;
}

// --- Tutorial pointers and bubbles ---------------------------------------------

engine::Sprite* Global::handMove(engine::Node* parent, float x, float y, int z, int tag) {
  if (!checkNode(parent, "handMove")) return nullptr;
  engine::Sprite* hand = engine::Sprite::createWithTexture(quvora::loadViewImage("game_hand.png"));
  hand->setAnchorPoint(Vec2(0.5f, 0.5f));
  hand->setPosition(x, y);
  parent->addChild(hand, z, tag);
  hand->setScale(0);
  // The pair lasts as long as its longer part, the 1.6 s bob, and then repeats. Up 20 and down 20
  // cancel out, so the hand does not drift. The scaling shows in the first round only; later it
  // goes from 1 to 1.
  engine::FiniteTimeAction* bob =
      engine::Sequence::create({engine::MoveBy::create(0.8f, Vec2(0, 20)), engine::MoveBy::create(0.8f, Vec2(0, -20))});
  hand->runAction(engine::RepeatForever::create(engine::Spawn::create({bob, engine::ScaleTo::create(0.8f, 1.0f)})));
  hand->setRotation(340);
  return hand;
}

engine::Sprite* Global::handMove2(engine::Node* parent, float x, float y, int z, int tag) {
  if (!checkNode(parent, "handMove2")) return nullptr;
  engine::Texture* handImage = quvora::loadViewImage("game_hand2.png");
  engine::Sprite* hand = createGridCellSprite(handImage, 2, 1, 0);
  if (!hand) return nullptr;
  hand->setAnchorPoint(Vec2(0.5f, 0.5f));
  hand->setPosition(x - 15, y + 8);
  parent->addChild(hand, z, tag);
  // The sprite already shows cell 0, so without frames the hand is still visible, just not moving.
  if (engine::Action* frames = loopCells(handImage, 2, 1)) hand->runAction(frames);

  engine::Texture* glowImage = quvora::loadViewImage("game_hand2_light.png");
  if (engine::Sprite* glow = createGridCellSprite(glowImage, 4, 1, 0)) {
    glow->setAnchorPoint(Vec2(0.5f, 0.5f));
    glow->setPosition(x - 30, y + 28);
    // The glow lies one z below the hand and is a child of the parent, not of the hand. With tag 7
    // the hand is 7 and the glow 70, and whoever removes the hand must remove the glow by its own
    // tag.
    parent->addChild(glow, z - 1, tag * 10);
    if (engine::Action* frames = loopCells(glowImage, 4, 3)) glow->runAction(frames);
  }
  return hand;
}

const char* Global::guideBubbleFont(int textIndex) { return textIndex == 16 ? "fnt/showHail.fnt" : "fnt/newGuide.fnt"; }

engine::Sprite* Global::dialogScale(engine::Node* parent, float x, float y, int z, int tag, int textIndex, bool flip) {
  if (!checkNode(parent, "dialogScale")) return nullptr;
  engine::Sprite* bubble = engine::Sprite::createWithTexture(quvora::loadViewImage("guide_dia1.png"));
  bubble->setFlippedX(flip);
  bubble->setAnchorPoint(Vec2(0.5f, 0.5f));
  bubble->setPosition(x, y);
  parent->addChild(bubble, z, tag);

  char* raw = getGuidName(textIndex);
  // The text is data: it goes through "%s", never as the format itself.
  const std::string text = quvora::utilStringFormat(2048, 1, "%s", raw ? raw : "");
  std::free(raw);
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, guideBubbleFont(textIndex));
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(flip ? Vec2(110, 42) : Vec2(85, 42));
  bubble->addChild(label, 0);

  bubble->setScale(0);
  bubble->runAction(engine::Spawn::create(
      {engine::ScaleTo::create(0.5f, 1.0f), engine::MoveBy::create(0.5f, Vec2(flip ? 120.0f : -120.0f, -20))}));
  return bubble;
}

// --- Sounds ------------------------------------------------------------------------

void Global::playWeaponEffect(int weaponId) {
  // Indexed by weapon id, while the file names count from 1: id 2 plays weapon_3. Ids 0, 1, 3 and
  // 4 share one sound, ids 5 and 6 another. A new weapon needs an entry here as well as a larger
  // kWeaponCount.
  static const char* const kSounds[kWeaponCount] = {
      "tone/weapon_1245.mp3", "tone/weapon_1245.mp3", "tone/weapon_3.mp3",  "tone/weapon_1245.mp3",
      "tone/weapon_1245.mp3", "tone/weapon_67.mp3",   "tone/weapon_67.mp3", "tone/weapon_8.mp3",
      "tone/weapon_9.mp3",    "tone/weapon_10.mp3",   "tone/weapon_11.mp3",
  };
  if (weaponId < 0 || weaponId >= kWeaponCount) return;
  engine::AudioEngine::instance().playEffect(kSounds[weaponId]);
}

void Global::playMonsterEffect(int kind, bool isBoss) {
  // Boss kinds 1..8 map to sound numbers, so boss 3 plays monster_7. An ordinary monster plays the
  // sound of its own kind, with no upper limit checked.
  static const int kBossSounds[8] = {4, 6, 7, 10, 24, 16, 19, 17};
  int sound = kind;
  if (isBoss) {
    if (kind < 1 || kind > 8) return;
    sound = kBossSounds[kind - 1];
  } else if (kind < 1) {
    engine::log("playMonsterEffect: no monster kind %d", kind);
    return;
  }
  engine::AudioEngine::instance().playEffect(quvora::utilStringFormat(64, 0, "tone/monster_%d.mp3", sound));
}

}  // namespace quvora
