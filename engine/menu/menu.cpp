#include "engine/menu/menu.h"

#include "engine/director/director.h"

namespace engine {

Menu* Menu::create(int priority) {
  auto* m = new Menu();
  if (!m->initWithPriority(priority)) {
    delete m;
    return nullptr;
  }
  m->autorelease();
  return m;
}

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items, int priority) {
  Menu* m = create(priority);
  if (m) {
    int z = 0;
    for (MenuItem* item : items)
      if (item) m->addChild(item, z++);
  }
  return m;
}

bool Menu::initWithPriority(int priority) {
  if (!Layer::init()) return false;
  priority_ = priority;
  setPosition(Vec2(0, 0));
  setTouchEnabled(true);
  return true;
}

void Menu::registerWithTouchDispatcher() {
  Director::instance().touchDispatcher().addTargetedHandler(this, this, priority_, true);
}

MenuItem* Menu::itemAt(Vec2 world) const {
  const auto& children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->containsWorldPoint(world)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // A press whose end never reached the menu (its touch was switched off
  // mid-press) is over once no other finger is down.
  if (state_ == State::Tracking && Director::instance().touchDispatcher().activeTouchCount() <= 1) dropPress();
  if (state_ != State::Waiting || !isVisibleInTree()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  selected_ = item;
  state_ = State::Tracking;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (state_ != State::Tracking) return;
  MenuItem* item = itemAt(touch->getLocation());
  if (item == selected_.get()) return;
  RefPtr<Menu> self(this);
  forgetSelection();
  selected_ = item;
  if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
  // The callback may rebuild or remove this menu; it stays alive until the
  // tap has been delivered.
  RefPtr<Menu> self(this);
  RefPtr<MenuItem> item = selected_;
  dropPress();
  // An item that left the menu, was disabled or hidden while the finger was
  // down does not fire.
  if (item && item->getParent() == this && item->isEnabled() && item->isVisible()) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
  RefPtr<Menu> self(this);
  dropPress();
}

void Menu::dropPress() {
  state_ = State::Waiting;
  forgetSelection();
}

void Menu::forgetSelection() {
  if (RefPtr<MenuItem> item = std::move(selected_)) item->unselected();
}

void Menu::removeChild(Node* child, bool cleanup) {
  // Checked at the removal rather than at the release: a page rebuilt while
  // the finger is down may put the very same item back.
  if (child && child == selected_.get() && child->getParent() == this) forgetSelection();
  Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildren(bool cleanup) {
  if (selected_ && selected_->getParent() == this) forgetSelection();
  Layer::removeAllChildren(cleanup);
}

void Menu::onExit() {
  dropPress();
  Layer::onExit();
}

}  // namespace engine
