#include "selection/WeaponPage.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvTexts.h"
#include "selection/Mall.h"
#include "selection/MallBattle.h"
#include "selection/WeaponChoice.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/Weapon.h"
#include "widgets/ScrollView.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kPriceFont = "fnt/chart.fnt";
constexpr int kGoldShownMax = 9999999;

// A selection read back from the settings may be anything.
int validWeapon(int id) {
  if (id >= 0 && id < kWeaponCount) return id;
  engine::log("weapon page: selection %d is no weapon; showing weapon 0", id);
  return 0;
}

Weapon* heldWeapon() {
  if (!game->weapon) {
    const auto held = engine::RefPtr<Weapon>::adopt(new Weapon());
    game->setWeapon(held.get());
  }
  return game->weapon;
}

// The sheet is divided 1 by 2: cell 0 marks an owned weapon and cell 1 one that is not.
engine::Sprite* badge(bool owned) {
  engine::Sprite* b =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("weapon_get.png"), 1, 2, owned ? 0 : 1));
  b->setAnchorPoint(Vec2(0.5f, 0.5f));
  b->setPosition(Vec2(220, 220));
  return b;
}

}  // namespace

WeaponPage::WeaponPage() {
  if (game) game->weaponPage = this;
  TipPage::setCurrent(TipPage::kWeaponPage, this);
}

WeaponPage::~WeaponPage() {
  if (game) Game::unregister(game->weaponPage, this);
  TipPage::unset(TipPage::kWeaponPage, this);
}

WeaponPage* WeaponPage::create() { return engine::createWithInit(new WeaponPage()); }

// Wraps by a single subtraction, so a + b must stay below 2 * kCards. If kCards were 11, 9 + 3 =
// 12 would give 1.
int WeaponPage::computeAffterIndex(int a, int b) {
  const int sum = a + b;
  return sum > kCards - 1 ? sum - kCards : sum;
}

int WeaponPage::computeBeforeIndex(int a, int b) {
  const int d = a - b;
  // Going below 0 leads straight to the last card, which is the correct wrap for b = 1, the step
  // weaponAt takes.
  return d < 0 ? kCards - 1 : d;
}

// Puts the selected weapon in second place with its predecessor before it: for selected = 4,
// places 0, 1 and 2 hold weapons 3, 4 and 5. Over kCards places each weapon comes up once.
int WeaponPage::weaponAt(int selected, int i) {
  return i == 0 ? computeBeforeIndex(selected, 1) : computeAffterIndex(selected, i - 1);
}

bool WeaponPage::init() {
  if (!quvora::qvLayer::init()) return false;
  Global* global = Global::instance();
  const engine::Size win = global->winSize;

  MallParts::addBackground(this, engine::Rgba(119, 170, 34, 255));

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  addChild(menu, 0, kTagMenu);
  MallParts::addBackButton(menu, this, engine::menuSelector(&WeaponPage::menuCallback));

  MallParts::addTitle(this, spriteOrPlaceholder(createFrameCellSprite("title_child_mall.png", 1, 3, 0)));

  // On low-spec devices both sprites stay unset, and draMallPage takes that as the sign to build a
  // still button instead.
  if (!global->lowSpecDevice) {
    engine::Texture* sheet = quvora::loadViewImage("getProp.png");
    buyNormalSprite = spriteOrPlaceholder(createGridCellSprite(sheet, 2, 8, 0));
    if (engine::Action* loop = Global::createLoopingAnimation(Mall::animationName(0), 0))
      buyNormalSprite->runAction(loop);
    buyPressedSprite = spriteOrPlaceholder(createGridCellSprite(sheet, 2, 8, 2));
    if (engine::Action* loop = Global::createLoopingAnimation(Mall::animationName(4), 0))
      buyPressedSprite->runAction(loop);
  }
  MallParts::addLight(this);

  scrollView = ScrollView::create();
  addChild(scrollView, 0);
  scrollView->setViewRect(engine::Rect(0, win.height - 400, win.width, win.height - 150));
  scrollView->setScrollDirection(ScrollHorizontal);
  scrollView->setAttribute(196, 196, 70, kCards, 3);

  if (game) {
    game->mallPageKind = 0;
    // Checked before use, because the scroll view's middle index and the order of the cards are
    // both taken from it.
    game->weaponPageIndex = validWeapon(game->weaponPageIndex);
  }
  scrollView->setMidIndex(game ? game->weaponPageIndex : 0);
  draMallPage();
  return true;
}

