// The story tutorial of levels 1 and 2. Global::guideStep says where it
// stands; a step shows a bubble, the hand and often a spotlight, halts the
// battle and lets only the expected action through. The steps are taken at
// a monster's spawn, a wave's start and end, the rage gauge, a press on the
// prop bar and the battle layer's touch (guideTouch, asked before the battle
// touch).
//
// No step may hold the game: a step whose node or target is missing is
// skipped with a log line, and the battle goes on.
#include "battle/GameLogic.h"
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

using quvora::kHail;
using quvora::kRainOfFire;
using quvora::kRoadblock;
constexpr int kRoadblockColumn = 8;
constexpr int kRoadblockRow = 4;

bool tutorialOn = true;

// A lesson keeps the battle layer's touch for its own taps (the touch gate
// takes them) and holds the node; only a lesson that asks for a press on the
// prop bar leaves the bar on.
GameLogic::CoverInput heldLesson(bool propBar) {
  GameLogic::CoverInput input;
  input.battleTouch = true;
  input.propBar = propBar;
  input.pausesNode = true;
  input.stops = false;
  return input;
}

bool onStoryLevel(int level) { return tutorialOn && game->gameMode == 0 && game->level == level; }

int& step() { return Global::instance()->guideStep; }

bool inMap(Vec2 p) { return quvora::onMap(p.x, p.y); }

}  // namespace

// The 800x480 design's positions of the lessons' nodes.
// A lesson that asks for one press on the prop bar: the prop is given for the
// battle if none is held, the bar lets only it through, and the spotlight
// lies on its button.
struct TutorialPropLesson {
  int step;
  int kind;  // the prop asked for
  int iconCell;
  float iconScale;
  Vec2 icon;
  int iconZ;
  Vec2 bubble;
  int bubbleZ;  // the hand's too
  int text;
  bool flip;
  Vec2 hand;
  Vec2 mask;
};

// A bubble over the dimmed, held battle, left by a tap on it; a bubble that
// cannot be made leaves the step at once.
struct TutorialBubbleLesson {
  int step;
  Vec2 bubble;
  int text;
  Vec2 hand;
  int next;  // the step after it
};

namespace {

// clang-format off
//                                        step  prop         icon: cell scale  at          z   bubble      z   text flip   hand        mask
constexpr TutorialPropLesson kHailLesson      {90, kHail,       5,    0.48f, {753, 207}, 10, {761, 212}, 11, 16,  false, {785, 170}, {752, 207}};
constexpr TutorialPropLesson kRainOfFireLesson{12, kRainOfFire, 7,    0.4f,  {753, 50},  2,  {761, 62},  8,  7,   false, {785, 20},  {752, 51}};
constexpr TutorialPropLesson kRoadblockLesson {8,  kRoadblock,  3,    0.38f, {40, 284},  2,  {48, 280},  8,  4,   true,  {70, 250},  {40, 280}};

//                                             step  bubble      text  hand        next
constexpr TutorialBubbleLesson kWaveEndLesson      {4,  {364, 94},  1,    {300, 18},  5};
constexpr TutorialBubbleLesson kSecondWaveEndLesson{14, {270, 355}, 8,    {190, 295}, 19};
// clang-format on

}  // namespace

void GameLogic::setTutorialEnabled(bool on) { tutorialOn = on; }
bool GameLogic::tutorialEnabled() { return tutorialOn; }

// --- Nodes of a step -------------------------------------------------------------

void GameLogic::addGuideDim(int z) {
  if (childWithTag(kTagGuideDim)) return;
  engine::ColorLayer* dim = engine::ColorLayer::create(Global::instance()->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  addChild(dim, z, kTagGuideDim);
}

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
  engine::Sprite* mask = ring ? engine::Sprite::createWithTexture(ring) : engine::Sprite::create();
  mask->setAnchorPoint(Vec2(0.5f, 0.5f));
  mask->setPosition(at);
  mask->setScale(30);
  addChild(mask, z, kTagGuideMask);
  mask->runAction(engine::ScaleTo::create(0.4f, 1.6f));
}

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

