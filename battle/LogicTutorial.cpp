// The story tutorial of levels 1 and 2: the one interpreter of the step
// table in battle/TutorialSteps.cpp. Global::guideStep says where it stands.
// The battle hands it its moments (a monster's spawn, a wave's start and end,
// the rage gauge on each running frame, a press on the prop bar) and asks its
// touch gate first on every touch of the battle layer (guideTouch); the row of
// the step now says what each of them does.
//
// No step may hold the game: a step whose node or target is missing is
// skipped with a log line, and the battle goes on.
#include "battle/GameLogic.h"
#include "battle/TutorialSteps.h"
#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "online/qvSingleGame.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

// Shared by all battles of the process. While it is off, onStoryLevel fails for every level,
// guidePropPressed returns at once and guideTouch passes each touch on.
bool tutorialOn = true;

// Returned by reference so that callers can assign the next step; the number lives in Global, not
// in the battle.
int& step() { return Global::instance()->guideStep; }

bool inMap(Vec2 p) { return quvora::onMap(p.x, p.y); }

// A lesson keeps the battle layer's touch for its own taps (the touch gate
// takes them); the row says whether the node is held or only stopped, and
// whether the prop bar stays on for the one press it asks for.
GameLogic::CoverInput lessonInput(const TutorialStep& row) {
  GameLogic::CoverInput input;
  input.battleTouch = true;
  input.propBar = row.bar == TutorialBar::kOnlyProp;
  input.pausesNode = row.hold == TutorialHold::kPaused;
  input.stops = row.hold == TutorialHold::kStopped;
  return input;
}

bool leftByBubble(const TutorialStep& row) {
  return row.leftBy.cue == TutorialCue::kBubbleTap || row.leftBy.cue == TutorialCue::kBubbleOnMap;
}

// The names the log lines give the lessons' props.
const char* lessonProp(int kind) {
  switch (kind) {
    case quvora::kRoadblock:
      return "roadblock";
    case quvora::kHail:
      return "hail";
    case quvora::kRainOfFire:
      return "rain of fire";
    default:
      return "prop";
  }
}

}  // namespace

// Flips the flag and nothing else: a step already showing keeps its nodes and its pause.
void GameLogic::setTutorialEnabled(bool on) { tutorialOn = on; }
bool GameLogic::tutorialEnabled() { return tutorialOn; }

// --- Nodes of a step -------------------------------------------------------------

void GameLogic::addGuideDim(int z) {
  // An existing dim is kept as it is, with its old z; the bubble, hand, ring and icon are instead
  // replaced on each call.
  if (childWithTag(kTagGuideDim)) return;
  engine::ColorLayer* dim = engine::ColorLayer::create(Global::instance()->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  addChild(dim, z, kTagGuideDim);
}

// Takes away the old bubble before trying the new one, so after a false return no bubble is left.
// A step that is left by tapping its bubble must then be ended by the caller; steps 0, 8, 9, 12
// and 90 end by another action and ignore the result.
bool GameLogic::addGuideBubble(Vec2 at, int z, int textIndex, bool flip) {
  removeChildWithTag(kTagGuideBubble);
  if (!Global::dialogScale(this, at.x, at.y, z, kTagGuideBubble, textIndex, flip)) {
    engine::log("tutorial: bubble %d could not be made", textIndex);
    return false;
  }
  return true;
}

void GameLogic::addGuideHand(Vec2 at, int z) {
  removeChildWithTag(kTagGuideHand);
  Global::handMove(this, at.x, at.y, z, kTagGuideHand);
}

void GameLogic::addGuideMask(Vec2 at, int z) {
  removeChildWithTag(kTagGuideMask);
  engine::Texture* ring = quvora::loadViewImage("guideMask.png");
  // Without the image an empty sprite takes the ring's place, so the step goes on and the tag
  // still finds a node.
  engine::Sprite* mask = ring ? engine::Sprite::createWithTexture(ring) : engine::Sprite::create();
  mask->setAnchorPoint(Vec2(0.5f, 0.5f));
  mask->setPosition(at);
  // The ring starts 30 times its size and closes on the target at 1.6 within 0.4 seconds.
  mask->setScale(30);
  addChild(mask, z, kTagGuideMask);
  mask->runAction(engine::ScaleTo::create(0.4f, 1.6f));
}

// The cell counts from 0 through the 3 by 3 prop sheet.
void GameLogic::addGuideIcon(int cell, float scale, Vec2 at, int z) {
  removeChildWithTag(kTagGuideIcon);
  engine::Sprite* icon = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("prop.png"), 3, 3, cell));
  icon->setAnchorPoint(Vec2(0.5f, 0.5f));
  icon->setScale(scale);
  icon->setPosition(at);
  addChild(icon, z, kTagGuideIcon);
}

