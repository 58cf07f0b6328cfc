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

  virtual int getTouchPriority() const { return priority_; }
  virtual void setTouchPriority(int p) { priority_ = p; }
};

}  // namespace quvora