bool GameLogic::guideBubbleHit(Vec2 point) const {
  engine::Node* bubble = childWithTag(kTagGuideBubble);
  return bubble && bubble->boundingBox().containsPoint(point);
}

engine::MenuItem* GameLogic::propBarItem(int kind) const {
  engine::Node* menu = childWithTag(kTagPropBarMenu);
  return menu ? dynamic_cast<engine::MenuItem*>(menu->childWithTag(kind)) : nullptr;
}

void GameLogic::enablePropItemsOnly(int kind) {
  engine::Node* menu = childWithTag(kTagPropBarMenu);
  if (!menu) return;
  for (const auto& child : menu->getChildren())
    if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) item->setEnabled(kind < 0 || item->getTag() == kind);
}

// --- The rows' interpreters ------------------------------------------------------

void GameLogic::showPropLesson(const TutorialPropLesson& row) {
  step() = row.step;
  giftForLesson(row.kind);
  holdForLesson(heldLesson(true));
  enablePropItemsOnly(row.kind);
  addGuideDim(2);
  addGuideIcon(row.iconCell, row.iconScale, row.icon, row.iconZ);
  addGuideBubble(row.bubble, row.bubbleZ, row.text, row.flip);
  addGuideHand(row.hand, row.bubbleZ);
  addGuideMask(row.mask, 7);
}

void GameLogic::showBubbleLesson(const TutorialBubbleLesson& row) {
  step() = row.step;
  addGuideDim(2);
  holdForLesson(heldLesson(false));
  if (!addGuideBubble(row.bubble, 2, row.text, false)) {
    leaveGuide(row.next);
    return;
  }
  addGuideHand(row.hand, 2);
}

// --- Steps set by the battle's rules ---------------------------------------------

void GameLogic::guideSpawnStep() {
  noteStep("guideSpawnStep");
  if (onStoryLevel(1) && game->waveNumber == 1 && spawnIndex == 0) {
    Enemy* first = enemyArray->empty() ? nullptr : enemyArray->at(0);
    if (!first || !first->body) {
      engine::log("tutorial: step 0 has no monster to point at; skipped");
      step() = 1;
      return;
    }
    const Vec2 b = first->body->getPosition();
    step() = 0;
    addGuideDim(1);
    holdForLesson(heldLesson(false));
    addGuideHand(Vec2(b.x + 30, b.y - 40), 8);
    addGuideBubble(b, 8, 0, false);
    addGuideMask(Vec2(670, 165), 7);
  } else if (onStoryLevel(1) && game->waveNumber == 4 && spawnIndex == 9) {
    if (!propBarItem(kHail)) {
      engine::log("tutorial: step 90 finds no hail button on the prop bar; skipped");
      step() = 91;
      return;
    }
    showPropLesson(kHailLesson);
  } else if (onStoryLevel(2) && game->waveNumber == 1 && spawnIndex == 10 && !game->newGuide[0]) {
    if (!propBarItem(kRainOfFire)) {
      engine::log("tutorial: step 12 finds no rain-of-fire button on the prop bar; skipped");
      step() = 19;
      return;
    }
    // The bar refuses the rain until level 1 is passed: a lesson asking for
    // it then could never be left.
    if (!levelPassed(1)) {
      engine::log("tutorial: the rain of fire is still locked (level 1 not passed); step 12 skipped");
      step() = 19;
      return;
    }
    showPropLesson(kRainOfFireLesson);
  }
}

