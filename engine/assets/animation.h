// Frame animations: an Animation is a shared, mutable list of sprite frames
// shown for `delay` seconds each; the AnimationCache keeps them by name; the
// Animate action plays one on a sprite.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "engine/scene/sprite_frame.h"

namespace engine {

class Animation : public Ref {
 public:
  // Autoreleased.
  static Animation* create(float delay = 0);
  static Animation* create(const std::vector<SpriteFrame*>& frames, float delay);

  void addFrame(SpriteFrame* frame);
  // A frame from the sprite-frame cache; a missing name is logged and
  // skipped.
  void addFrameWithName(const std::string& name);
  // A frame cut from a texture.
  void addFrameWithTexture(Texture* texture, const Rect& rect);
  void setFrames(const std::vector<SpriteFrame*>& frames);
  void clearFrames() { frames_.removeAll(); }
  const RefArray<SpriteFrame>& getFrames() const { return frames_; }
  std::size_t frameCount() const { return frames_.count(); }

  float getDelay() const { return delay_; }
  void setDelay(float d) { delay_ = d < 0 ? 0 : d; }
  float getDuration() const { return delay_ * static_cast<float>(frames_.count()); }

 private:
  RefArray<SpriteFrame> frames_;
  float delay_ = 0;
};

class AnimationCache {
 public:
  static AnimationCache& instance();
  static void reset();

  // Registers under the name, replacing an animation of the same name.
  void add(const std::string& name, Animation* animation);
  Animation* find(const std::string& name) const;
  // An absent name does nothing.
  void remove(const std::string& name);
  void removeAll();
  std::size_t count() const { return animations_.size(); }

 private:
  AnimationCache() = default;
  std::map<std::string, RefPtr<Animation>> animations_;
};

// Plays an animation on a Sprite target: frame i is shown during
// [i·delay, (i+1)·delay); at the end the sprite keeps the last frame. The
// frames and the delay are read from the animation each time the action
// starts, so an animation changed in between plays its new frames.
class Animate : public ActionInterval {
 public:
  // Autoreleased; null animation gives a zero-length action that shows
  // nothing.
  static Animate* create(Animation* animation);

  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* reverse() const override;

  Animation* getAnimation() const { return animation_; }
  // The index of the frame last shown, -1 before the first.
  int currentFrameIndex() const { return shown_; }

 private:
  RefPtr<Animation> animation_;
  std::vector<RefPtr<SpriteFrame>> frames_;  // snapshot taken at start
  float delay_ = 0;
  int shown_ = -1;
};

}  // namespace engine
