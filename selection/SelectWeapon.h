// The weapon choice before a story level: a vertical list of the ten weapon
// cards (weapons 1..10), the big picture and the name plate of the held
// weapon, the gold, back and a pulsing start button. Tapping an owned card
// holds that weapon; a card not owned but unlocked offers it for gold; a
// locked one names the level that unlocks it. Start goes on to the loading
// screen of Game::level; back hands input back to the level grid.
//
// The level grid adds the layer to its own scene. The constructor registers
// it in Game::selectWeapon and the destructor clears that while it still
// names this layer.
//
// A purchase saves the weapon records first and takes the gold only once
// they are on disk, so a failed save never costs gold for a weapon the next
// start would not know.
#pragma once

#include "engine/base/geometry.h"
#include "framework/qvLayer.h"
#include "selection/WeaponChoice.h"
#include "widgets/ScrollView.h"

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine

namespace quvora {

// One weapon card: card i stands for weapon i + 1 and has tag i in the list.
class ScrollViewMarkS : public ScrollViewElement {
 public:
  static ScrollViewMarkS* create();

  // A tap on this card.
  void clickBtn(int index, float value) override;
  // The list came to rest after a drag.
  void moveCallback(int index, float value) override;

  bool isSelected = false;  // the chosen owned weapon
};

class SelectWeapon : public quvora::qvLayer, public WeaponChoice {
 public:
  // Children of the layer.
  static constexpr int kTagMenu = 100;
  static constexpr int kTagPicture = 200;
  static constexpr int kTagNamePlate = 201;
  static constexpr int kTagGold = 2000;
  static constexpr int kTagWindow = 44444;
  static constexpr int kWindowZ = 10;
  // Inside a message window.
  static constexpr int kTagWindowMenu = 10;
  // Inside a card: its sign, and the owned badge on the sign.
  static constexpr int kTagSign = 0;
  static constexpr int kTagBadge = 1;
  // The layer's buttons.
  static constexpr int kBack = 0;
  static constexpr int kStart = 1;

  static constexpr int kCardCount = 10;
  static constexpr int kGoldShownMax = 9999999;
  // A card this close to the frame's slot on both axes rests in it.
  static constexpr float kSlotTolerance = 0.5f;

  SelectWeapon();
  ~SelectWeapon() override;
  static SelectWeapon* create();
  bool init() override;

  void menuCallback(engine::Ref* sender);
  void popmenuCallback(engine::Ref* sender);
  void purchaseWeapon(int weaponId);
  // The menu and the list of the layer in Game::selectWeapon, on or off.
  void enableMenu() override;
  void disEnableMenu();
  // After the mall's weapon page bought or held a weapon: the picture, the
  // name plate and the badge of Game::weaponPageIndex.
  void setSign() override;
  // The mall's weapon page after a purchase: the gold counter shows `gold`.
  void showGold(int gold) override;

  // Weapon states, from the record tables.
  static bool isOwned(int weaponId);
  // Not owned, and the grid has opened the level that unlocks it.
  static bool isAvailable(int weaponId);
  // The held weapon (0 without one).
  static int currentWeaponId();
  // Makes `weaponId` the held weapon (a new weapon object when there is none).
  static void holdWeapon(int weaponId);

  // The picture and the name plate show the held weapon.
  void showWeapon();
  void drawGold();
  // The card of a weapon (tag weaponId - 1), or null.
  ScrollViewMarkS* cardOf(int weaponId) const;
  // The windows, each added at once over the layer.
  engine::Node* addPurchaseWindow(int weaponId);
  engine::Node* addLockedWindow(int weaponId);
  engine::Node* addDoneWindow(int weaponId);

  ScrollView* weaponList = nullptr;          // child
  engine::Sprite* selectionFrame = nullptr;  // child; hidden until a card is tapped
  // Where the frame stands: the list position of the card last tapped in
  // this layer; (-1, -1) before the first tap.
  engine::Vec2 selectionFramePosition{-1, -1};

 private:
  bool animationsAdded_ = false;
  // Makes one card with its sign and badge.
  ScrollViewMarkS* makeCard(int index);
  void addGuide();
  // Start: the loading screen of Game::level replaces the level grid's scene.
  void startLevel();
  // "tipWindow.png" with its text and an empty button menu.
  engine::Node* addWindow(const char* text, float labelScale);
};

// The badge of a card's sign: owned (cell 0) or not (cell 1) of "weapon_get.png".
engine::Sprite* createWeaponBadge(bool owned);

}  // namespace quvora