void GameLogic::guideRageStep() {
  noteStep("guideRageStep");
  if (step() != 1 || !onStoryLevel(1) || game->waveNumber != 1 || spawnIndex != 2 || isStopped || rageGauge < 1.2f)
    return;
  step() = 2;
  addGuideDim(2);
  if (rageBar) setChildZ(rageBar, 2);
  if (engine::Node* glass = childWithTag(kTagGaugeGlass)) setChildZ(glass, 3);
  if (flameBatch) setChildZ(flameBatch, 3);
  // The rage lesson stops the battle without holding the node: the gauge's
  // flames burn on above the dim layer.
  CoverInput input = heldLesson(false);
  input.pausesNode = false;
  input.stops = true;
  holdForLesson(input);
  if (!addGuideBubble(Vec2(80, 422), 3, 2, true)) {
    leaveRageStep();
    return;
  }
  addGuideHand(Vec2(305, 360), 3);
}

void GameLogic::leaveRageStep() {
  if (rageBar) setChildZ(rageBar, 0);
  if (engine::Node* glass = childWithTag(kTagGaugeGlass)) setChildZ(glass, 1);
  if (flameBatch) setChildZ(flameBatch, 1);
  endLesson();
  removeGuideNodes({kTagGuideDim, kTagGuideHand, kTagGuideBubble});
  step() = 3;
}

void GameLogic::guideRoadblockStep() {
  noteStep("guideRoadblockStep");
  if (!onStoryLevel(1)) return;
  // The lesson ends on tile (8, 4): when a prop or a wall already holds it,
  // no hint can show there, and steps 8 to 10 are passed over.
  GameMap* map = game->gameMap;
  const bool tileFree = map && !gridCell(map->noPlaceGrid, kRoadblockColumn, kRoadblockRow) &&
                        !gridCell(map->occupiedGrid, kRoadblockColumn, kRoadblockRow) &&
                        !gridCell(map->blockedGrid, kRoadblockColumn, kRoadblockRow) &&
                        !gridCell(map->propGrid, kRoadblockColumn, kRoadblockRow);
  if (!tileFree || !propBarItem(kRoadblock)) {
    engine::log(tileFree ? "tutorial: step 8 finds no roadblock button on the prop bar; steps 8 to 10 skipped"
                         : "tutorial: tile (8, 4) is taken; the roadblock lesson (steps 8 to 10) is skipped");
    step() = 11;
    return;
  }
  // A press on the roadblock already selected would only cancel it, and the
  // lesson's press would never come.
  if (selectedProp == kRoadblock) selectedProp = -1;
  showPropLesson(kRoadblockLesson);
}

void GameLogic::guideWaveEndStep() {
  noteStep("guideWaveEndStep");
  if (onStoryLevel(1) && game->waveNumber == 1) {
    showBubbleLesson(kWaveEndLesson);
  } else if (onStoryLevel(2) && step() == 13) {
    // Only on level 2: a later level sends every touch to the battle, so
    // this bubble could never be dismissed there.
    showBubbleLesson(kSecondWaveEndLesson);
  }
}

void GameLogic::guidePropPressed(int kind) {
  if (!tutorialOn || game->gameMode != 0) return;
  if (step() == 8 && kind <= kRoadblock) {
    enablePropItemsOnly(-1);
    holdForLesson(heldLesson(false));
    removeGuideNodes({kTagGuideBubble, kTagGuideIcon, kTagGuideMask, kTagGuideHand});
    engine::Node* hint = childWithTag(kTagRoadblockHint);
    if (!hint) {
      engine::log("tutorial: no placement hint on tile (8, 4); steps 9 and 10 skipped");
      removeGuideNodes({kTagGuideDim});
      endLesson();
      step() = 11;
      return;
    }
    setChildZ(hint, 2);
    addGuideBubble(Vec2(610, 140), 8, 5, false);
    addGuideHand(Vec2(642, 105), 8);
    step() = 9;
    addGuideMask(Vec2(610, 150), 7);
  } else if (step() == 90) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.setBool("isUnlockHail", true);
    store.flush();
    removeGuideNodes({kTagGuideMask, kTagHailCover, kTagHailLock});
    endLesson();
    enablePropItemsOnly(-1);
    removeGuideNodes({kTagGuideDim, kTagGuideHand, kTagGuideBubble, kTagGuideIcon, kTagGuideMask});
    step() = 91;
  } else if (step() == 12) {
    endLesson();
    enablePropItemsOnly(-1);
    removeGuideNodes({kTagGuideDim, kTagGuideHand, kTagGuideBubble, kTagGuideIcon, kTagGuideMask});
    step() = 13;
    game->newGuide[0] = true;
    FileUtil::saveOneNewGuide(0, true);
  }
}