void WeaponPage::draMallPage() {
  Global* global = Global::instance();
  const engine::Size win = global->winSize;
  const int s = game ? validWeapon(game->weaponPageIndex) : 0;
  engine::Texture* pictures = quvora::loadViewImage("sweapon.png");

  for (int i = 0; i < kCards; ++i) {
    const int k = weaponAt(s, i);
    ScrollViewMark* element = ScrollViewMark::create();
    engine::Sprite* card = MallParts::frameSprite("w_bg.png");

    engine::Sprite* picture = spriteOrPlaceholder(createGridCellSprite(pictures, 6, 2, k));
    picture->setScale(0.8f);
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(Vec2(137, 200));
    card->addChild(picture, 0);

    engine::Sprite* name = spriteOrPlaceholder(createFrameCellSprite("w_name.png", 1, 11, nameCell(k)));
    name->setAnchorPoint(Vec2(0, 0));
    name->setPosition(Vec2(74, 97));
    card->addChild(name, 0);

    engine::Sprite* attack = spriteOrPlaceholder(createFrameCellSprite("w_attack.png", 11, 1, attackCell(k)));
    attack->setAnchorPoint(Vec2(0.5f, 0.5f));
    attack->setPosition(Vec2(177, 70));
    card->addChild(attack, 0);

    engine::BitmapLabel* price =
        engine::BitmapLabel::create(quvora::utilStringFormat(2048, 0, "%d", weaponPriceTable[k]), kPriceFont);
    price->setColor(engine::Rgb(0, 0, 0));
    price->setAnchorPoint(Vec2(0.5f, 0.5f));
    price->setPosition(Vec2(150, 27));
    card->addChild(price, 0);

    card->setScale(0.7f);
    card->setPosition(Vec2(0, 0));
    element->addChild(card, 0, kTagCard);
    // Cards stand 266 apart, so the selected one, at place 1, lies at x = 135 + 266 = 401. Its
    // element scale of 1.4 on top of the card's 0.7 shows it at 0.98 of full size.
    element->setPosition(Vec2(135 + 266.0f * i, win.height - 253));
    if (k == s) element->setScale(1.4f);
    // The element is added under the weapon number, not its place in the row; markOwned looks the
    // card up by that number.
    scrollView->addElement(element, 0, k);

    const bool owned = global->weaponInfos && global->weaponInfos[k].owned;
    card->addChild(badge(owned), 0, kTagBadge);
  }

  engine::Node* menu = childWithTag(kTagMenu);
  if (!menu) return;
  engine::TwoImageMenuItem* buy = nullptr;
  if (buyNormalSprite && buyPressedSprite) {
    engine::Texture* sheet = quvora::loadViewImage("getProp.png");
    // The sheet is divided 2 by 8, so one button cell is width / 2 by height / 8. The position
    // centres that cell: a sheet 400 wide in a window of 800 gives x = (800 - 200) / 2 = 300. Its
    // upper edge lies 417 below the top of the window.
    const engine::Size size = sheet ? sheet->contentSize() : engine::Size();
    buy = engine::TwoImageMenuItem::create(buyNormalSprite, buyPressedSprite, this, &WeaponPage::menuCallback);
    buy->setPosition(Vec2((win.width - size.width / 2) / 2, win.height - size.height / 8 - 417));
  } else {
    engine::Sprite* normal = spriteOrPlaceholder(createFrameCellSprite("getX.png", 1, 4, 0));
    engine::Sprite* pressed = spriteOrPlaceholder(createFrameCellSprite("getX.png", 1, 4, 0));
    const engine::Size c = normal->getContentSize();
    buy = engine::TwoImageMenuItem::create(normal, pressed, this, &WeaponPage::menuCallback);
    buy->setPosition(Vec2((win.width - c.width) / 2, win.height - c.height - 417));
  }
  // menuCallback recognises the purchase by this tag and treats any other sender as the back
  // button.
  buy->setTag(kTagBuy);
  buy->setAnchorPoint(Vec2(0, 0));
  menu->addChild(buy, 0);
}

