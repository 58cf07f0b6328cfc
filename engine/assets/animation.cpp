/*
 * Builds lists of sprite frames, keeps them by name and plays them on a sprite. The playing action
 * takes its own copy of the frames and the delay in startWithTarget, and update works from that
 * copy alone, so an edit to the shared animation shows only from the next start. Each update turns
 * elapsed time into a frame index and touches the sprite only when that index changes.
 */
#include "engine/assets/animation.h"

#include <cmath>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace engine {

// --- Animation ------------------------------------------------------------------

Animation* Animation::create(float delay) {
  auto* a = new Animation();
  a->setDelay(delay);
  a->autorelease();
  return a;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delay) {
  Animation* a = create(delay);
  a->setFrames(frames);
  return a;
}

void Animation::addFrame(SpriteFrame* frame) {
  if (frame) frames_.append(frame);
}

void Animation::addFrameWithName(const std::string& name) {
  SpriteFrame* f = SpriteFrameCache::instance().find(name);
  if (!f) {
    log("Animation: no sprite frame named \"%s\"; skipped", name.c_str());
    return;
  }
  frames_.append(f);
}

void Animation::addFrameWithTexture(Texture* texture, const Rect& rect) {
  if (texture) frames_.append(SpriteFrame::create(texture, rect));
}

void Animation::setFrames(const std::vector<SpriteFrame*>& frames) {
  // The new list is complete before the old one goes, so a frame that is in both and held by
  // nothing else is not destroyed by removeAll().
  RefArray<SpriteFrame> next;
  for (SpriteFrame* f : frames)
    if (f) next.append(f);
  frames_.removeAll();
  for (SpriteFrame* f : next) frames_.append(f);
}

// --- AnimationCache ---------------------------------------------------------------

namespace {
AnimationCache* g_animations = nullptr;
}

AnimationCache& AnimationCache::instance() {
  if (!g_animations) g_animations = new AnimationCache();
  return *g_animations;
}

void AnimationCache::reset() { instance().removeAll(); }

void AnimationCache::add(const std::string& name, Animation* animation) {
  if (!animation) return;
  animations_[name] = animation;
}

Animation* AnimationCache::find(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::remove(const std::string& name) {
  auto it = animations_.find(name);
  if (it == animations_.end()) return;
  // Holds the animation past the erase, so that if this was the last reference its destructor runs
  // when the map is whole again.
  RefPtr<Animation> keep = it->second;
  animations_.erase(it);
}

void AnimationCache::removeAll() {
  std::map<std::string, RefPtr<Animation>> old;
  old.swap(animations_);
}

// --- Animate ------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
  auto* a = new Animate();
  a->animation_ = animation;
  // This duration is provisional: startWithTarget works it out again from the frames the animation
  // has by then.
  a->initWithDuration(animation ? animation->getDuration() : 0);
  a->autorelease();
  return a;
}

void Animate::startWithTarget(Node* target) {
  frames_.clear();
  if (animation_) {
    for (SpriteFrame* f : animation_->getFrames()) frames_.emplace_back(f);
    delay_ = animation_->getDelay();
  } else {
    delay_ = 0;
  }
  initWithDuration(delay_ * static_cast<float>(frames_.size()));
  // No index equals -1, so a restarted action sets its first frame even if it last showed the same
  // one.
  shown_ = -1;
  ActionInterval::startWithTarget(target);
}

void Animate::update(float t) {
  if (frames_.empty()) return;
  const int n = static_cast<int>(frames_.size());
  int index;
  // The end picks the last frame directly, and the delay test keeps the division below from a zero
  // divisor.
  if (t >= 1.0f || delay_ <= 0) {
    index = n - 1;
  } else {
    // A small tolerance so that an elapsed time of exactly k·delay, summed
    // from frame steps, shows frame k.
    // Clamped as a float: a tiny delay may give a frame number past int.
    const float at = std::floor(elapsed_ / delay_ + 1e-4f);
    // The negated test also sends NaN to frame 0. With a delay of 0.1 and 4 frames, an elapsed
    // 0.25 gives floor(2.5001), so frame 2.
    index = !(at >= 0) ? 0 : at >= static_cast<float>(n) ? n - 1 : static_cast<int>(at);
  }
  if (index == shown_) return;
  shown_ = index;
  if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setDisplayFrame(frames_[static_cast<std::size_t>(index)]);
}

Action* Animate::reverse() const {
  std::vector<SpriteFrame*> rev;
  // Reads the animation, not the copy, so it works before the action has started. The index is
  // tested before it is lowered, so it reaches 0 without wrapping.
  if (animation_)
    for (std::size_t i = animation_->frameCount(); i-- > 0;) rev.push_back(animation_->getFrames()[i]);
  return Animate::create(Animation::create(rev, animation_ ? animation_->getDelay() : 0));
}

}  // namespace engine
