// The prop bar: its buttons, their selection and the prop purchases, the
// placement hints and the refusal marker.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/AStar.h"
#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "engine/actions/action.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/truetype_label.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPlace.h"
#include "framework/qvTexts.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/Records.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

using engine::Vec2;

// Prices in the mall's order of props, read through Global::tranfPropid.
constexpr int propPriceTable[quvora::kPropKindCount] = {210, 600, 1200, 10, 500, 30, 150, 90};
// The story level that must have been passed before a kind may be used.
constexpr int propUnlockLevelTable[quvora::kPropKindCount] = {0, 0, 0, 0, 0, 1, 1, 0};
// Bar slot of each ground kind: trap 2, spikes 1, bomb 0, roadblock 3.
constexpr int groundSlot[quvora::kGroundPropKinds] = {2, 1, 0, 3};

// The help offer's hint hand.
constexpr int kTagHintHand2 = 66670;

void play(const char* sound) { engine::AudioEngine::instance().playEffect(sound); }

// A height of 0 in Global counts as not set, and the director's size is used instead.
float windowHeight() {
  const float h = Global::instance()->winSize.height;
  return h > 0 ? h : engine::Director::instance().winSize().height;
}

// A missing frame is logged and gives a default size, so drawProp can still lay out the bar
// instead of reading through a null pointer.
engine::Size frameSize(const char* name) {
  engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().find(name);
  if (!frame) {
    engine::log("prop bar: sprite frame %s missing", name);
    return engine::Size();
  }
  return frame->getOriginalSize();
}

engine::Node* addFrame(engine::Node* parent, const char* name, Vec2 at, int z, int tag = -1) {
  return quvora::place(parent, engine::Sprite::createWithFrameName(name), Vec2(0, 0), at, z, tag);
}

bool storyMode() { return game->gameMode == 0; }

bool hailUnlockedByTutorial() { return engine::SettingsStore::instance().getBool("isUnlockHail", false); }

// A malloc'd prop name as a string.
std::string propName(int kind) {
  // The deleter is std::free because the buffer is malloc'd. It is released on both outcomes, and
  // a null name becomes an empty string.
  std::unique_ptr<char, decltype(&std::free)> name(Global::getPropName(kind), &std::free);
  return name ? std::string(name.get()) : std::string();
}

// The largest n from `most` down to 1 with n x price within gold, else 0.
int affordable(int most, int price, int gold) {
  // With most 5, a price of 90 and 300 gold, 5 x 90 and 4 x 90 are too much and 3 x 90 = 270 fits,
  // so the result is 3.
  for (int n = most; n >= 1; --n)
    if (n * price <= gold) return n;
  return 0;
}

}  // namespace

// An unknown kind costs 0, which affordable would take as "the full number can be paid", so the
// kind has to be checked before buying, as pressProp does.
int GameLogic::propPrice(int kind) {
  if (kind < 0 || kind > 7) return 0;
  return propPriceTable[Global::tranfPropid(kind)];
}

// A level of 0 or less means "no condition", matching the zeros in propUnlockLevelTable. A missing
// table or a level from kPassCount on counts as not passed.
bool GameLogic::levelPassed(int u) {
  if (u <= 0) return true;
  const Global* global = Global::instance();
  return global->passInfos && u < kPassCount && global->passInfos[u].unlocked;
}

