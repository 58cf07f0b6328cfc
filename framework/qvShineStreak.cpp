/*
 * Sweeps a band of light over an image's shape by drawing both into a small texture as wide as the
 * band, then moving a sprite that shows it. Each update advances the clock, places the sprites and
 * marks the texture for redrawing; the next visit emits that pass and then draws the result. The
 * image and band sprites are not children, so they appear solely through the texture.
 */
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
  // Written as a negation so that NaN is refused too; sweepOffset divides by the period.
  if (!(p > 0)) {
    engine::log("qvShineStreak: period %g must be above 0", static_cast<double>(p));
    return false;
  }
  if (!imageFile || !shineFile) return false;
  imageSprite = engine::Sprite::createWithTexture(loadViewImage(imageFile));
  shineSprite = engine::Sprite::createWithTexture(loadViewImage(shineFile));
  period = p;
  setContentSize(imageSprite->getContentSize());
  elapsed = 0;
  startFrameUpdate();
  return true;
}

int qvShineStreak::bandWidth() const { return static_cast<int>(shineSprite->getContentSize().width); }

// The distance is two band widths plus the image width. A band of 40 over an image of 200 travels
// 280, so halfway through the period the offset is 140.
float qvShineStreak::sweepOffset() const {
  const int w = bandWidth();
  const int x = static_cast<int>(2.0f * static_cast<float>(w) + imageSprite->getContentSize().width);
  return static_cast<float>(x) * elapsed / period;
}

void qvShineStreak::update(float dt) {
  elapsed += dt;
  if (elapsed > period) elapsed -= period;
  const int w = bandWidth();
  const int h = static_cast<int>(imageSprite->getContentSize().height);
  // One target and one sprite showing it serve every frame: the pass redraws
  // the target, so the backend keeps its render target instead of making one
  // a frame.
  if (!result) {
    target = makeRenderTexture(w, h);
    // An empty band or image size gives no texture; nothing is left pending and the next frame
    // tries again.
    if (!target) return;
    result = engine::Sprite::createWithTexture(target.get());
    result->setFlippedY(true);
    result->setAnchorPoint(engine::Vec2(0, 0));
    addChild(result.get());
  }
  pending = target;
  // Multiplies the band by the alpha already in the target and discards the image's colour, which
  // is why visit must draw the image first.
  shineSprite->setBlend(engine::Blend{engine::BlendFactor::DstAlpha, engine::BlendFactor::Zero});
  const float offset = sweepOffset();
  imageSprite->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The image shifts back by as much as the result moves forward, so the cut-out stays in
  // register. With a band of 40 and an offset of 140 the image sits at -100 and the result at 100,
  // which cancel out.
  imageSprite->setPosition(static_cast<float>(w) - offset, static_cast<float>(h) / 2);
  shineSprite->setPosition(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
  result->setPosition(-static_cast<float>(w) + offset, 0);
}

void qvShineStreak::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  if (pending) {
    renderIntoTexture(list, pending, [&](const auto& draw) {
      draw(imageSprite.get());
      draw(shineSprite.get());
    });
    // Cleared so that another visit before the next update reuses the finished texture.
    pending = nullptr;
  }
  Node::visit(list, parentToWorld);
}

}  // namespace quvora
