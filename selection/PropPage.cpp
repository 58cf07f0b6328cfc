#include "selection/PropPage.h"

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
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "widgets/ScrollView.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

// Indexed by slot, not by prop kind: a pack of 5 from slot 1 costs 5 * 600 = 3000.
const int propPriceTable[kPropKinds] = {210, 600, 1200, 10, 500, 30, 150, 90};

namespace {

constexpr const char* kPriceFont = "fnt/chart.fnt";

// A selection read back from the settings may be anything.
int validSlot(int slot) {
  // Slots 0 to 7 pass unchanged; 8 or -1 becomes 0, which keeps the table lookups in range.
  if (slot >= 0 && slot < PropPage::kSlots) return slot;
  engine::log("prop page: selection %d is no slot; showing slot 0", slot);
  return 0;
}

}  // namespace

PropPage::PropPage() {
  if (game) game->propPage = this;
  TipPage::setCurrent(TipPage::kPropPage, this);
}

PropPage::~PropPage() {
  if (game) Game::unregister(game->propPage, this);
  TipPage::unset(TipPage::kPropPage, this);
  buttonSprites.clear();
}

PropPage* PropPage::create() { return engine::createWithInit(new PropPage()); }

// One subtraction is enough while both arguments are slots: 7 + 1 = 8 gives 0.
int PropPage::computeAffterIndex(int a, int b) {
  const int sum = a + b;
  return sum > kSlots - 1 ? sum - kSlots : sum;
}

// Meant for steps of one, as slotAt uses it: 0 - 1 gives 7. Each negative result gives 7, however
// far below zero it lies.
int PropPage::computeBeforeIndex(int a, int b) {
  const int d = a - b;
  return d < 0 ? kSlots - 1 : d;
}

// With slot 5 selected the cards run 4, 5, 6, 7, 0, 1, 2, 3, so the selected one is at position 1
// and each slot appears once.
int PropPage::slotAt(int selected, int i) {
  return i == 0 ? computeBeforeIndex(selected, 1) : computeAffterIndex(selected, i - 1);
}

int PropPage::kindOfSlot(int slot) {
  const int cell = Global::instance()->getPropid(slot);
  return cell == 6 ? 7 : cell == 7 ? 6 : cell;
}

// The 0 for an unknown kind makes purchaseProp refuse the sale.
int PropPage::packOfKind(int tipKind) {
  switch (tipKind) {
    case 2:
      return 2;
    case 3:
      return 5;
    case 4:
      return 10;
    default:
      return 0;
  }
}

bool PropPage::init() {
  if (!quvora::qvLayer::init()) return false;
  Global* global = Global::instance();
  const engine::Size win = global->winSize;
  const bool lowSpec = global->lowSpecDevice;

  MallParts::addBackground(this, engine::Rgba(119, 170, 34, 255));

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  addChild(menu, 0, kTagMenu);
  MallParts::addBackButton(menu, this, engine::menuSelector(&PropPage::menuCallback));

  if (!lowSpec) {
    engine::Texture* sheet = quvora::loadViewImage("getProp.png");
    for (int t = 1; t <= 3; ++t) {
      for (int pressed = 0; pressed < 2; ++pressed) {
        // Button t takes cells 4t and 4t + 1 of its row and the animations t and t + 4: button 3
        // uses cells 12 and 13 with getProp3 and getProp7.
        engine::Sprite* s = spriteOrPlaceholder(createGridCellSprite(sheet, 2, 8, 4 * t + pressed));
        if (engine::Action* loop = Global::createLoopingAnimation(Mall::animationName(t + 4 * pressed), 0))
          s->runAction(loop);
        // The sprites have no parent until draMallPage puts them into menu items, so this list
        // holds the references. The order, normal then pressed, is what the index there counts on.
        buttonSprites.emplace_back(s);
      }
    }
  }

  MallParts::addTitle(this, spriteOrPlaceholder(createFrameCellSprite("title_child_mall.png", 1, 3, 2)));
  MallParts::addLight(this);

  scrollView = ScrollView::create();
  addChild(scrollView, 0);
  scrollView->setViewRect(engine::Rect(0, win.height - 400, win.width, win.height - 150));
  scrollView->setScrollDirection(ScrollHorizontal);
  scrollView->setAttribute(196, 196, 70, kSlots, 3);

  if (game) {
    game->mallPageKind = 2;
    // The stored selection is corrected before the carousel and the cards use it, so both start
    // from the same slot.
    game->propPageIndex = validSlot(game->propPageIndex);
  }
  scrollView->setMidIndex(game ? game->propPageIndex : 0);
  draMallPage();
  return true;
}

