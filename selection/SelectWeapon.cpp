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

// The weapon choice, in the design's 800x480: the list of cards on the left,
// the held weapon, the gold and the start button on the right.
constexpr Placement kLayout[] = {
    {"background", "signin_bg_new.png", {0, 0}, {0, 0}, 0},
    {"darkening", nullptr, {0, 0}, {0, 0}, 0},
    {"weapon board", "weapon_bg.png", {0, 0}, {505, 178}, 0},
    {"list board", "weapon_scroll_bg.png", {0, 0}, {70, 22}, 0},
    {"gold board", "weapon_money_bg.png", {0, 0}, {500, 117}, 0},
    // Hangs 8 pt under the top edge; its height is taken off where it is placed.
    {"back button", "back.png", {0, 0}, {10, 480 - 8}, 0, SelectWeapon::kBack},
    {"start button", "weapon_start_btn.png", {0.5f, 0.5f}, {630, 74}, 0, SelectWeapon::kStart},
    {"held weapon", "sweapon.png", {0.5f, 0.5f}, {632, 323}, 0, SelectWeapon::kTagPicture},
    {"name plate", "weapon_name.png", {0.5f, 0.5f}, {635, 222}, 0, SelectWeapon::kTagNamePlate},
    {"gold digits", "digtal.png", {0, 0}, {560, 153}, 0, SelectWeapon::kTagGold},  // the digits' top left
    {"selection frame", "weapon_frame.png", {0, 0}, {0, 0}, 1},                    // moves onto the card tapped
    // The list: one card every kCardPitch points, card 1 in the middle of the view.
    {"first card", nullptr, {0.5f, 0.5f}, {258, 480 - 364.5f}, 0},
    {"card sign", "weapon_sign.png", {0.5f, 0.5f}, {0, 0}, 0, SelectWeapon::kTagSign},     // on the card
    {"card badge", "weapon_get.png", {0.5f, 0.5f}, {95, 67}, 0, SelectWeapon::kTagBadge},  // on the sign
    // The first visit's guide: everything but the start button dimmed, a
    // hand under it and the spotlight closing on it.
    {"guide left dim", nullptr, {0, 0}, {0, 0}, 10},
    {"guide top dim", nullptr, {0, 0}, {460, 115}, 10},
    {"guide hand", "game_hand.png", {0.5f, 0.5f}, {640, 30}, 1},
    {"guide spot", "guideMask.png", {0.5f, 0.5f}, {630, 74}, 6},
    // The message windows, centred; their text 10 pt over the window's middle.
    {"window", "tipWindow.png", {0, 0}, {400, 240}, SelectWeapon::kWindowZ, SelectWeapon::kTagWindow},
    {"window text", nullptr, {0.5f, 0.5f}, {0, 10}, 0},
    // A window's buttons; "from the top right" ones count from that corner.
    {"buy button", "sureOrcancel.png", {0, 0}, {55, 30}, 0},
    {"cancel button", "sureOrcancel.png", {0, 0}, {195, 30}, 0},
    {"ok button", "sureOrcancel.png", {0, 0}, {0, 30}, 0},       // centred across the window
    {"close button", "back.png", {0, 0}, {-55, -55}, 0},         // from the top right
    {"locked close button", "back.png", {0, 0}, {-35, -40}, 0},  // from the top right
};
constexpr engine::Rect kListView{84, 480 - 416, 348, 351};
constexpr float kCardPitch = 124;
constexpr float kBadgeScale = 0.54f;
// The start button breathes, and the guide's hand bobs by 20 pt.
constexpr float kPulseSeconds = 0.8f;
constexpr float kHandBob = 20, kHandBobSeconds = 0.8f, kHandTurn = 340;
// The spotlight closes from 30 times its size to 3.
constexpr float kSpotFromScale = 30, kSpotToScale = 3, kSpotSeconds = 0.4f;

void play(const char* sound) { engine::AudioEngine::instance().playEffect(sound); }

