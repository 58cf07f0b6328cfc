// Frame animations by name: a facade over the engine's animation cache.
#pragma once

#include <string>

#include "engine/assets/animation.h"
#include "framework/Singleton.h"

namespace quvora {

class AnimationManager : public Singleton<AnimationManager> {
 public:
  bool initAnimationMap() { return true; }
  engine::Animation* getAnimation(int id) const;
  // A new autoreleased Animate, or null when the cache holds no such animation.
  engine::Animate* createAnimate(int id) const;
  engine::Animate* createAnimate(const std::string& name) const;
};

}  // namespace quvora
