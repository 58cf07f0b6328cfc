#include "selection/SelectWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "framework/qvTexts.h"
#include "selection/Mall.h"
#include "selection/Tollgate.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "fnt/brim.fnt";
constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kScrollSound = "tone/scroll.mp3";
// The cells of the picture and the name plate, in the sheets' pixels.
constexpr float kPictureCell = 150;
constexpr float kPlateWidth = 118;
constexpr float kPlateHeight = 30;
// The list: one card every 124 points, card 1 in the middle of the view.
constexpr float kCardX = 258;
constexpr float kCardPitch = 124;
constexpr float kFirstCardBelowTop = 364.5f;
constexpr Vec2 kBadgePos(95, 67);
constexpr float kBadgeScale = 0.54f;
constexpr Vec2 kStartPos(630, 74);

void play(const char* sound) { engine::AudioEngine::instance().playEffect(sound); }

// The registered layer, which most of the layer's own operations act on.
SelectWeapon* registered() { return game ? game->selectWeapon : nullptr; }

engine::Sprite* addWhole(engine::Node* parent, const char* name, Vec2 anchor, Vec2 pos, int z) {
  return quvora::place(parent, createViewImageSprite(name), anchor, pos, z);
}

bool validCardWeapon(int weaponId) { return weaponId >= 1 && weaponId < kWeaponCount; }

}  // namespace

engine::Sprite* createWeaponBadge(bool owned) {
  engine::Sprite* badge =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("weapon_get.png"), 1, 2, owned ? 0 : 1));
  badge->setScale(kBadgeScale);
  badge->setAnchorPoint(Vec2(0.5f, 0.5f));
  badge->setPosition(kBadgePos);
  return badge;
}

// --- Weapon states --------------------------------------------------------------

bool SelectWeapon::isOwned(int weaponId) {
  const WeaponInfo* records = Global::instance()->weaponInfos;
  return records && weaponId >= 0 && weaponId < kWeaponCount && records[weaponId].owned != 0;
}

bool SelectWeapon::isAvailable(int weaponId) {
  if (weaponId < 0 || weaponId >= kWeaponCount || isOwned(weaponId)) return false;
  const PassInfo* levels = Global::instance()->passInfos;
  const int unlockIndex = weaponUnlockLevelTable[weaponId];
  return levels && unlockIndex >= 0 && unlockIndex < kPassCount && levels[unlockIndex].opened != 0;
}

int SelectWeapon::currentWeaponId() { return game && game->weapon ? Weapon::validId(game->weapon->weaponId) : 0; }

void SelectWeapon::holdWeapon(int weaponId) {
  if (!game) return;
  if (!game->weapon) {
    const auto held = engine::RefPtr<Weapon>::adopt(new Weapon());
    game->setWeapon(held.get());
  }
  game->weapon->weaponId = weaponId;
}

// --- Construction -----------------------------------------------------------------

SelectWeapon::SelectWeapon() {
  if (game) game->selectWeapon = this;
  WeaponChoice::setCurrent(this);
}

SelectWeapon::~SelectWeapon() {
  if (animationsAdded_) Mall::removePropAnimations();
  if (game) Game::unregister(game->selectWeapon, this);
  WeaponChoice::unset(this);
}

SelectWeapon* SelectWeapon::create() { return engine::createWithInit(new SelectWeapon()); }