void GameLogic::removeGuideNodes(std::initializer_list<int> tags) {
  for (int tag : tags) removeChildWithTag(tag);
}

// False when there is no bubble. The point has to be in the coordinates in which the layer's
// children are placed.
bool GameLogic::guideBubbleHit(Vec2 point) const {
  engine::Node* bubble = childWithTag(kTagGuideBubble);
  return bubble && bubble->boundingBox().containsPoint(point);
}

// Null when the bar is not there, has no child with this tag, or the child is not a menu item. The
// prop lessons ask this before they change anything, because a lesson without its button could not
// be left.
engine::MenuItem* GameLogic::propBarItem(int kind) const {
  engine::Node* menu = childWithTag(kTagPropBarMenu);
  return menu ? dynamic_cast<engine::MenuItem*>(menu->childWithTag(kind)) : nullptr;
}

// A negative kind enables every item again; otherwise the items with another tag are disabled.
// Children that are not menu items are left alone.
void GameLogic::enablePropItemsOnly(int kind) {
  engine::Node* menu = childWithTag(kTagPropBarMenu);
  if (!menu) return;
  for (const auto& child : menu->getChildren())
    if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) item->setEnabled(kind < 0 || item->getTag() == kind);
}

// --- The interpreter ------------------------------------------------------------

const TutorialLevel* GameLogic::lessonHere() const {
  if (!tutorialOn || !game || game->gameMode != 0) return nullptr;
  return quvora::tutorialLevel(game->level);
}

bool GameLogic::momentNow(const TutorialMoment& moment, TutorialCue cue) const {
  return moment.cue == cue && (moment.wave == 0 || moment.wave == game->waveNumber) &&
         (moment.spawn < 0 || moment.spawn == spawnIndex);
}

void GameLogic::guideCue(TutorialCue cue, const char* hook, int kind) {
  const TutorialLevel* lesson = lessonHere();
  if (!lesson) return;
  for (const TutorialStep& row : lesson->steps) {
    if (!momentNow(row.startsAt, cue)) continue;
    if (row.doneFlag >= 0 && game->newGuide[row.doneFlag]) continue;
    if (hook) noteStep(hook);
    beginStep(*lesson, row);
    return;
  }
  const TutorialStep* now = lesson->find(step());
  if (!now || !momentNow(now->leftBy, cue)) return;
  if (cue == TutorialCue::kPropPress && kind != now->prop) return;
  if (cue == TutorialCue::kRage && (isStopped || rageGauge < quvora::kTutorialRage)) return;
  if (hook) noteStep(hook);
  leaveStep(*lesson, *now);
}

bool GameLogic::stepCanShow(const TutorialStep& row) {
  if (row.atFirstMonster) {
    Enemy* first = enemyArray->empty() ? nullptr : enemyArray->at(0);
    if (!first || !first->body) {
      engine::log("tutorial: step %d has no monster to point at; skipped", row.step);
      return false;
    }
  }
  if (row.needsFreeTile) {
    // No hint can show on a tile that a prop or a wall already holds.
    GameMap* map = game->gameMap;
    const int c = quvora::kLessonTileColumn, r = quvora::kLessonTileRow;
    const bool free = map && !gridCell(map->noPlaceGrid, c, r) && !gridCell(map->occupiedGrid, c, r) &&
                      !gridCell(map->blockedGrid, c, r) && !gridCell(map->propGrid, c, r);
    if (!free) {
      engine::log("tutorial: tile (%d, %d) is taken; the %s lesson (steps %d to %d) is skipped", c, r,
                  lessonProp(row.prop), row.step, row.skipTo - 1);
      return false;
    }
  }
  if (row.prop >= 0 && !propBarItem(row.prop)) {
    engine::log("tutorial: step %d finds no %s button on the prop bar; skipped", row.step, lessonProp(row.prop));
    return false;
  }
  // The bar refuses a prop whose level is not passed: a lesson asking for it
  // then could never be left.
  if (row.afterLevel > 0 && !levelPassed(row.afterLevel)) {
    engine::log("tutorial: the %s is still locked (level %d not passed); step %d skipped", lessonProp(row.prop),
                row.afterLevel, row.step);
    return false;
  }
  if (row.above == TutorialAbove::kTileHint && !childWithTag(kTagRoadblockHint)) {
    engine::log("tutorial: no placement hint on tile (%d, %d); steps %d to %d skipped", quvora::kLessonTileColumn,
                quvora::kLessonTileRow, row.step, row.skipTo - 1);
    return false;
  }
  return true;
}