// The registered layer, which most of the layer's own operations act on.
SelectWeapon* registered() { return game ? game->selectWeapon : nullptr; }

engine::Sprite* addWhole(engine::Node* parent, const Placement& row) {
  return quvora::place(parent, createViewImageSprite(row.picture), row);
}

// Card i stands for weapon i + 1, so weapon 0 has no card and is refused here, although isOwned
// accepts it.
bool validCardWeapon(int weaponId) { return weaponId >= 1 && weaponId < kWeaponCount; }

}  // namespace

engine::Sprite* createWeaponBadge(bool owned) {
  // Placed, but added by the caller (under a tag of its own).
  constexpr const Placement& row = layoutRow(kLayout, "card badge");
  engine::Sprite* badge =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(row.picture), 1, 2, owned ? 0 : 1));
  badge->setScale(kBadgeScale);
  badge->setAnchorPoint(row.anchor);
  badge->setPosition(row.pos);
  return badge;
}

// --- Weapon states --------------------------------------------------------------

bool SelectWeapon::isOwned(int weaponId) {
  // Missing records and ids out of range count as not owned.
  const WeaponInfo* records = Global::instance()->weaponInfos;
  return records && weaponId >= 0 && weaponId < kWeaponCount && records[weaponId].owned != 0;
}

// Means ready to be bought: not owned yet, with its unlock level opened. An owned weapon gives
// false, so callers ask isOwned first.
bool SelectWeapon::isAvailable(int weaponId) {
  if (weaponId < 0 || weaponId >= kWeaponCount || isOwned(weaponId)) return false;
  const PassInfo* levels = Global::instance()->passInfos;
  const int unlockIndex = weaponUnlockLevelTable[weaponId];
  return levels && unlockIndex >= 0 && unlockIndex < kPassCount && levels[unlockIndex].opened != 0;
}

// Gives 0 before a weapon is held.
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
  // The flag is set when this layer's own call added the animations, so a layer that added none
  // removes none.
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

  addWhole(this, layoutRow(kLayout, "background"));
  quvora::place(this, darken, layoutRow(kLayout, "darkening"));
  addWhole(this, layoutRow(kLayout, "weapon board"));
  addWhole(this, layoutRow(kLayout, "list board"));
  addWhole(this, layoutRow(kLayout, "gold board"));

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (menu) {
    addChild(menu, 0, kTagMenu);
    constexpr const Placement& backRow = layoutRow(kLayout, "back button");
    if (engine::TwoImageMenuItem* back = createSheetMenuItem(this, &SelectWeapon::menuCallback, kBack,
                                                             quvora::loadViewImage(backRow.picture), 1, 1, 0))
      quvora::place(menu, back, backRow, Vec2(backRow.pos.x, backRow.pos.y - back->getContentSize().height));
    constexpr const Placement& startRow = layoutRow(kLayout, "start button");
    if (engine::TwoImageMenuItem* start = createSheetMenuItem(this, &SelectWeapon::menuCallback, kStart,
                                                              quvora::loadViewImage(startRow.picture), 1, 1, 0)) {
      quvora::place(menu, start, startRow);
      start->runAction(engine::RepeatForever::create(engine::Sequence::create(
          {engine::ScaleTo::create(kPulseSeconds, 1.1f, 1.0f), engine::ScaleTo::create(kPulseSeconds, 1.0f, 1.1f)})));
    }
  }

  const int held = currentWeaponId();
  constexpr const Placement& pictureRow = layoutRow(kLayout, "held weapon");
  quvora::place(this, spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(pictureRow.picture), 6, 2, held)),
                pictureRow);
  constexpr const Placement& plateRow = layoutRow(kLayout, "name plate");
  quvora::place(this, spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(plateRow.picture), 2, 6, held)),
                plateRow);

  drawGold();

  weaponList = ScrollView::create();
  if (weaponList) {
    addChild(weaponList, 0);
    weaponList->setViewRect(kListView);
    weaponList->setScrollDirection(ScrollVertical);
    weaponList->setAttribute(103, 103, 21, kCardCount, 3);
    for (int i = 0; i < kCardCount; ++i) weaponList->addElement(makeCard(i), 0);
  }

  constexpr const Placement& frameRow = layoutRow(kLayout, "selection frame");
  selectionFrame = createViewImageSprite(frameRow.picture);
  selectionFrame->setVisible(false);
  quvora::place(this, selectionFrame, frameRow);

  if (game && game->firstEntryWeapon) addGuide();
  return true;
}