// Fills propButtonPoints while it builds the bar: slots 0 to 3 are the left column and 4 to 7 the
// right one, both counted from the bottom. addSelectionMarker reads these points later, so the bar
// has to be drawn before a prop is selected.
void GameLogic::drawProp() {
  noteStep("drawProp");
  const float H = windowHeight();
  const float b = frameSize("game_prop_bg.png").height;
  const float f = frameSize("game_figure_bg.png").width;
  const float h = static_cast<float>(Global::instance()->hudCellSize / 2);
  engine::Texture* sheet = quvora::loadViewImage("prop2.png");

  // Left column: bomb, spikes, trap, roadblock from the bottom.
  for (int k = 4; k >= 1; --k) addFrame(this, "game_prop_bg.png", Vec2(10, H - 89 - b - k * (b + 15)), 0);
  quvora::qvMenu* menu = quvora::qvMenu::create(engine::Menu::kDefaultPriority);
  addChild(menu, 1, kTagPropBarMenu);
  // The tag of a button is its prop kind, which propSelectedDone passes to pressProp. This list is
  // the inverse of groundSlot: slot 0 holds kind 2, and groundSlot[2] is 0. Change both together.
  static constexpr int leftTags[4] = {2, 1, 0, 3};
  for (int i = 0; i < 4; ++i) {
    // Slot 0 lies four rows of b + 15 below the reference height and slot 3 one row, the same
    // heights as the backgrounds drawn above.
    propButtonPoints[i] = Vec2(10, H - 89 - b - (4 - i) * (b + 15));
    if (engine::MenuItem* item =
            createSheetMenuItem(this, &GameLogic::propSelectedDone, leftTags[i], sheet, 3, 3, i, i)) {
      item->setAnchorPoint(Vec2(0.5f, 0.5f));
      item->setPosition(propButtonPoints[i] + Vec2(h - 3, h));
      menu->addChild(item, 0, leftTags[i]);
    }
    // These plates step by a fixed 78 while the buttons step by b + 15, so the two stay level only
    // with a background 63 high.
    addFrame(this, "game_figure_bg.png", Vec2(53, 22.0f + 78 * i), 1);
  }

  // The weapon frame and the held weapon's icon above the left column.
  const float frameHeight = frameSize("game_weaponFrame.png").height;
  addFrame(this, "game_weaponFrame.png", Vec2(7, H - frameHeight - 80), 0);
  // Without a weapon the id 0 is used, and validId checks the id before it picks a cell of the
  // sheet.
  const int weaponId = Weapon::validId(game->weapon ? game->weapon->weaponId : 0);
  weaponIcon = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, weaponId));
  weaponIcon->setScale(0.4f);
  weaponIcon->setAnchorPoint(Vec2(0.5f, 0.5f));
  // Placed relative to the top button of the left column, so the loop above must have filled slot
  // 3 already.
  weaponIcon->setPosition(propButtonPoints[3] + Vec2(h, h + b + 13));
  addChild(weaponIcon, 0);

  // Right column: rage potion, hail, lightning, rain of fire from the top.
  static constexpr int rightTags[4] = {4, 5, 7, 6};
  // Cells of the sheet do not follow the kinds: lightning is kind 7 but cell 5, and rain of fire
  // is kind 6 but cell 4. Keep this list in step with rightTags.
  static constexpr int rightCells[4] = {7, 6, 5, 4};
  for (int r = 0; r < 4; ++r) {
    const float y = H - 165 - b - r * (b + 15);
    addFrame(this, "game_prop_bg.png", Vec2(723, y), 0);
    // The rows run from the top and the slots from the bottom, so row 0 is slot 7 and row 3 is
    // slot 4.
    propButtonPoints[7 - r] = Vec2(724, y);
    if (engine::MenuItem* item = createSheetMenuItem(this, &GameLogic::propSelectedDone, rightTags[r], sheet, 3, 3,
                                                     rightCells[r], rightCells[r])) {
      item->setAnchorPoint(Vec2(0.5f, 0.5f));
      item->setPosition(propButtonPoints[7 - r] + Vec2(h - 3.5f, h));
      menu->addChild(item, 0, rightTags[r]);
    }
    addFrame(this, "game_figure_bg.png", Vec2(783 - f, 256.0f - 78 * r), 1);
  }

  // Covers over the spells still locked: hail (row 1), rain of fire (row 3).
  const bool firstPassed = levelPassed(1);
  engine::Texture* lock = quvora::loadViewImage("tollgate_lock.png");
  for (int r : {1, 3}) {
    // The rain of fire depends on level 1 alone, while hail is also uncovered by the tutorial's
    // setting. The cover only shows the lock; pressProp decides by its own test whether a press
    // counts.
    const bool covered = r == 3 ? !firstPassed : !firstPassed && !hailUnlockedByTutorial();
    if (!covered) continue;
    // The row is added to the tag, so each cover and each padlock can be found and removed
    // separately.
    addFrame(this, "game_prop_up.png", Vec2(723, 253.0f - 78 * r), 3, kTagPropCover + r);
    engine::Sprite* padlock = spriteOrPlaceholder(createGridCellSprite(lock, 3, 1, 0));
    padlock->setRotation(8);
    padlock->setScale(0.5f);
    padlock->setAnchorPoint(Vec2(0, 0));
    padlock->setPosition(Vec2(723, 253.0f - 77 * r));
    addChild(padlock, 4, kTagPropLock + r);
  }
}

