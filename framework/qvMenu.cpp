#include "framework/qvMenu.h"

#include "engine/director/director.h"

namespace quvora {

qvMenu* qvMenu::create(int priority) {
  auto* m = new qvMenu();
  m->touchPriority = priority;
  if (!m->initWithPriority(priority)) {
    delete m;
    return nullptr;
  }
  m->autorelease();
  m->setPosition(0, 0);
  return m;
}

void qvMenu::registerWithTouchDispatcher() {
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, touchPriority, true);
}

void qvMenu::onTouchEnded(engine::Touch* touch) {
  // The engine menu already activates without checking its tracking state.
  engine::Menu::onTouchEnded(touch);
}

}  // namespace quvora