ScrollViewMarkS* SelectWeapon::makeCard(int index) {
  ScrollViewMarkS* card = ScrollViewMarkS::create();
  constexpr const Placement& signRow = layoutRow(kLayout, "card sign");
  engine::Sprite* sign = quvora::place(
      card, spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(signRow.picture), 2, 5, 9 - index)),
      signRow);
  sign->addChild(createWeaponBadge(isOwned(index + 1)), 0, kTagBadge);
  // The list takes the card where it stands; its anchor is the list's affair.
  constexpr const Placement& first = layoutRow(kLayout, "first card");
  card->setPosition(Vec2(first.pos.x, first.pos.y + kCardPitch * static_cast<float>(index)));
  return card;
}

void SelectWeapon::addGuide() {
  quvora::place(this, engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 460, 480),
                layoutRow(kLayout, "guide left dim"));
  quvora::place(this, engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 340, 365),
                layoutRow(kLayout, "guide top dim"));

  if (weaponList) weaponList->setTouchEnabled(false);
  setTouchEnabled(false);

  engine::Sprite* hand = addWhole(this, layoutRow(kLayout, "guide hand"));
  hand->setRotation(kHandTurn);
  hand->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::MoveBy::create(kHandBobSeconds, Vec2(0, kHandBob)),
                                engine::MoveBy::create(kHandBobSeconds, Vec2(0, -kHandBob))})));

  engine::Sprite* spot = addWhole(this, layoutRow(kLayout, "guide spot"));
  spot->setScale(kSpotFromScale);
  spot->runAction(engine::ScaleTo::create(kSpotSeconds, kSpotToScale));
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
  constexpr const Placement& row = layoutRow(kLayout, "gold digits");
  Global::showFigure(this, digits, Vec2(row.pos.x, row.pos.y - h), 13, std::min(gold, kGoldShownMax), 3, row.z, row.tag,
                     true, 1.0f, 1);
}

// The list tag is the card's index, one below the weapon id. Null comes back for weapon 0, for ids
// out of range and without a list.
ScrollViewMarkS* SelectWeapon::cardOf(int weaponId) const {
  if (!weaponList || !validCardWeapon(weaponId)) return nullptr;
  return dynamic_cast<ScrollViewMarkS*>(weaponList->childWithTag(weaponId - 1));
}

// --- Message windows ----------------------------------------------------------------

engine::Node* SelectWeapon::addWindow(const char* text, float labelScale) {
  constexpr const Placement& row = layoutRow(kLayout, "window");
  engine::Sprite* window = createViewImageSprite(row.picture);
  const Size s = window->getContentSize();
  quvora::place(this, window, row, Vec2(row.pos.x - s.width / 2, row.pos.y - s.height / 2));

  constexpr const Placement& textRow = layoutRow(kLayout, "window text");
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, kFont);
  label->setScale(labelScale);
  quvora::place(window, label, textRow, Vec2(s.width / 2 + textRow.pos.x, s.height / 2 + textRow.pos.y));

  if (quvora::qvMenu* menu = quvora::qvMenu::create(-128)) window->addChild(menu, 0, kTagWindowMenu);
  return window;
}