bool SelectWeapon::init() {
  if (!quvora::qvLayer::init()) return false;
  Global* global = Global::instance();
  const Size win = global->winSize;

  engine::ColorLayer* darken = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 255), win.width, win.height);
  darken->setOpacity(200);

  // The mall's prop animations, under the names the mall uses.
  animationsAdded_ = Mall::addPropAnimations();

  addWhole(this, "signin_bg_new.png", Vec2(0, 0), Vec2(0, 0), 0);
  darken->setAnchorPoint(Vec2(0, 0));
  darken->setPosition(Vec2(0, 0));
  addChild(darken, 0);
  addWhole(this, "weapon_bg.png", Vec2(0, 0), Vec2(505, 178), 0);
  addWhole(this, "weapon_scroll_bg.png", Vec2(0, 0), Vec2(70, 22), 0);
  addWhole(this, "weapon_money_bg.png", Vec2(0, 0), Vec2(500, 117), 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (menu) {
    addChild(menu, 0, kTagMenu);
    if (engine::TwoImageMenuItem* back =
            createSheetMenuItem(this, &SelectWeapon::menuCallback, kBack, quvora::loadViewImage("back.png"), 1, 1, 0)) {
      back->setAnchorPoint(Vec2(0, 0));
      back->setPosition(Vec2(10, win.height - back->getContentSize().height - 8));
      menu->addChild(back, 0);
    }
    if (engine::TwoImageMenuItem* start = createSheetMenuItem(this, &SelectWeapon::menuCallback, kStart,
                                                              quvora::loadViewImage("weapon_start_btn.png"), 1, 1, 0)) {
      start->setAnchorPoint(Vec2(0.5f, 0.5f));
      start->setPosition(kStartPos);
      menu->addChild(start, 0);
      start->runAction(engine::RepeatForever::create(engine::Sequence::create(
          {engine::ScaleTo::create(0.8f, 1.1f, 1.0f), engine::ScaleTo::create(0.8f, 1.0f, 1.1f)})));
    }
  }

  const int held = currentWeaponId();
  engine::Sprite* picture = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, held));
  picture->setAnchorPoint(Vec2(0.5f, 0.5f));
  picture->setPosition(Vec2(632, 323));
  addChild(picture, 0, kTagPicture);
  engine::Sprite* plate =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("weapon_name.png"), 2, 6, held));
  plate->setAnchorPoint(Vec2(0.5f, 0.5f));
  plate->setPosition(Vec2(635, 222));
  addChild(plate, 0, kTagNamePlate);

  drawGold();

  weaponList = ScrollView::create();
  if (weaponList) {
    addChild(weaponList, 0);
    weaponList->setViewRect(Rect(84, win.height - 416, 348, 351));
    weaponList->setScrollDirection(ScrollVertical);
    weaponList->setAttribute(103, 103, 21, kCardCount, 3);
    for (int i = 0; i < kCardCount; ++i) weaponList->addElement(makeCard(i), 0);
  }

  selectionFrame = createViewImageSprite("weapon_frame.png");
  selectionFrame->setVisible(false);
  selectionFrame->setAnchorPoint(Vec2(0, 0));
  selectionFrame->setPosition(Vec2(0, 0));
  addChild(selectionFrame, 1);

  if (game && game->firstEntryWeapon) addGuide();
  return true;
}

ScrollViewMarkS* SelectWeapon::makeCard(int index) {
  ScrollViewMarkS* card = ScrollViewMarkS::create();
  engine::Sprite* sign =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("weapon_sign.png"), 2, 5, 9 - index));
  sign->setAnchorPoint(Vec2(0.5f, 0.5f));
  sign->setPosition(Vec2(0, 0));
  card->addChild(sign, 0, kTagSign);
  sign->addChild(createWeaponBadge(isOwned(index + 1)), 0, kTagBadge);
  const float h = Global::instance()->winSize.height;
  card->setPosition(Vec2(kCardX, h - kFirstCardBelowTop + kCardPitch * static_cast<float>(index)));
  return card;
}

void SelectWeapon::addGuide() {
  engine::ColorLayer* left = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 460, 480);
  left->setAnchorPoint(Vec2(0, 0));
  left->setPosition(Vec2(0, 0));
  addChild(left, 10);
  engine::ColorLayer* top = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 340, 365);
  top->setAnchorPoint(Vec2(0, 0));
  top->setPosition(Vec2(460, 115));
  addChild(top, 10);

  if (weaponList) weaponList->setTouchEnabled(false);
  setTouchEnabled(false);

  engine::Sprite* hand = addWhole(this, "game_hand.png", Vec2(0.5f, 0.5f), Vec2(640, 30), 1);
  hand->setRotation(340);
  hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::MoveBy::create(0.8f, Vec2(0, 20)), engine::MoveBy::create(0.8f, Vec2(0, -20))})));

  engine::Sprite* spot = addWhole(this, "guideMask.png", Vec2(0.5f, 0.5f), kStartPos, 6);
  spot->setScale(30);
  spot->runAction(engine::ScaleTo::create(0.4f, 3.0f));
}