void GameLogic::liftAboveDim(TutorialAbove above, bool up) {
  switch (above) {
    case TutorialAbove::kRageGauge:
      if (rageBar) setChildZ(rageBar, up ? 2 : 0);
      if (engine::Node* glass = childWithTag(kTagGaugeGlass)) setChildZ(glass, up ? 3 : 1);
      if (flameBatch) setChildZ(flameBatch, up ? 3 : 1);
      break;
    case TutorialAbove::kTileHint:
      if (engine::Node* hint = childWithTag(kTagRoadblockHint)) setChildZ(hint, up ? 2 : 0);
      break;
    case TutorialAbove::kNothing:
      break;
  }
}

void GameLogic::beginStep(const TutorialLevel& lesson, const TutorialStep& row) {
  if (!stepCanShow(row)) {
    goToStep(lesson, row.skipTo);
    return;
  }
  step() = row.step;
  if (row.prop >= 0) {
    // A press on a ground prop already selected would only cancel it, and
    // the lesson's press would never come.
    if (row.prop < quvora::kGroundPropKinds && selectedProp == row.prop) selectedProp = -1;
    giftForLesson(row.prop);
  }
  if (row.hold == TutorialHold::kNone)
    endLesson();
  else
    holdForLesson(lessonInput(row));
  if (row.bar == TutorialBar::kOnlyProp) enablePropItemsOnly(row.prop);
  if (row.dimZ > 0) addGuideDim(row.dimZ);
  liftAboveDim(row.above, true);
  if (row.icon.cell >= 0) addGuideIcon(row.icon.cell, row.icon.scale, row.icon.at, row.icon.z);

  const Vec2 origin = row.atFirstMonster ? enemyArray->at(0)->body->getPosition() : Vec2(0, 0);
  if (row.handUnderBubble && row.hand.z > 0) addGuideHand(origin + row.hand.at, row.hand.z);
  if (row.bubble.text >= 0 && !addGuideBubble(origin + row.bubble.at, row.bubble.z, row.bubble.text, row.bubble.flip) &&
      leftByBubble(row)) {
    // Without its bubble the step could not be left: straight on.
    leaveStep(lesson, row);
    return;
  }
  if (!row.handUnderBubble && row.hand.z > 0) addGuideHand(origin + row.hand.at, row.hand.z);
  if (row.hasSpotlight) addGuideMask(row.spotlight, 7);
}

void GameLogic::leaveStep(const TutorialLevel& lesson, const TutorialStep& row) {
  if (row.unlocksHail) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.setBool("isUnlockHail", true);
    store.flush();
    removeGuideNodes({kTagHailCover, kTagHailLock});
  }
  if (row.doneFlag >= 0) {
    game->newGuide[row.doneFlag] = true;
    FileUtil::saveOneNewGuide(row.doneFlag, true);
  }
  if (row.reportsProgress > 0) quvora::qvSingleGame::sendGSPGameProgress(1, row.reportsProgress, 0);
  if (row.strikeSound) Global::playWeaponEffect(game->weapon ? game->weapon->weaponId : 0);
  // What the step changed on the battle goes back.
  if (row.bar == TutorialBar::kOnlyProp) enablePropItemsOnly(-1);
  liftAboveDim(row.above, false);
  goToStep(lesson, row.next);
}