void GameLogic::propSelectedDone(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  pressProp(item->getTag());
}

void GameLogic::pressProp(int k) {
  if (k < 0 || k > 7) {
    engine::log("prop bar: no prop kind %d", k);
    return;
  }
  const bool allPropsLesson = guideOpensLocks();

  if (k == kHail) {
    // The lock is the one its cover shows: the story's level 1 passed, or
    // the hail lesson done, in story and endless mode alike (a round number
    // is no story level).
    if (!(allPropsLesson || levelPassed(1) || hailUnlockedByTutorial())) {
      showLockMessage(1);
      return;
    }
  } else if (const int u = propUnlockLevelTable[k]; u > 0 && !levelPassed(u) && !allPropsLesson) {
    showLockMessage(u);
    return;
  }
  // The first wave of the first level teaches the trap only.
  if (storyMode() && game->level == 1 && game->waveNumber == 1 && (k == Prop::kRoadblock || k == kHail)) return;

  if (k == selectedProp && k <= Prop::kRoadblock) {
    clearPropSelection();
    return;
  }
  clearPropSelection();

  if (game->propCount[k] <= 0) {
    buyPropWithGold(k);
    return;
  }
  selectedProp = k;

  if (k <= Prop::kRoadblock) {
    play("tone/btn.mp3");
    addSelectionMarker(k);
    propTipInfo();
  }
  if (storyMode()) guidePropPressed(k);

  switch (k) {
    case kRagePotion:
      play("tone/btn.mp3");
      spendProp(k);
      rageGauge = rageMax;
      selectedProp = -1;
      break;
    case kHail:
      if (!hailRunning) {
        play("tone/hail.mp3");
        spendProp(k);
        startHail();
      }
      selectedProp = -1;
      break;
    case kRainOfFire:
      if (!rainRunning) {
        play("tone/rainOfFire.mp3");
        removeChildWithTag(kTagHintHand);
        removeChildWithTag(kTagHintHand2);
        spendProp(k);
        startRainOfFire();
      }
      selectedProp = -1;
      break;
    case kLightning:
      markLightning();
      play("tone/wOfh.mp3");
      removeChildWithTag(kTagHintHand);
      removeChildWithTag(kTagHintHand2);
      spendProp(k);
      selectedProp = -1;
      break;
    default:
      break;
  }
}

void GameLogic::useProp(int k) {
  noteStep("useProp");
  if (k < 0 || k > 7) {
    engine::log("prop bar: no prop kind %d to use", k);
    return;
  }
  if (k <= Prop::kRoadblock) {
    addSelectionMarker(k);
    propTipInfo();
    return;
  }
  // An instant prop is used up at once: nothing stays selected, so that the
  // next tap on the map strikes again.
  selectedProp = -1;
  if (game->propCount[k] <= 0) {
    engine::log("prop bar: no prop of kind %d left to use", k);
    return;
  }
  switch (k) {
    case kRagePotion:
      spendProp(k);
      rageGauge = rageMax;
      break;
    case kHail:
      if (hailRunning) break;
      play("tone/hail.mp3");
      spendProp(k);
      startHail();
      break;
    case kRainOfFire:
      if (rainRunning) break;
      play("tone/rainOfFire.mp3");
      spendProp(k);
      startRainOfFire();
      break;
    case kLightning:
      markLightning();
      play("tone/wOfh.mp3");
      spendProp(k);
      break;
    default:
      break;
  }
}

