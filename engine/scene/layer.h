// Layers: window-sized nodes that take touches and the back and menu keys
// while they are on stage and their switches are on.
#pragma once

#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/scene/node.h"

namespace engine {

class Layer : public Node, public TouchDelegate, public KeyDelegate {
 public:
  static Layer* create();
  ~Layer() override;
  bool init() override;

  // On: registered with the touch dispatcher now when running, otherwise at
  // the next onEnter. Off: unregistered.
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  // Registration hook: the engine calls it whenever it registers the layer.
  // The default is targeted, priority 0, swallowing.
  virtual void registerWithTouchDispatcher();

  void setKeysEnabled(bool on);
  bool isKeysEnabled() const { return keysEnabled_; }

  void onEnter() override;
  void onExit() override;

  bool onTouchBegan(Touch* touch) override { return false; }
  void onTouchMoved(Touch* touch) override {}
  void onTouchEnded(Touch* touch) override {}
  void onTouchCancelled(Touch* touch) override {}
  bool onBackKey() override { return false; }
  bool onMenuKey() override { return false; }

 protected:
  bool touchEnabled_ = false;
  bool keysEnabled_ = false;
};

// A filled rectangle, drawn with normal alpha blending. It takes no touches.
class ColorLayer : public Layer {
 public:
  static ColorLayer* create(Rgba color);
  static ColorLayer* create(Rgba color, float width, float height);
  bool initWithColor(Rgba color, float width, float height);

  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;
  Blend getBlend() const { return blend_; }
  void setBlend(Blend b) { blend_ = b; }

 private:
  Blend blend_;
};

}  // namespace engine
