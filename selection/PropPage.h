// The mall's prop page: the eight props on a carousel, the selected one in
// the middle, and three buttons that buy 2, 5 or 10 of it for gold. Its
// constructor registers it in Game::propPage and as the message boxes' prop
// page.
//
// Its menu (child tag 100) and its carousel are the only parts that take
// touches; a message box over the page switches both off and puts a dim
// layer (child tag 1000) on the page.
//
// The carousel lists the props in the mall's own order, the slot 0..7:
// rage potion, rain of fire, lightning, roadblock, hail, bomb, ground
// spikes, trap. A slot's picture is Global::getPropid(slot) of "prop.png";
// its prop kind is that cell with 6 and 7 exchanged.
#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "state/Records.h"
#include "state/TipHosts.h"

namespace quvora {

class ScrollView;

// Unit price of each mall slot.
extern const int propPriceTable[kPropKinds];

class PropPage : public quvora::qvLayer, public TipPage {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagDim = 1000;
  static constexpr int kSlots = kPropKinds;

  PropPage();
  ~PropPage() override;
  static PropPage* create();
  bool init() override;

  // The cards and the three buy buttons.
  void draMallPage();
  // Back (tag 0) and the packs of 2, 5 and 10 (tags 1, 2, 3).
  void menuCallback(engine::Ref* sender);
  // Carries out the purchase the menu callback prepared: the gold paid, the
  // count raised, both stored in one write, and the message shown.
  void purchaseProp();

  // The menu's touch on and off (nothing without the menu).
  void enableMenu() override;
  void disEnableMenu();

  // a + b, wrapping past the last slot; a - b, wrapping to the last slot.
  static int computeAffterIndex(int a, int b);
  static int computeBeforeIndex(int a, int b);
  // The slot a card shows at carousel position i (0..7) with `selected` in
  // the middle: the slot before it first, then it and those after.
  static int slotAt(int selected, int i);
  // The prop kind of a slot.
  static int kindOfSlot(int slot);
  // The pack size of a message kind (2, 3, 4 → 2, 5, 10); 0 otherwise.
  static int packOfKind(int tipKind);

  ScrollView* scrollView = nullptr;  // child
  // The animated images of the ×2, ×5 and ×10 buttons, normal then pressed
  // (none on a low-spec device).
  std::vector<engine::RefPtr<engine::Sprite>> buttonSprites;
  int pendingCost = 0;

  // TipPage.
  engine::Node* pageNode() override { return this; }
  ScrollView* carousel() override { return scrollView; }

 private:
  void setControls(bool on);
};

}  // namespace quvora