// --- Display ----------------------------------------------------------------------

void SelectWeapon::showWeapon() {
  const int w = currentWeaponId();
  if (auto* picture = dynamic_cast<engine::Sprite*>(childWithTag(kTagPicture)))
    picture->setTextureRect(Rect(static_cast<float>(w % 6) * kPictureCell, static_cast<float>(w / 6) * kPictureCell,
                                 kPictureCell, kPictureCell));
  if (auto* plate = dynamic_cast<engine::Sprite*>(childWithTag(kTagNamePlate)))
    plate->setTextureRect(Rect(static_cast<float>(w % 2) * kPlateWidth, static_cast<float>(w / 2) * kPlateHeight,
                               kPlateWidth, kPlateHeight));
}

void SelectWeapon::drawGold() { showGold(game ? game->gold : 0); }

void SelectWeapon::showGold(int gold) {
  engine::Texture* digits = quvora::loadViewImage("digtal.png");
  const float h = digits ? digits->contentSize().height : 0;
  Global::showFigure(this, digits, Vec2(560, 153 - h), 13, std::min(gold, kGoldShownMax), 3, 0, kTagGold, true, 1.0f,
                     1);
}

ScrollViewMarkS* SelectWeapon::cardOf(int weaponId) const {
  if (!weaponList || !validCardWeapon(weaponId)) return nullptr;
  return dynamic_cast<ScrollViewMarkS*>(weaponList->childWithTag(weaponId - 1));
}

// --- Message windows ----------------------------------------------------------------

engine::Node* SelectWeapon::addWindow(const char* text, float labelScale) {
  const Size win = Global::instance()->winSize;
  engine::Sprite* window = createViewImageSprite("tipWindow.png");
  const Size s = window->getContentSize();
  window->setAnchorPoint(Vec2(0, 0));
  window->setPosition(Vec2((win.width - s.width) / 2, (win.height - s.height) / 2));
  addChild(window, kWindowZ, kTagWindow);

  engine::BitmapLabel* label = engine::BitmapLabel::create(text, kFont);
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(Vec2(s.width / 2, s.height / 2 + 10));
  label->setScale(labelScale);
  window->addChild(label, 0);

  if (quvora::qvMenu* menu = quvora::qvMenu::create(-128)) window->addChild(menu, 0, kTagWindowMenu);
  return window;
}

namespace {

// A window button: anchor (0, 0) at `pos` in the window.
void addWindowButton(SelectWeapon* layer, engine::Node* window, int tag, const char* image, int rows, int cell,
                     Vec2 pos) {
  engine::Node* menu = window->childWithTag(SelectWeapon::kTagWindowMenu);
  if (!menu) return;
  engine::TwoImageMenuItem* item =
      createSheetMenuItem(layer, &SelectWeapon::popmenuCallback, tag, quvora::loadViewImage(image), 1, rows, cell);
  if (!item) return;
  item->setAnchorPoint(Vec2(0, 0));
  item->setPosition(pos);
  menu->addChild(item, 0);
}

float okWidth() {
  engine::Texture* t = quvora::loadViewImage("sureOrcancel.png");
  return t ? t->contentSize().width : 0;
}

}  // namespace

engine::Node* SelectWeapon::addPurchaseWindow(int weaponId) {
  engine::Node* window = addWindow(quvora::texts::kWeaponNotOwned, 1.0f);
  const Size s = window->getContentSize();
  addWindowButton(this, window, weaponId, "sureOrcancel.png", 2, 0, Vec2(55, 30));
  addWindowButton(this, window, 0, "sureOrcancel.png", 2, 1, Vec2(195, 30));
  addWindowButton(this, window, 0, "back.png", 1, 0, Vec2(s.width - 55, s.height - 55));
  return window;
}

