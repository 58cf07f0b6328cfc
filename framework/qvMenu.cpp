#include "framework/qvMenu.h"

namespace quvora {

// The engine menu already registers at its own priority, swallowing, and
// activates on touch end without checking its tracking state.
qvMenu* qvMenu::create(int priority) {
  auto* m = new qvMenu();
  if (!m->initWithPriority(priority)) {
    delete m;
    return nullptr;
  }
  m->autorelease();
  return m;
}

}  // namespace quvora