void PropPage::draMallPage() {
  Global* global = Global::instance();
  const engine::Size win = global->winSize;
  const int s = game ? validSlot(game->propPageIndex) : 0;
  engine::Texture* pictures = quvora::loadViewImage("prop.png");

  for (int i = 0; i < kSlots; ++i) {
    // i is the place on the screen and k the slot shown there. Picture, name and price follow k.
    const int k = slotAt(s, i);
    ScrollViewMark* element = ScrollViewMark::create();
    engine::Sprite* card = MallParts::frameSprite("p_bg.png");

    engine::Sprite* picture = spriteOrPlaceholder(createGridCellSprite(pictures, 3, 3, global->getPropid(k)));
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(Vec2(140, 175));
    card->addChild(picture, 0);

    // The name sheet runs in the opposite order to the slots: slot 0 takes cell 7.
    engine::Sprite* name = spriteOrPlaceholder(createFrameCellSprite("p_name.png", 8, 1, 7 - k));
    name->setAnchorPoint(Vec2(0.5f, 0.5f));
    name->setPosition(Vec2(140, 76));
    card->addChild(name, 0);

    engine::BitmapLabel* price =
        engine::BitmapLabel::create(quvora::utilStringFormat(2048, 0, "%d", propPriceTable[k]), kPriceFont);
    price->setColor(engine::Rgb(0, 0, 0));
    price->setAnchorPoint(Vec2(0.5f, 0.5f));
    price->setPosition(Vec2(147, 30));
    card->addChild(price, 0);

    card->setScale(0.7f);
    card->setPosition(Vec2(0, 0));
    element->addChild(card, 0);
    element->setPosition(Vec2(135 + 266.0f * i, win.height - 253));
    // The selected card starts at 0.7 * 1.4 = 0.98 of its size, its neighbours at 0.7.
    if (k == s) element->setScale(1.4f);
    // The tag is the slot, not the position, so a card can be found by what it sells.
    scrollView->addElement(element, 0, k);
  }

  engine::Node* menu = childWithTag(kTagMenu);
  if (!menu) return;
  engine::Texture* sheet = quvora::loadViewImage("getProp.png");
  const engine::Size sheetSize = sheet ? sheet->contentSize() : engine::Size();
  for (int t = 1; t <= 3; ++t) {
    engine::TwoImageMenuItem* item = nullptr;
    // Six sprites mean that init built the animated pairs; pair t begins at index 2(t - 1).
    // Otherwise still images from another sheet are used.
    if (buttonSprites.size() == 6) {
      item = engine::TwoImageMenuItem::create(buttonSprites[2 * (t - 1)].get(), buttonSprites[2 * (t - 1) + 1].get(),
                                              this, &PropPage::menuCallback);
      item->setPosition(Vec2(87.5f + (t - 1) * (sheetSize.width / 2 + 50), win.height - sheetSize.height / 8 - 417));
    } else {
      engine::Sprite* normal = spriteOrPlaceholder(createFrameCellSprite("getX.png", 1, 4, t));
      engine::Sprite* pressed = spriteOrPlaceholder(createFrameCellSprite("getX.png", 1, 4, t));
      const engine::Size c = normal->getContentSize();
      item = engine::TwoImageMenuItem::create(normal, pressed, this, &PropPage::menuCallback);
      item->setPosition(Vec2(87.5f + (t - 1) * (c.width + 50), win.height - c.height - 417));
    }
    item->setTag(t);
    item->setAnchorPoint(Vec2(0, 0));
    menu->addChild(item, 0);
  }
}

// Menu and carousel go together, so the selection cannot be scrolled away while a purchase is
// being handled.
void PropPage::setControls(bool on) {
  if (on)
    enableMenu();
  else
    disEnableMenu();
  if (scrollView) scrollView->setTouchEnabled(on);
}

// Input goes off first, and each path then decides: back removes the page, a refused purchase
// switches it on, and a completed one leaves it off under the message.
void PropPage::menuCallback(engine::Ref* sender) {
  MallParts::playButton();
  setControls(false);
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : 0;
  if (!game) {
    setControls(true);
    return;
  }

  // A sender that is not a node counts as tag 0 and so as back. The selected slot is stored for
  // later.
  if (tag < 1 || tag > 3) {
    MallParts::storeInt("pid", game->propPageIndex);
    // The menu dispatching this keeps the page alive until it returns.
    if (auto* mallMenu = getParent() ? dynamic_cast<engine::Layer*>(getParent()->childWithTag(kTagMenu)) : nullptr)
      mallMenu->setTouchEnabled(true);
    removeAllChildren(true);
    // The carousel was a child and has just been removed, so the pointer is cleared before the
    // page itself goes.
    scrollView = nullptr;
    removeFromParent(true);
    return;
  }

  const int slot = validSlot(game->propPageIndex);
  Global::instance()->tipKind = tag + 1;
  // Tag 2 on slot 2 gives kind 3, a pack of 5 and a cost of 5 * 1200 = 6000.
  pendingCost = packOfKind(tag + 1) * propPriceTable[slot];
  if (game->gold >= pendingCost)
    purchaseProp();
  else
    setControls(true);
}

void PropPage::purchaseProp() {
  Global* global = Global::instance();
  const int packSize = packOfKind(global->tipKind);
  if (!game || packSize == 0) {
    engine::log("prop page: no pack to buy (message kind %d)", global->tipKind);
    setControls(true);
    return;
  }
  const int slot = validSlot(game->propPageIndex);
  const int kind = kindOfSlot(slot);
  setControls(false);
  purse::Purchase pack{.cost = pendingCost};
  pack.props[kind] = packSize;
  const char* refusal = nullptr;
  if (!purse::buy(pack, "prop page", &refusal)) {
    MallParts::showMessage(this, global->tipKind, refusal);
    return;
  }
  if (MallBattle::battleUnder(game->screenId)) MallBattle::redrawPropCounts();

  char* name = Global::getPropName(kind);
  const std::string text = quvora::utilStringFormat(2048, 0, quvora::texts::kBoughtFormat, name ? name : "");
  std::free(name);
  MallParts::showMessage(this, global->tipKind, text);
}

void PropPage::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
}

void PropPage::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
}

}  // namespace quvora
