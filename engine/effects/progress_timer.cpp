#include "engine/effects/progress_timer.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* p = new ProgressTimer();
  if (!p->initWithSprite(sprite)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!sprite) {
    log("progress timer: no sprite given");
    return false;
  }
  sprite_ = sprite;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // The size is taken once, here; draw measures the fill edge against it.
  setContentSize(sprite->getContentSize());
  return true;
}

void ProgressTimer::setPercentage(float percent) { percentage_ = std::clamp(percent, 0.0f, 100.0f); }

// The drawn quads carry the sprite's own colours, so a change made on this node alone would not
// show.
void ProgressTimer::setOpacity(uint8_t o) {
  Node::setOpacity(o);
  if (sprite_) sprite_->setOpacity(o);
}

void ProgressTimer::setColor(Rgb c) {
  Node::setColor(c);
  if (sprite_) sprite_->setColor(c);
}

void ProgressTimer::draw(DrawList& list, const AffineTransform& world) {
  if (!sprite_ || percentage_ <= 0) return;
  // The sprite's quad in our own space, cut at the fill edge, then placed.
  DrawList local;
  sprite_->draw(local, AffineTransform::identity());
  const float cut = contentSize_.width * percentage_ / 100.0f;
  for (const DrawCommand& c : local.commands()) {
    if (c.kind != DrawCommand::Kind::Quad) continue;
    DrawCommand cmd = c;
    cmd.node = this;
    // Cut and placed here, it is no longer the sprite's quad: what the
    // backend worked out for that does not hold for it.
    cmd.prepared.reset();
    cmd.keep = nullptr;
    // Corners: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right; the
    // sprite's local quads are axis-aligned.
    const float x0 = cmd.pos[0].x, x1 = cmd.pos[1].x;
    if (x0 >= cut) continue;
    if (x1 > cut && x1 > x0) {
      const float t = (cut - x0) / (x1 - x0);
      for (int i : {1, 3}) {
        const int l = i - 1;
        cmd.pos[i] =
            Vec2(cmd.pos[l].x + (cmd.pos[i].x - cmd.pos[l].x) * t, cmd.pos[l].y + (cmd.pos[i].y - cmd.pos[l].y) * t);
        cmd.uv[i] = Vec2(cmd.uv[l].x + (cmd.uv[i].x - cmd.uv[l].x) * t, cmd.uv[l].y + (cmd.uv[i].y - cmd.uv[l].y) * t);
      }
    }
    for (auto& p : cmd.pos) p = world.apply(p);
    list.addQuad(std::move(cmd));
  }
}

// --- actions ------------------------------------------------------------------

ProgressTo* ProgressTo::create(float duration, float percent) {
  auto* a = new ProgressTo();
  a->initWithDuration(duration);
  a->to_ = percent;
  a->autorelease();
  return a;
}

void ProgressTo::startWithTarget(Node* target) {
  ProgressFromTo::startWithTarget(target);
  auto* timer = dynamic_cast<ProgressTimer*>(target);
  if (!timer && target) log("progress-to: the target is no progress timer; nothing moves");
  // Read at the start rather than in create, so the fill goes on from wherever earlier actions
  // left it.
  from_ = timer ? timer->getPercentage() : 0;
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
  auto* a = new ProgressFromTo();
  a->initWithDuration(duration);
  a->from_ = fromPercent;
  a->to_ = toPercent;
  a->autorelease();
  return a;
}

void ProgressFromTo::update(float t) {
  // On a target of another type, or none, the cast gives null and the step does nothing.
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