// --- The touch gate ----------------------------------------------------------------

bool GameLogic::guideTouch(Vec2 point) {
  if (!tutorialOn || game->gameMode != 0 || game->level > 2) return true;
  int& s = step();

  if (game->level == 2) {
    switch (s) {
      case 12:
      case 13:
        return false;
      case 14:
        if (guideBubbleHit(point)) {
          removeGuideNodes({kTagGuideHand, kTagGuideBubble});
          s = 15;
          // Without its bubble this step could not be left: straight on.
          if (!addGuideBubble(Vec2(270, 355), 2, 9, false)) {
            leaveGuide(19);
            return false;
          }
          addGuideHand(Vec2(190, 295), 2);
        }
        return false;
      case 15:
        if (guideBubbleHit(point)) leaveGuide(19);
        return false;
      default:
        return true;
    }
  }
  if (game->level != 1) return true;  // levels below 1 are not story levels

  switch (s) {
    case 1:
    case 3:
    case 5:
    case 11:
    case 91:
      return true;
    case 0:
      if (guideStrikeFirst(point)) {
        endLesson();
        removeGuideNodes({kTagGuideDim, kTagGuideHand, kTagGuideBubble, kTagGuideMask});
        s = 1;
        Global::playWeaponEffect(game->weapon ? game->weapon->weaponId : 0);
      }
      return false;
    case 2:
      if (guideBubbleHit(point)) leaveRageStep();
      return false;
    case 4:
      if (guideBubbleHit(point) && inMap(point)) leaveGuide(5);
      return false;
    case 9: {
      engine::Node* hint = childWithTag(kTagRoadblockHint);
      if (!hint || !hint->boundingBox().containsPoint(point)) return false;
      setChildZ(hint, 0);
      removeGuideNodes({kTagGuideHand, kTagGuideBubble, kTagGuideMask});
      s = 10;
      quvora::qvSingleGame::sendGSPGameProgress(1, 1, 0);
      if (!addGuideBubble(Vec2(610, 140), 2, 6, false)) {
        leaveGuide(11);
        return true;
      }
      addGuideHand(Vec2(550, 60), 2);
      return true;  // the battle touch places the roadblock on the tile
    }
    case 10:
      if (guideBubbleHit(point)) leaveGuide(11);
      return false;
    default:
      return false;
  }
}

bool GameLogic::guideStrikeFirst(Vec2 point) {
  if (!inMap(point) || spawnIndex != 1 || enemyArray->empty()) return false;
  Enemy* first = enemyArray->at(0);
  if (!first || !first->body) return false;
  const engine::Rect box = first->body->boundingBox();
  const float tile = static_cast<float>(Global::instance()->tileSize);
  const engine::Rect widened(box.origin.x - 30, box.origin.y - 30, box.size.width + tile, box.size.height + tile);
  if (!widened.containsPoint(point)) return false;
  if (Weapon* weapon = game->weapon) {
    weapon->tapPoint = point;
    weapon->isSwinging = true;
  }
  first->isTapped = true;
  first->hitApplied = false;
  first->stunTime = 0.2f;
  return true;
}

void GameLogic::leaveGuide(int next) {
  endLesson();
  removeGuideNodes({kTagGuideDim, kTagGuideHand, kTagGuideBubble});
  step() = next;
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
