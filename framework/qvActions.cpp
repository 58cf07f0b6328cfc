#include "framework/qvActions.h"

#include <cstdlib>

#include "engine/scene/node.h"

namespace quvora {

qvActionFunCall* qvActionFunCall::CreateWithDuration(float duration, engine::Ref* callee, ActionFunCallFn callback) {
  auto* a = new qvActionFunCall();
  // Nothing else holds the action yet, so a failed init deletes it directly instead of
  // autoreleasing it.
  if (!a->initWithDuration(duration, callee, callback)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}

bool qvActionFunCall::initWithDuration(float duration, engine::Ref* c, ActionFunCallFn fn) {
  if (!ActionInterval::initWithDuration(duration)) return false;
  callee_ = c;
  callback_ = fn;
  return true;
}

void qvActionFunCall::update(float t) {
  if (callee_ && callback_) (callee_.get()->*callback_)(t);
}

qvActionShake* qvActionShake::create(float duration, float strength) {
  return createWithStrength(duration, strength, strength);
}

qvActionShake* qvActionShake::createWithStrength(float duration, float sx, float sy) {
  auto* a = new qvActionShake();
  if (!a->initWithDuration(duration, sx, sy)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}

bool qvActionShake::initWithDuration(float duration, float sx, float sy) {
  if (!ActionInterval::initWithDuration(duration)) return false;
  strengthX_ = sx;
  strengthY_ = sy;
  return true;
}

void qvActionShake::startWithTarget(engine::Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getPositionX();
  startY_ = target->getPositionY();
}

void qvActionShake::update(float t) {
  if (!target_) return;
  constexpr double kScale = 1.0 / 2147483648.0;  // 2^-31
  const double r1 = static_cast<double>(lrand48()) * kScale;
  const double r2 = static_cast<double>(lrand48()) * kScale;
  const float dx = static_cast<float>((r1 * 2 * strengthX_ - strengthX_) * t);
  const float dy = static_cast<float>((r2 * 2 * strengthY_ - strengthY_) * t);
  target_->setPosition(startX_ + dx, startY_ + dy);
}

void qvActionShake::stop() {
  if (target_) target_->setPosition(startX_, startY_);
  ActionInterval::stop();
}

}  // namespace quvora
