/*
 * Looks animations up in the engine's shared cache, where an integer id stands for its decimal
 * text: createAnimate(12) and createAnimate("12") find the same entry.
 */
#include "framework/AnimationManager.h"

namespace quvora {

engine::Animation* AnimationManager::getAnimation(int id) const {
  return engine::AnimationCache::instance().find(std::to_string(id));
}

engine::Animate* AnimationManager::createAnimate(int id) const {
  engine::Animation* a = getAnimation(id);
  return a ? engine::Animate::create(a) : nullptr;
}

engine::Animate* AnimationManager::createAnimate(const std::string& name) const {
  engine::Animation* a = engine::AnimationCache::instance().find(name);
  return a ? engine::Animate::create(a) : nullptr;
}

}  // namespace quvora
