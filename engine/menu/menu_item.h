// Menu items: a tagged node that runs a callback when tapped. The callback
// is a member function of a target (not retained; kept alive only while the
// callback runs) or a std::function. The sender is the item.
#pragma once

#include <functional>

#include "engine/scene/node.h"

namespace engine {

using MenuCallbackFn = void (Ref::*)(Ref* sender);

template <class T>
MenuCallbackFn menuSelector(void (T::*fn)(Ref*)) {
  return static_cast<MenuCallbackFn>(fn);
}

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  static MenuItem* create();
  static MenuItem* create(Ref* target, MenuCallbackFn selector);
  template <class T>
  static MenuItem* create(T* target, void (T::*selector)(Ref*)) {
    return create(static_cast<Ref*>(target), menuSelector(selector));
  }
  static MenuItem* create(Callback callback);

  // Anchor (0.5, 0.5).
  bool init() override;

  void setTarget(Ref* target, MenuCallbackFn selector);
  template <class T>
  void setTarget(T* target, void (T::*selector)(Ref*)) {
    setTarget(static_cast<Ref*>(target), menuSelector(selector));
  }
  void setCallback(Callback callback);

  // Runs the callback when the item is enabled.
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return selected_; }

  virtual void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }

  // Whether a world point lies on the item, tested in its own space
  // against (0, 0, content size), edges included.
  bool containsWorldPoint(Vec2 world) const;

 protected:
  Ref* target_ = nullptr;
  MenuCallbackFn selector_ = nullptr;
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// An item drawn by two or three images, which are child nodes (any node,
// usually sprites, which may run animations): the normal one, the one shown
// while pressed, and an optional one shown while disabled (without it the
// normal image stays up). Content size = the normal image's. Opacity and
// colour go to every image.
class TwoImageMenuItem : public MenuItem {
 public:
  static TwoImageMenuItem* create(Node* normal, Node* selected, Node* disabled = nullptr);
  static TwoImageMenuItem* create(Node* normal, Node* selected, Ref* target, MenuCallbackFn selector);
  static TwoImageMenuItem* create(Node* normal, Node* selected, Node* disabled, Ref* target, MenuCallbackFn selector);
  template <class T>
  static TwoImageMenuItem* create(Node* normal, Node* selected, T* target, void (T::*selector)(Ref*)) {
    return create(normal, selected, nullptr, static_cast<Ref*>(target), menuSelector(selector));
  }
  template <class T>
  static TwoImageMenuItem* create(Node* normal, Node* selected, Node* disabled, T* target, void (T::*selector)(Ref*)) {
    return create(normal, selected, disabled, static_cast<Ref*>(target), menuSelector(selector));
  }
  static TwoImageMenuItem* create(Node* normal, Node* selected, Callback callback);
  static TwoImageMenuItem* create(Node* normal, Node* selected, Node* disabled, Callback callback);

  // Fails without a normal image.
  bool initWithImages(Node* normal, Node* selected, Node* disabled);

  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selected_image_; }
  Node* getDisabledImage() const { return disabled_; }
  // Replace an image (null removes the selected or disabled one).
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);

  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;

  void setOpacity(uint8_t o) override;
  void setColor(Rgb c) override;

 private:
  void replace(Node*& slot, Node* image);
  void updateImages();

  Node* normal_ = nullptr;
  Node* selected_image_ = nullptr;
  Node* disabled_ = nullptr;
};

}  // namespace engine
