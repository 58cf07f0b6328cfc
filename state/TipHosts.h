// What the message boxes need of the screens they stand over. Those screens
// live in the folders above this one, so each implements its part here: the
// battle layer as the battle and the mall's pages as the weapon and the prop
// page (each registered while it exists), the battle screen as the screen a
// box hands over from.
#pragma once

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace quvora {

class ScrollView;

// A running battle, as the boxes stop, dim and resume it.
class TipBattle {
 public:
  virtual ~TipBattle() = default;

  // The battle layer: the boxes stand on it, its touch switch is the
  // battle's input, and the battle's dim layer (tag 6666) goes on it.
  virtual engine::Layer* battleLayer() = 0;
  // The battle logic node (the prop bar's dim layer goes on it; its
  // callbacks are paused, resumed and unscheduled), or null while the layer
  // has none.
  virtual engine::Node* logicNode() = 0;
  // The logic's isStopped and savedStopped (false, and ignored, without a
  // logic node).
  virtual bool isStopped() const = 0;
  virtual void setStopped(bool stopped) = 0;
  virtual bool savedStopped() const = 0;
  virtual void setSavedStopped(bool stopped) = 0;
  // The prop bar's touch on or off.
  virtual void setMenusEnabled(bool on) = 0;
  // The battle's one stop and one resume (they nest): the first stop keeps
  // isStopped, stops the battle and switches the prop bar and the battle
  // layer's touch off; the resume of the last cover undoes it. Without a
  // logic node only the layer's touch goes off and on.
  virtual void stopBattle() = 0;
  virtual void resumeBattle() = 0;

  // The battle rules the boxes' buttons lead to.
  virtual void purchaseProp() = 0;
  virtual void purchaseWeapon() = 0;
  // Selects `prop` and uses it.
  virtual void useProp(int prop) = 0;

  // The battle alive now, or null.
  static TipBattle* current();
  static void setCurrent(TipBattle* battle);
  // Forgets `battle` when it is still the current one (its destructor).
  static void unset(const TipBattle* battle);
};

// The battle screen, as a box hands it over to the next screen.
class TipBattleScreen {
 public:
  virtual ~TipBattleScreen() = default;
  // 1 when another battle replaces this one, so the texture caches stay.
  virtual void setKeepTextures(int keep) = 0;
};

// A mall page a box stands over: when the box closes, the page takes
// touches again.
class TipPage {
 public:
  enum Kind { kWeaponPage, kPropPage };

  virtual ~TipPage() = default;

  // The page itself (its dim layer, tag 1000, goes when the box closes).
  virtual engine::Node* pageNode() = 0;
  // The page's menu touch on.
  virtual void enableMenu() = 0;
  // The page's carousel, or null.
  virtual ScrollView* carousel() = 0;

  // The page of `kind` alive now, or null.
  static TipPage* current(Kind kind);
  static void setCurrent(Kind kind, TipPage* page);
  static void unset(Kind kind, const TipPage* page);
};

}  // namespace quvora
