#include "framework/qvShineStreak.h"

#include <cmath>

#include "engine/base/log.h"
#include "framework/qvDevice.h"
#include "framework/qvRenderPass.h"

namespace quvora {

qvShineStreak* qvShineStreak::createWithFile(const char* imageFile, const char* shineFile, float period) {
  auto* s = new qvShineStreak();
  if (!s->initWithFile(imageFile, shineFile, period)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool qvShineStreak::initWithFile(const char* imageFile, const char* shineFile, float p) {
  if (!(p > 0)) {
    engine::log("qvShineStreak: period %g must be above 0", static_cast<double>(p));
    return false;
  }
  if (!imageFile || !shineFile) return false;
  imageSprite_ = engine::Sprite::createWithTexture(loadViewImage(imageFile));
  shineSprite_ = engine::Sprite::createWithTexture(loadViewImage(shineFile));
  period_ = p;
  setContentSize(imageSprite_->getContentSize());
  elapsed_ = 0;
  startFrameUpdate();
  return true;
}

int qvShineStreak::bandWidth() const { return static_cast<int>(shineSprite_->getContentSize().width); }

float qvShineStreak::sweepOffset() const {
  const int w = bandWidth();
  const int x = static_cast<int>(2.0f * static_cast<float>(w) + imageSprite_->getContentSize().width);
  return static_cast<float>(x) * elapsed_ / period_;
}

void qvShineStreak::update(float dt) {
  elapsed_ += dt;
  if (elapsed_ > period_) elapsed_ -= period_;
  const int w = bandWidth();
  const int h = static_cast<int>(imageSprite_->getContentSize().height);
  // One target and one sprite showing it serve every frame: the pass redraws
  // the target, so the backend keeps its render target instead of making one
  // a frame.
  if (!result_) {
    target_ = makeRenderTexture(w, h);
    if (!target_) return;
    result_ = engine::Sprite::createWithTexture(target_.get());
    result_->setFlippedY(true);
    result_->setAnchorPoint(engine::Vec2(0, 0));
    addChild(result_.get());
  }
  pending_ = target_;
  shineSprite_->setBlend(engine::Blend{engine::BlendFactor::DstAlpha, engine::BlendFactor::Zero});
  const float offset = sweepOffset();
  imageSprite_->setAnchorPoint(engine::Vec2(0, 0.5f));
  imageSprite_->setPosition(static_cast<float>(w) - offset, static_cast<float>(h) / 2);
  shineSprite_->setPosition(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
  result_->setPosition(-static_cast<float>(w) + offset, 0);
}

void qvShineStreak::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  if (pending_) {
    renderIntoTexture(list, pending_, [&](const auto& draw) {
      draw(imageSprite_.get());
      draw(shineSprite_.get());
    });
    pending_ = nullptr;
  }
  Node::visit(list, parentToWorld);
}

}  // namespace quvora