engine::Node* SelectWeapon::addLockedWindow(int weaponId) {
  const int level = weaponId >= 0 && weaponId < kWeaponCount ? weaponUnlockLevelTable[weaponId] : 0;
  const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kWeaponLockedFormat, level);
  engine::Node* window = addWindow(text.c_str(), 0.95f);
  const Size s = window->getContentSize();
  addWindowButton(this, window, 0, "sureOrcancel.png", 2, 0, Vec2((s.width - okWidth()) / 2, 30));
  addWindowButton(this, window, 0, "back.png", 1, 0, Vec2(s.width - 35, s.height - 40));
  return window;
}

engine::Node* SelectWeapon::addDoneWindow(int weaponId) {
  char* name = Weapon::getName(weaponId);
  const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kBoughtFormat, name ? name : "");
  std::free(name);
  engine::Node* window = addWindow(text.c_str(), 1.0f);
  const Size s = window->getContentSize();
  addWindowButton(this, window, 0, "sureOrcancel.png", 2, 0, Vec2((s.width - okWidth()) / 2, 30));
  addWindowButton(this, window, 0, "back.png", 1, 0, Vec2(s.width - 55, s.height - 55));
  return window;
}

void SelectWeapon::popmenuCallback(engine::Ref* sender) {
  engine::RefPtr<SelectWeapon> keep(this);
  play(kScrollSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : 0;
  if (tag != 0) {
    if (SelectWeapon* layer = registered()) layer->purchaseWeapon(tag);
    return;
  }
  // The done window closes together with the question beneath it.
  for (int i = 0; i < 2; ++i)
    if (engine::Node* window = childWithTag(kTagWindow)) removeChild(window, true);
  enableMenu();
}

// --- Buying -------------------------------------------------------------------------

void SelectWeapon::purchaseWeapon(int weaponId) {
  if (!game || !validCardWeapon(weaponId)) {
    engine::log("weapon choice: no weapon %d to buy", weaponId);
    return;
  }
  // A question left beneath the done window cannot buy the weapon again.
  if (isOwned(weaponId)) return;
  const int price = weaponPriceTable[weaponId];
  if (game->gold < price) return;

  // The record, the held weapon and the gold are one change: when any write
  // of it fails nothing is bought, nothing is charged, and the question stays.
  if (!purse::buy({.cost = price, .weaponId = weaponId}, "weapon choice")) return;

  if (ScrollViewMarkS* card = cardOf(weaponId)) {
    if (engine::Node* sign = card->childWithTag(kTagSign)) {
      sign->removeChildWithTag(kTagBadge, true);
      sign->addChild(createWeaponBadge(true), 0, kTagBadge);
    }
  }
  showWeapon();
  drawGold();

  disEnableMenu();
  // The question beneath stays, but takes no taps while the done window is up.
  for (const auto& child : getChildren())
    if (child->getTag() == kTagWindow) switchTouch(child->childWithTag(kTagWindowMenu), false);
  addDoneWindow(weaponId);
}

// --- The layer's buttons ------------------------------------------------------------------

void SelectWeapon::menuCallback(engine::Ref* sender) {
  engine::RefPtr<SelectWeapon> keep(this);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : -1;
  if (tag == kBack) {
    if (game && game->firstEntryWeapon) return;
    play(kButtonSound);
    disEnableMenu();
    if (Tollgate* grid = game ? game->tollgate : nullptr) {
      grid->setTouchEnabled(true);
      switchTouch(grid->childWithTag(kTagMenu), true);
    }
    removeFromParent(true);
  } else if (tag == kStart) {
    if (game && game->firstEntryWeapon) {
      game->firstEntryWeapon = false;
      engine::SettingsStore& store = engine::SettingsStore::instance();
      store.setBool("firstEntryWeapon", false);
      store.flush();
    }
    play(kButtonSound);
    disEnableMenu();
    startLevel();
  }
}

void SelectWeapon::startLevel() {
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  const char* name = quvora::qvScreens::has("LoadingScene") ? "LoadingScene" : "GameScene";
  quvora::qvScene* next = stage ? quvora::qvScreens::create<quvora::qvScene>(name) : nullptr;
  if (!next) {
    // Nothing to go to: the choice stays usable, back still leads out.
    engine::log("weapon choice: the level cannot start: no %s", name);
    enableMenu();
    return;
  }
  auto* grid = dynamic_cast<quvora::qvScene*>(getParent());
  stage->relpaceScene(grid ? grid : stage->currentScene, next);
}

void SelectWeapon::enableMenu() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  engine::Node* menu = layer->childWithTag(kTagMenu);
  if (!menu) return;
  switchTouch(menu, true);
  if (layer->weaponList) layer->weaponList->setTouchEnabled(true);
}