namespace {

// A window button of `row` at `pos` in the window.
void addWindowButton(SelectWeapon* layer, engine::Node* window, int tag, const Placement& row, int rows, int cell,
                     Vec2 pos) {
  engine::Node* menu = window->childWithTag(SelectWeapon::kTagWindowMenu);
  if (!menu) return;
  engine::TwoImageMenuItem* item = createSheetMenuItem(layer, &SelectWeapon::popmenuCallback, tag,
                                                       quvora::loadViewImage(row.picture), 1, rows, cell);
  if (!item) return;
  quvora::place(menu, item, row, pos);
}
void addWindowButton(SelectWeapon* layer, engine::Node* window, int tag, const Placement& row, int rows, int cell) {
  addWindowButton(layer, window, tag, row, rows, cell, row.pos);
}

// The ok button, centred across a window `size` wide and high.
void addOkButton(SelectWeapon* layer, engine::Node* window, Size size) {
  constexpr const Placement& row = layoutRow(kLayout, "ok button");
  engine::Texture* t = quvora::loadViewImage(row.picture);
  const float okWidth = t ? t->contentSize().width : 0;
  addWindowButton(layer, window, 0, row, 2, 0, Vec2((size.width - okWidth) / 2, row.pos.y));
}

// A close button of `row`, placed from the window's top right corner.
void addCloseButton(SelectWeapon* layer, engine::Node* window, Size size, const Placement& row) {
  addWindowButton(layer, window, 0, row, 1, 0, Vec2(size.width + row.pos.x, size.height + row.pos.y));
}

}  // namespace

engine::Node* SelectWeapon::addPurchaseWindow(int weaponId) {
  engine::Node* window = addWindow(quvora::texts::kWeaponNotOwned, 1.0f);
  const Size s = window->getContentSize();
  addWindowButton(this, window, weaponId, layoutRow(kLayout, "buy button"), 2, 0);
  addWindowButton(this, window, 0, layoutRow(kLayout, "cancel button"), 2, 1);
  addCloseButton(this, window, s, layoutRow(kLayout, "close button"));
  return window;
}

engine::Node* SelectWeapon::addLockedWindow(int weaponId) {
  const int level = weaponId >= 0 && weaponId < kWeaponCount ? weaponUnlockLevelTable[weaponId] : 0;
  const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kWeaponLockedFormat, level);
  engine::Node* window = addWindow(text.c_str(), 0.95f);
  const Size s = window->getContentSize();
  addOkButton(this, window, s);
  addCloseButton(this, window, s, layoutRow(kLayout, "locked close button"));
  return window;
}

engine::Node* SelectWeapon::addDoneWindow(int weaponId) {
  char* name = Weapon::getName(weaponId);
  const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kBoughtFormat, name ? name : "");
  std::free(name);
  engine::Node* window = addWindow(text.c_str(), 1.0f);
  const Size s = window->getContentSize();
  addOkButton(this, window, s);
  addCloseButton(this, window, s, layoutRow(kLayout, "close button"));
  return window;
}

