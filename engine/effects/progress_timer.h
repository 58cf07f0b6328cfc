// A bar-type progress timer filling from left to right: it shows the left
// `percentage` of its sprite, along x only. The sprite is not a child; the
// timer draws it in its own place (same content size, anchor (0.5, 0.5)).
#pragma once

#include "engine/actions/action.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class ProgressTimer : public Node {
 public:
  // Null without a sprite.
  static ProgressTimer* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  // Clamped to 0..100.
  void setPercentage(float percent);
  float getPercentage() const { return percentage_; }
  Sprite* getSprite() const { return sprite_; }

  // Passed on to the sprite.
  void setOpacity(uint8_t o) override;
  void setColor(Rgb c) override;

  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 private:
  RefPtr<Sprite> sprite_;
  float percentage_ = 0;
};

// Drives a progress timer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
  void update(float t) override;
  Action* reverse() const override { return create(duration_, to_, from_); }

 protected:
  float from_ = 0, to_ = 0;
};

// The same from the timer's percentage when the action starts.
class ProgressTo : public ProgressFromTo {
 public:
  static ProgressTo* create(float duration, float percent);
  void startWithTarget(Node* target) override;
  Action* reverse() const override { return nullptr; }
};

}  // namespace engine