void GameLogic::goToStep(const TutorialLevel& lesson, int number) {
  const TutorialStep* row = lesson.find(number);
  removeGuideNodes({kTagGuideHand, kTagGuideBubble, kTagGuideMask, kTagGuideIcon});
  // A next step that dims keeps the dim layer it finds.
  if (!row || row->dimZ == 0) removeGuideNodes({kTagGuideDim});
  if (!row) {
    engine::log("tutorial: level %d has no step %d; the lesson ends", lesson.level, number);
    endLesson();
    step() = number;
    return;
  }
  beginStep(lesson, *row);
}

bool GameLogic::touchLeaves(const TutorialStep& row, Vec2 point) {
  switch (row.leftBy.cue) {
    case TutorialCue::kStrike:
      return guideStrikeFirst(point);
    case TutorialCue::kBubbleTap:
      return guideBubbleHit(point);
    case TutorialCue::kBubbleOnMap:
      return guideBubbleHit(point) && inMap(point);
    case TutorialCue::kHintTap: {
      engine::Node* hint = childWithTag(kTagRoadblockHint);
      return hint && hint->boundingBox().containsPoint(point);
    }
    default:
      return false;
  }
}

bool GameLogic::guideOpensLocks() {
  const TutorialStep* row = quvora::tutorialStepOfAnyLevel(step());
  return row && row->opensLocks;
}

// --- The battle's moments and the touch gate ----------------------------------------

void GameLogic::guideSpawnStep() { guideCue(TutorialCue::kSpawn, "guideSpawnStep"); }
void GameLogic::guideRageStep() { guideCue(TutorialCue::kRage, "guideRageStep"); }
void GameLogic::guideRoadblockStep() { guideCue(TutorialCue::kWaveStart, "guideRoadblockStep"); }
void GameLogic::guideWaveEndStep() { guideCue(TutorialCue::kWaveEnd, "guideWaveEndStep"); }
void GameLogic::guidePropPressed(int kind) { guideCue(TutorialCue::kPropPress, nullptr, kind); }

bool GameLogic::guideTouch(Vec2 point) {
  const TutorialLevel* lesson = lessonHere();
  if (!lesson) return true;
  const TutorialStep* row = lesson->find(step());
  const TutorialTouches touches = row ? row->touches : lesson->otherSteps;
  if (touches != TutorialTouches::kLeaveTest) return touches == TutorialTouches::kBattle;
  if (!touchLeaves(*row, point)) return false;
  const bool goesOn = row->touchGoesOn;
  leaveStep(*lesson, *row);
  return goesOn;
}

bool GameLogic::guideStrikeFirst(Vec2 point) {
  // Step 0 opens at spawnIndex 0, and randCreateEntry raises it to 1 once guideSpawnStep returns,
  // so 1 means the first monster alone has spawned.
  if (!inMap(point) || spawnIndex != 1 || enemyArray->empty()) return false;
  Enemy* first = enemyArray->at(0);
  if (!first || !first->body) return false;
  const engine::Rect box = first->body->boundingBox();
  const float tile = static_cast<float>(Global::instance()->tileSize);
  // The corner moves out by 30 and the size grows by a whole tile. With a tile of 60, a box of 50
  // by 40 at (200, 100) takes touches from x 170 to 280 and y 70 to 170, the same margin on each
  // side.
  const engine::Rect widened(box.origin.x - 30, box.origin.y - 30, box.size.width + tile, box.size.height + tile);
  if (!widened.containsPoint(point)) return false;
  if (Weapon* weapon = game->weapon) {
    weapon->tapPoint = point;
    weapon->isSwinging = true;
  }
  // guideTouch swallows this touch, so the battle touch never sees it and the monster has to be
  // marked here. That happens even without a weapon.
  first->isTapped = true;
  first->hitApplied = false;
  first->stunTime = 0.2f;
  return true;
}

void GameLogic::giftForLesson(int kind) {
  if (game->propCount[kind] >= 1) return;
  game->propCount[kind] = 1;  // not saved: the lesson's own
  lessonGifts_ |= 1u << kind;
}

void GameLogic::takeBackLessonGifts() {
  if (!lessonGifts_ || !game) return;
  // The stored count holds what was spent of the gift; what is left of it
  // ends with its battle.
  int stored[quvora::kPropKindCount] = {};
  FileUtil::readPropNum(stored);
  for (int k = 0; k < quvora::kPropKindCount; ++k)
    if (lessonGifts_ & (1u << k)) game->propCount[k] = stored[k];
  lessonGifts_ = 0;
}

}  // namespace quvora
