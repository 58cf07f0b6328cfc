// A menu: a layer holding menu items. Its touch priority is fixed when it is
// created and it always swallows the touches it claims.
//
// Touch-began claims only while waiting, when the menu and all its
// ancestors are visible and an enabled, visible item lies under the touch
// (tested in the item's own space; the topmost item in drawing order wins);
// that item is selected and the menu tracks the touch. Moved: the selection
// follows the finger. Ended: the selected item is unselected and activated,
// unless it left the menu (even if it was put back before the release), was
// disabled or hidden while pressed.
// Cancelled: unselected, nothing runs. The handlers do not insist on the
// menu's own state, so a scroll layer can feed them touches.
#pragma once

#include <initializer_list>

#include "engine/menu/menu_item.h"
#include "engine/scene/layer.h"

namespace engine {

class Menu : public Layer {
 public:
  static constexpr int kDefaultPriority = -128;
  enum class State { Waiting, Tracking };

  // An empty menu at (0, 0), touch on.
  static Menu* create(int priority = kDefaultPriority);
  static Menu* createWithItems(std::initializer_list<MenuItem*> items, int priority = kDefaultPriority);
  bool initWithPriority(int priority);

  int getTouchPriority() const { return priority_; }
  // Targeted, getTouchPriority(), swallowing.
  void registerWithTouchDispatcher() override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;
  // A menu leaving the stage mid-press drops the press.
  void onExit() override;
  // A pressed item taken out of the menu loses its press there and then.
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren(bool cleanup = true) override;

  State getState() const { return state_; }
  MenuItem* getSelectedItem() const { return selected_; }
  // The topmost enabled, visible item under a design point, or null.
  MenuItem* itemAt(Vec2 world) const;

 protected:
  // Unselects the pressed item (if any) and waits for the next touch.
  void dropPress();
  // Unselects the pressed item without ending the touch: the finger may still
  // slide onto another item.
  void forgetSelection();

  int priority_ = kDefaultPriority;
  State state_ = State::Waiting;
  RefPtr<MenuItem> selected_;
};

}  // namespace engine