void SelectWeapon::disEnableMenu() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  switchTouch(layer->childWithTag(kTagMenu), false);
  if (layer->weaponList) layer->weaponList->setTouchEnabled(false);
}

void SelectWeapon::setSign() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  layer->showWeapon();
  const int d = game->weaponPageIndex;
  if (d < 1) return;
  ScrollViewMarkS* card = layer->cardOf(d);
  engine::Node* sign = card ? card->childWithTag(kTagSign) : nullptr;
  if (!sign) return;
  sign->removeChildWithTag(0, true);
  sign->addChild(createWeaponBadge(true), 0, 0);
}

// --- Cards ----------------------------------------------------------------------------------

ScrollViewMarkS* ScrollViewMarkS::create() { return engine::createWithInit(new ScrollViewMarkS()); }

void ScrollViewMarkS::clickBtn(int index, float) {
  play(kScrollSound);
  SelectWeapon* layer = registered();
  if (!layer || !layer->weaponList) return;
  const int weaponId = index + 1;
  for (int tag = 0; tag < SelectWeapon::kCardCount; ++tag) {
    auto* card = dynamic_cast<ScrollViewMarkS*>(layer->weaponList->childWithTag(tag));
    if (card) card->isSelected = tag == index && SelectWeapon::isOwned(weaponId);
  }
  layer->selectionFramePosition = getPosition();
  if (engine::Sprite* frame = layer->selectionFrame) {
    frame->setVisible(true);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(layer->selectionFramePosition);
  }
  if (!validCardWeapon(weaponId)) return;

  if (SelectWeapon::isOwned(weaponId)) {
    SelectWeapon::holdWeapon(weaponId);
    layer->showWeapon();
  } else if (SelectWeapon::isAvailable(weaponId)) {
    layer->disEnableMenu();
    layer->addPurchaseWindow(weaponId);
  } else {
    layer->disEnableMenu();
    layer->addLockedWindow(weaponId);
  }
}

void ScrollViewMarkS::moveCallback(int, float) {
  SelectWeapon* layer = registered();
  if (!layer || !layer->selectionFrame || !layer->weaponList) return;
  const Vec2 slot = layer->selectionFramePosition;
  for (int tag = 0; tag < SelectWeapon::kCardCount; ++tag) {
    auto* card = dynamic_cast<ScrollViewMarkS*>(layer->weaponList->childWithTag(tag));
    if (card && card->isSelected) {
      card->isSelected = false;
      layer->selectionFrame->setAnchorPoint(Vec2(0.5f, 0.5f));
      layer->selectionFrame->setPosition(slot);
      break;
    }
  }
  // The owned card now resting in the frame's slot becomes the held weapon.
  // Glide positions come from float arithmetic, so "in the slot" allows half
  // a point; a card out of view keeps a stale position and never counts.
  for (int tag = 0; tag < SelectWeapon::kCardCount; ++tag) {
    auto* card = dynamic_cast<ScrollViewMarkS*>(layer->weaponList->childWithTag(tag));
    if (!card || !card->isVisible() || !SelectWeapon::isOwned(tag + 1)) continue;
    const Vec2 p = card->getPosition();
    if (std::fabs(p.x - slot.x) > SelectWeapon::kSlotTolerance ||
        std::fabs(p.y - slot.y) > SelectWeapon::kSlotTolerance)
      continue;
    card->isSelected = true;
    SelectWeapon::holdWeapon(tag + 1);
    layer->showWeapon();
    return;
  }
}

}  // namespace quvora