// The count never drops below 0. The save is given only the kind, so the new count has to be in
// place before it.
void GameLogic::spendProp(int k) {
  if (game->propCount[k] > 0) game->propCount[k] -= 1;
  FileUtil::savePropOneNum(k);
}

// An existing marker is left where it is, so the old selection has to be cleared before another
// kind is marked. Kind 2, for example, goes to slot 0, the lowest button.
void GameLogic::addSelectionMarker(int k) {
  if (k < 0 || k > Prop::kRoadblock || childWithTag(kTagSelectMarker)) return;
  engine::Sprite* marker = spriteOrPlaceholder(createFrameCellSprite("propSelect.png", 2, 2, 0));
  marker->setPosition(propButtonPoints[groundSlot[k]] + Vec2(32, 31));
  addChild(marker, 1, kTagSelectMarker);
  // Without the animation the marker simply stays still.
  if (engine::Animation* pulse = createFrameGridAnimation("propSelect.png", 2, 4, 0.2f))
    marker->runAction(engine::RepeatForever::create(engine::Animate::create(pulse)));
}

// Hints are found by tag alone: the tile (3, 4) has kTagPlaceHint + 34. The tags stay distinct as
// long as y is below 10, and propTipInfo must use the same formula.
void GameLogic::clearPropSelection() {
  selectedProp = -1;
  removeChildWithTag(kTagRefusalMarker);
  removeChildWithTag(kTagSelectMarker);
  for (int x = 0; x < static_cast<int>(kMapColumns); ++x)
    for (int y = 0; y < static_cast<int>(kMapRows); ++y) removeChildWithTag(kTagPlaceHint + 10 * x + y);
}

void GameLogic::buyPropWithGold(int k) {
  play("tone/btn.mp3");
  Global* global = Global::instance();
  global->selectedPropId = k;
  selectedProp = k;
  const int price = propPrice(k);
  const int n = affordable(10, price, game->gold);
  if (n == 0) {
    selectedProp = -1;
    return;
  }

  purse::Purchase bought{.cost = n * price};
  bought.props[k] = n;
  const char* refusal = nullptr;
  if (!purse::buy(bought, "prop bar", &refusal)) {
    // Nothing bought: the box says why, and closing it gives the battle back.
    selectedProp = -1;
    TipLayerSingle::showInBattle(11, refusal);
    return;
  }

  stopBattle();  // the box's OK gives it back
  engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  addChild(dim, 3, kTagPropBarDim);

  const std::string text = quvora::utilStringFormat(2048, 0, quvora::texts::kBoughtFormat, propName(k).c_str());
  if (!TipLayerSingle::show(this, 5, 6, text)) {
    // Without a box nothing would give the battle back: resume it here.
    removeChildWithTag(kTagPropBarDim);
    resumeBattle();
    useProp(k);
  }
}

void GameLogic::purchaseProp() {
  noteStep("purchaseProp");
  int gold = game->gold;
  const int lightning = affordable(5, propPrice(kLightning), gold);
  gold -= lightning * propPrice(kLightning);
  const int rain = affordable(5, propPrice(kRainOfFire), gold);
  gold -= rain * propPrice(kRainOfFire);
  if (lightning + rain == 0) return;

  purse::Purchase bought{.cost = game->gold - gold};
  bought.props[kLightning] = lightning;
  bought.props[kRainOfFire] = rain;
  const char* refusal = nullptr;
  if (!purse::buy(bought, "prop offer", &refusal)) {
    TipLayerSingle::showInBattle(11, refusal);
    return;
  }
  TipLayerSingle::showInBattle(11, quvora::texts::kPropsBought);
}

