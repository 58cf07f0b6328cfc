#include "engine/menu/menu_item.h"

namespace engine {

// --- MenuItem ---

MenuItem* MenuItem::create() { return createWithInit(new MenuItem()); }

MenuItem* MenuItem::create(Ref* target, MenuCallbackFn selector) {
  MenuItem* item = create();
  if (item) item->setTarget(target, selector);
  return item;
}

MenuItem* MenuItem::create(Callback callback) {
  MenuItem* item = create();
  if (item) item->setCallback(std::move(callback));
  return item;
}

bool MenuItem::init() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

void MenuItem::setTarget(Ref* target, MenuCallbackFn selector) {
  target_ = target;
  selector_ = selector;
  callback_ = nullptr;
}

void MenuItem::setCallback(Callback callback) {
  callback_ = std::move(callback);
  target_ = nullptr;
  selector_ = nullptr;
}

void MenuItem::activate() {
  if (!enabled_) return;
  // The callback may remove the item, its menu or the target; all of them
  // stay alive until it returns.
  RefPtr<MenuItem> self(this);
  if (callback_) {
    Callback cb = callback_;
    cb(this);
  } else if (target_ && selector_) {
    RefPtr<Ref> target(target_);
    (target.get()->*selector_)(this);
  }
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool on) { enabled_ = on; }

bool MenuItem::containsWorldPoint(Vec2 world) const {
  const Vec2 p = toLocal(world);
  const Size s = getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(p);
}

// --- TwoImageMenuItem ---

TwoImageMenuItem* TwoImageMenuItem::create(Node* normal, Node* selected, Node* disabled) {
  auto* item = new TwoImageMenuItem();
  if (!item->initWithImages(normal, selected, disabled)) {
    delete item;
    return nullptr;
  }
  item->autorelease();
  return item;
}

TwoImageMenuItem* TwoImageMenuItem::create(Node* normal, Node* selected, Ref* target, MenuCallbackFn selector) {
  return create(normal, selected, nullptr, target, selector);
}

TwoImageMenuItem* TwoImageMenuItem::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                           MenuCallbackFn selector) {
  TwoImageMenuItem* item = create(normal, selected, disabled);
  if (item) item->setTarget(target, selector);
  return item;
}

TwoImageMenuItem* TwoImageMenuItem::create(Node* normal, Node* selected, Callback callback) {
  return create(normal, selected, nullptr, std::move(callback));
}

TwoImageMenuItem* TwoImageMenuItem::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
  TwoImageMenuItem* item = create(normal, selected, disabled);
  if (item) item->setCallback(std::move(callback));
  return item;
}

bool TwoImageMenuItem::initWithImages(Node* normal, Node* selected, Node* disabled) {
  if (!normal || !MenuItem::init()) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void TwoImageMenuItem::replace(Node*& slot, Node* image) {
  if (slot == image) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    // The images fill the item: its content rectangle is theirs.
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(Vec2(0, 0));
    addChild(image);
  }
}

void TwoImageMenuItem::setNormalImage(Node* image) {
  if (!image) return;
  replace(normal_, image);
  setContentSize(image->getContentSize());
  updateImages();
}

void TwoImageMenuItem::setSelectedImage(Node* image) {
  replace(selected_image_, image);
  updateImages();
}

void TwoImageMenuItem::setDisabledImage(Node* image) {
  replace(disabled_, image);
  updateImages();
}

void TwoImageMenuItem::updateImages() {
  Node* shown = normal_;
  if (!enabled_) {
    if (disabled_) shown = disabled_;
  } else if (selected_ && selected_image_) {
    shown = selected_image_;
  }
  for (Node* n : {normal_, selected_image_, disabled_})
    if (n) n->setVisible(n == shown);
}

void TwoImageMenuItem::selected() {
  MenuItem::selected();
  updateImages();
}

void TwoImageMenuItem::unselected() {
  MenuItem::unselected();
  updateImages();
}

void TwoImageMenuItem::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  updateImages();
}

void TwoImageMenuItem::setOpacity(uint8_t o) {
  MenuItem::setOpacity(o);
  for (Node* n : {normal_, selected_image_, disabled_})
    if (n) n->setOpacity(o);
}

void TwoImageMenuItem::setColor(Rgb c) {
  MenuItem::setColor(c);
  for (Node* n : {normal_, selected_image_, disabled_})
    if (n) n->setColor(c);
}

}  // namespace engine