void WeaponPage::setControls(bool on) {
  if (on)
    enableMenu();
  else
    disEnableMenu();
  if (scrollView) scrollView->setTouchEnabled(on);
}

void WeaponPage::menuCallback(engine::Ref* sender) {
  MallParts::playButton();
  setControls(false);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : kTagBack;
  if (!game) {
    setControls(true);
    return;
  }

  if (tag != kTagBuy) {
    MallParts::storeInt("wid", game->weaponPageIndex);
    if (game->weaponPageOrigin == 1) {
      if (auto* mallMenu = getParent() ? dynamic_cast<engine::Layer*>(getParent()->childWithTag(kTagMenu)) : nullptr)
        mallMenu->setTouchEnabled(true);
    } else if (game->weaponPageOrigin == 0) {
      if (WeaponChoice* choice = WeaponChoice::current()) choice->enableMenu();
    }
    // The menu dispatching this keeps the page alive until it returns.
    removeFromParent(true);
    return;
  }

  Global* global = Global::instance();
  const int i = validWeapon(game->weaponPageIndex);
  Weapon* held = heldWeapon();
  if (global->weaponInfos[i].owned) {
    held->weaponId = i;
    MallParts::storeInt("weaponId", i);
    equipRefresh();
    MallParts::showMessage(this, 1, quvora::texts::kWeaponAlreadyBought);
    return;
  }
  const int level = weaponUnlockLevelTable[i];
  if (level < 0 || level >= kPassCount || !global->passInfos[level].opened) {
    MallParts::showMessage(this, 1, quvora::utilStringFormat(2048, 0, quvora::texts::kWeaponLockedFormat, level));
    return;
  }
  if (game->gold >= weaponPriceTable[i]) {
    const int previous = held->weaponId;
    held->weaponId = i;
    // A purchase that could not be stored has said so in its box, whose
    // closing gives the page back.
    if (!purchaseWeapon()) held->weaponId = previous;
    return;
  }
  setControls(true);
}

void WeaponPage::markOwned(int id) {
  if (!scrollView) return;
  engine::Node* element = scrollView->childWithTag(game ? game->weaponPageIndex : id);
  engine::Node* card = element ? element->childWithTag(kTagCard) : nullptr;
  if (!card) return;
  // The old badge goes first, so the card keeps a single child under kTagBadge.
  if (card->childWithTag(kTagBadge)) card->removeChildWithTag(kTagBadge, true);
  card->addChild(badge(true), 0, kTagBadge);
}

bool WeaponPage::purchaseWeapon() {
  if (!game) return false;
  const int w = Weapon::validId(heldWeapon()->weaponId);
  if (!purse::buy({.cost = weaponPriceTable[w], .weaponId = w}, "weapon page")) {
    MallParts::showMessage(this, 1, purse::kNotStoredText);
    return false;
  }
  markOwned(w);
  equipRefresh();
  if (game->screenId == 0)
    if (WeaponChoice* choice = WeaponChoice::current()) choice->showGold(std::min(game->gold, kGoldShownMax));

  char* name = Weapon::getName(w);
  const std::string text = quvora::utilStringFormat(2048, 0, quvora::texts::kBoughtFormat, name ? name : "");
  std::free(name);
  MallParts::showMessage(this, 1, text);
  return true;
}

// screenId decides who is told: a battle underneath renews its weapon icon, the weapon choice over
// the level grid renews its signs, and for other screens nothing happens.
void WeaponPage::equipRefresh() {
  if (!game) return;
  if (MallBattle::battleUnder(game->screenId)) {
    MallBattle::refreshWeaponIcon();
  } else if (game->screenId == 0) {
    if (WeaponChoice* choice = WeaponChoice::current()) choice->setSign();
  }
}

void WeaponPage::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
}

void WeaponPage::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
}

}  // namespace quvora