void GameLogic::showLockMessage(int u) {
  char text[128];
  std::snprintf(text, sizeof text, quvora::texts::kPropLockedFormat, u);
  engine::TrueTypeLabel* label = engine::TrueTypeLabel::create(text, "Arail", 24);
  if (!label) return;
  label->setColor(engine::Rgb{0, 0, 0});
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(Vec2(400, 240));
  addChild(label, 3, kTagLockMessage);
  label->runAction(
      engine::Sequence::create({engine::DelayTime::create(1.5f), engine::MoveBy::create(0.5f, Vec2(0, 100)),
                                engine::CallFuncN::create(this, &GameLogic::removeTipInfo)}));
}

void GameLogic::removeTipInfo(engine::Node* node) {
  // The message removes itself only: the pause image shares its tag.
  if (node && node->getParent() == this)
    node->removeFromParent(true);
  else
    removeChildWithTag(kTagLockMessage);
}

bool GameLogic::roadblockFits(int x, int y) {
  GameMap* map = game->gameMap;
  if (!map || !map->targetEntry || !isGridCell(x, y)) return false;
  if (gridCell(map->noPlaceGrid, x, y) || gridCell(map->occupiedGrid, x, y) || gridCell(map->blockedGrid, x, y))
    return false;
  setGridCell(map->blockedGrid, x, y, 1);
  bool fits = true;
  if (entryArray) {
    for (std::size_t i = 0; i < entryArray->count() && fits; ++i) {
      fits = !AStar::pathOnMap(map, map->targetEntry->tile, entryArray->at(i)->tile).empty();
    }
  }
  if (fits) fits = monstersKeepTheirWays();
  setGridCell(map->blockedGrid, x, y, 0);
  return fits;
}

void GameLogic::propTipInfo() {
  GameMap* map = game->gameMap;
  if (!map) return;
  const bool winter = game->level >= 1 && quvora::seasonOf(game->level) == quvora::kSeasons - 1;
  for (int x = 0; x < static_cast<int>(kMapColumns); ++x) {
    for (int y = 0; y < static_cast<int>(kMapRows); ++y) {
      const bool free = selectedProp == Prop::kRoadblock ? roadblockFits(x, y) : !gridCell(map->occupiedGrid, x, y);
      const int tag = kTagPlaceHint + 10 * x + y;
      if (!free || childWithTag(tag)) continue;
      engine::Node* hint = addFrame(
          this, "game_prop_tip.png",
          map->positionForTileCoord(Vec2(static_cast<float>(x), static_cast<float>(y))) + Vec2(quvora::kMapOffsetX, 0),
          0, tag);
      hint->runAction(engine::RepeatForever::create(
          engine::Sequence::create({engine::FadeIn::create(1.0f), engine::FadeOut::create(1.0f)})));
      if (winter) hint->setColor(engine::Rgb{96, 96, 100});
    }
  }
}

void GameLogic::drawNoSelected(engine::Vec2 tile) {
  if (childWithTag(kTagRefusalMarker) || !game->gameMap) return;
  addFrame(this, "game_ns.png", game->gameMap->positionForTileCoord(tile) + Vec2(quvora::kMapOffsetX, 0), 0,
           kTagRefusalMarker);
  addTimer(&GameLogic::noSelected, 0.3f);
}

void GameLogic::noSelected(float /*dt*/) {
  // The timer takes itself off, so it fires once per marker. If clearPropSelection has already
  // removed the marker, the second removal finds nothing.
  removeTimer(&GameLogic::noSelected);
  removeChildWithTag(kTagRefusalMarker);
}

}  // namespace quvora
