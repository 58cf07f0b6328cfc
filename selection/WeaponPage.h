// The mall's weapon page: the 11 weapons on a carousel, the selected one in
// the middle, and one button that equips an owned weapon, buys an unlocked
// one when the gold covers its price, or names the level that unlocks a
// locked one. Its constructor registers it in Game::weaponPage and as the
// message boxes' weapon page.
//
// Its menu (child tag 100) and its carousel are the only parts that take
// touches; a message box over the page switches both off and puts a dim
// layer (child tag 1000) on the page.
//
// A purchase saves the weapon record first and takes the gold only once that
// save has succeeded, so the next start never finds the gold spent on a
// weapon it does not know.
#pragma once

#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "state/Records.h"
#include "state/TipHosts.h"

namespace quvora {

class ScrollView;

class WeaponPage : public quvora::qvLayer, public TipPage {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagDim = 1000;
  // Menu item tags.
  static constexpr int kTagBack = 0;
  static constexpr int kTagBuy = 1;
  // A card's sprite inside its element, and the badge inside the card.
  static constexpr int kTagCard = 0;
  static constexpr int kTagBadge = 0;
  static constexpr int kCards = kWeaponCount;

  WeaponPage();
  ~WeaponPage() override;
  static WeaponPage* create();
  bool init() override;

  // The cards and the buy button.
  void draMallPage();
  // Back (tag 0) and buy (tag 1).
  void menuCallback(engine::Ref* sender);
  // Buys the weapon held in Game::weapon's weaponId (the callback puts the
  // selection there first). False, with nothing bought and no gold taken,
  // when the weapon record cannot be saved.
  bool purchaseWeapon();

  // The menu's touch on and off.
  void enableMenu() override;
  void disEnableMenu();

  // a + b, wrapping past the last weapon; a - b, wrapping to the last one.
  static int computeAffterIndex(int a, int b);
  static int computeBeforeIndex(int a, int b);
  // The weapon a card shows at carousel position i (0..10) with `selected`
  // in the middle: the weapon before it first, then it and those after.
  static int weaponAt(int selected, int i);
  // Cells of a weapon's name in "w_name.png" and attack in "w_attack.png".
  static int nameCell(int id) { return id == 0 ? 0 : kWeaponCount - id; }
  static int attackCell(int id) { return id == 0 ? 10 : id - 1; }

  ScrollView* scrollView = nullptr;  // child
  // The buy button's animated images (none on a low-spec device); owned by
  // the button.
  engine::Sprite* buyNormalSprite = nullptr;
  engine::Sprite* buyPressedSprite = nullptr;

  // TipPage.
  engine::Node* pageNode() override { return this; }
  ScrollView* carousel() override { return scrollView; }

 private:
  void setControls(bool on);
  // After an equip or a purchase: the battle HUD's icon, or the weapon
  // choice beneath the mall.
  void equipRefresh();
  void markOwned(int id);
};

}  // namespace quvora