void SelectWeapon::popmenuCallback(engine::Ref* sender) {
  // Holds the layer until the callback returns, whatever the calls below release.
  engine::RefPtr<SelectWeapon> keep(this);
  play(kScrollSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : 0;
  if (tag != 0) {
    // The question is left open here. It stays when the purchase is refused, and is closed
    // together with the done window when it succeeds.
    if (SelectWeapon* layer = registered()) layer->purchaseWeapon(tag);
    return;
  }
  // The done window closes together with the question beneath it.
  for (int i = 0; i < 2; ++i)
    if (engine::Node* window = childWithTag(kTagWindow)) removeChild(window, true);
  // Pairs with the disEnableMenu call made before the window was opened.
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
  // Back removes the layer from its parent, which may drop the last reference while this method is
  // still running.
  engine::RefPtr<SelectWeapon> keep(this);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : -1;
  if (tag == kBack) {
    // During the first-entry guide back is ignored, without even a sound.
    if (game && game->firstEntryWeapon) return;
    play(kButtonSound);
    disEnableMenu();
    if (Tollgate* grid = game ? game->tollgate : nullptr) {
      // The level grid lying beneath gets its touch and its menu back before this layer goes;
      // otherwise it would stay dead to taps.
      grid->setTouchEnabled(true);
      switchTouch(grid->childWithTag(kTagMenu), true);
    }
    removeFromParent(true);
  } else if (tag == kStart) {
    if (game && game->firstEntryWeapon) {
      // Cleared in memory and stored at once, so the guide is not shown again.
      game->firstEntryWeapon = false;
      engine::SettingsStore& store = engine::SettingsStore::instance();
      store.setBool("firstEntryWeapon", false);
      store.flush();
    }
    play(kButtonSound);
    // Input goes off before the scene change, so a second tap cannot start the level twice.
    // startLevel switches it on again when there is no scene to go to.
    disEnableMenu();
    startLevel();
  }
}

void SelectWeapon::startLevel() {
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  // The loading screen is preferred when it is registered; otherwise the game scene is opened
  // directly.
  const char* name = quvora::qvScreens::has("LoadingScene") ? "LoadingScene" : "GameScene";
  quvora::qvScene* next = stage ? quvora::qvScreens::create<quvora::qvScene>(name) : nullptr;
  // A missing stage also ends here, since next is then null, so the stage can be used freely
  // below.
  if (!next) {
    // Nothing to go to: the choice stays usable, back still leads out.
    engine::log("weapon choice: the level cannot start: no %s", name);
    enableMenu();
    return;
  }
  // The scene to replace is the one holding this layer. If the parent is not a scene, the stage's
  // current scene is taken instead.
  auto* grid = dynamic_cast<quvora::qvScene*>(getParent());
  stage->relpaceScene(grid ? grid : stage->currentScene, next);
}

// Acts on the registered layer, which need not be the object it is called on. Without a menu it
// returns early and leaves the list as it was.
void SelectWeapon::enableMenu() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  engine::Node* menu = layer->childWithTag(kTagMenu);
  if (!menu) return;
  switchTouch(menu, true);
  if (layer->weaponList) layer->weaponList->setTouchEnabled(true);
}

// The counterpart of enableMenu, except that the list is switched off even when the menu is
// missing.
void SelectWeapon::disEnableMenu() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  switchTouch(layer->childWithTag(kTagMenu), false);
  if (layer->weaponList) layer->weaponList->setTouchEnabled(false);
}

// Brings picture, plate and badge up to date after the weapon changed elsewhere. weaponPageIndex
// is read as a weapon id, so below 1 there is no card to mark.
void SelectWeapon::setSign() {
  SelectWeapon* layer = registered();
  if (!layer) return;
  layer->showWeapon();
  // A registered layer was found through game, so game is not null here.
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

// The frame moves to the tapped card whatever its state; what follows depends on whether the
// weapon is owned, can be bought or is locked.
void ScrollViewMarkS::clickBtn(int index, float) {
  play(kScrollSound);
  SelectWeapon* layer = registered();
  if (!layer || !layer->weaponList) return;
  const int weaponId = index + 1;
  for (int tag = 0; tag < SelectWeapon::kCardCount; ++tag) {
    auto* card = dynamic_cast<ScrollViewMarkS*>(layer->weaponList->childWithTag(tag));
    // Leaves one card selected at most, and none when the tapped weapon is not owned.
    if (card) card->isSelected = tag == index && SelectWeapon::isOwned(weaponId);
  }
  // Kept apart from the frame because moveCallback compares the cards with this point after the
  // list has moved.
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
    // Switched off before the window opens, so that the list and the buttons behind it take no
    // taps. popmenuCallback switches them on again.
    layer->disEnableMenu();
    layer->addPurchaseWindow(weaponId);
  } else {
    layer->disEnableMenu();
    layer->addLockedWindow(weaponId);
  }
}

// Works out the selection anew after the list has moved under the resting frame. First the old
// selection is dropped, then the card now in the slot is looked for. If that card is not owned, or
// none is there, the held weapon stays the same.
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
    // Both axes must fit. Cards lie 124 points apart, so a neighbour is far outside the tolerance
    // and the first match can end the search.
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
