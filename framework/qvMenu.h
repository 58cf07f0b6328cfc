// The game's menus: an engine menu whose priority is fixed at creation, placed
// at (0, 0) so that item positions are in the parent's coordinates. It always
// swallows; its touch end activates the selected item whatever its state, so
// a scroll layer can hand touches on to it.
#pragma once

#include "engine/menu/menu.h"

namespace quvora {

class qvMenu : public engine::Menu {
 public:
  static qvMenu* create(int priority);
  ~qvMenu() override = default;

  void registerWithTouchDispatcher() override;
  bool onTouchBegan(engine::Touch* touch) override { return Menu::onTouchBegan(touch); }
  void onTouchEnded(engine::Touch* touch) override;

  virtual int getTouchPriority() const { return touchPriority; }
  virtual void setTouchPriority(int p) {
    touchPriority = p;
    priority_ = p;
  }

 protected:
  int touchPriority = -128;
};

}  // namespace quvora
