#include "framework/qvScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/director/director.h"

namespace quvora {

using engine::Rect;
using engine::Touch;
using engine::Vec2;

namespace {

// Above zero because settleTarget divides by the stroke time, and a touch may end before update
// has added anything.
constexpr float kFreshStroke = 0.00001f;

}  // namespace

qvScrollLayer* qvScrollLayer::create() { return engine::createWithInit(new qvScrollLayer()); }

bool qvScrollLayer::init() { return initWithTouchPriority(-129); }

bool qvScrollLayer::initWithTouchPriority(int priority) {
  if (!qvLayer::init()) return false;
  const engine::Size win = engine::Director::instance().winSize();
  viewRect_ = Rect(0, 0, win.width, win.height);
  fullRect_ = viewRect_;
  scrollDirection_ = 1;
  stayRadixX_ = stayRadixY_ = 0;
  trackedTouch_ = nullptr;
  innerTouch_ = nullptr;
  innerClaimed_ = false;
  pageMark_ = nullptr;
  setKeysEnabled(false);
  startFrameUpdate();
  enableTargetedTouch(priority, true);
  return true;
}

// Runs as the second step of the settle sequence, so the mark reads the resting position and not
// one in mid-move.
void qvScrollLayer::actionRunOver() { updatePageMark(); }

void qvScrollLayer::updatePageMark() {
  if (!pageMark_) return;
  if ((scrollDirection_ & 1) && stayRadixX_ > 0) {
    pageMark_->setPageIndex(static_cast<int>(fullRect_.size.width / stayRadixX_),
                            static_cast<int>(-getPositionX() / stayRadixX_));
  }
  if ((scrollDirection_ & 2) && stayRadixY_ > 0) {
    pageMark_->setPageIndex(static_cast<int>(fullRect_.size.height / stayRadixY_),
                            static_cast<int>(-getPositionY() / stayRadixY_));
  }
}

void qvScrollLayer::addInnerTouch(engine::TouchDelegate* delegate) {
  if (auto* layer = dynamic_cast<engine::Layer*>(delegate)) layer->setTouchEnabled(false);
  innerTouch_ = delegate;
}

void qvScrollLayer::update(float dt) {
  strokeTime_ += dt;
  // The owner switched the touch off under the finger: the rest of that
  // touch never arrives.
  if (trackedTouch_ && !isTouchEnabled()) dropTrackedTouch();
}

void qvScrollLayer::registerWithTouchDispatcher() {
  // A new registration holds no touch, so one still tracked is lost.
  dropTrackedTouch();
  qvLayer::registerWithTouchDispatcher();
}

void qvScrollLayer::onExit() {
  dropTrackedTouch();
  qvLayer::onExit();
}

void qvScrollLayer::dropTrackedTouch() {
  if (!trackedTouch_) return;
  engine::RefPtr<Touch> touch = std::move(trackedTouch_);
  const bool forward = innerClaimed_ && innerTouch_;
  innerClaimed_ = false;
  if (forward) innerTouch_->onTouchCancelled(touch.get());
}

void qvScrollLayer::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  const Vec2 o = parentToWorld.apply(viewRect_.origin);
  const float sx = getScaleX(), sy = getScaleY();
  list.pushClip(Rect(o.x * sx, o.y * sy, viewRect_.size.width * sx, viewRect_.size.height * sy));
  qvLayer::visit(list, parentToWorld);
  list.popClip();
}

bool qvScrollLayer::onTouchBegan(Touch* touch) {
  if (!qvLayer::onTouchBegan(touch)) return false;
  const Vec2 p = touch->getLocation();
  if (!viewRect_.containsPoint(p)) return false;
  if (trackedTouch_) return true;  // a second finger: claimed, and nothing more
  // A settle still running goes on: a drag begun within its 0.5 s competes
  // with it, and a tap lets it reach its page.
  trackedTouch_ = touch;
  startPosition_ = getPosition();
  startPoint_ = currentPoint_ = strokeStart_ = previousPoint_ = lastPoint_ = p;
  strokeTime_ = kFreshStroke;
  if (innerTouch_) innerClaimed_ = innerTouch_->onTouchBegan(touch);
  return true;
}

void qvScrollLayer::onTouchMoved(Touch* touch) {
  if (touch != trackedTouch_.get()) return;
  const Vec2 p = touch->getLocation();
  currentPoint_ = p;
  previousPoint_ = lastPoint_;
  lastPoint_ = p;
  if (scrollDirection_ & 1) {
    setPositionX(startPosition_.x + (currentPoint_.x - startPoint_.x));
    if ((previousPoint_.x - strokeStart_.x) * (lastPoint_.x - previousPoint_.x) < 0) {
      strokeStart_.x = previousPoint_.x;
      strokeTime_ = kFreshStroke;
    }
  }
  if (scrollDirection_ & 2) {
    setPositionY(startPosition_.y + (currentPoint_.y - startPoint_.y));
    if ((previousPoint_.y - strokeStart_.y) * (lastPoint_.y - previousPoint_.y) < 0) {
      strokeStart_.y = previousPoint_.y;
      strokeTime_ = kFreshStroke;
    }
  }
  if (innerClaimed_ && innerTouch_) innerTouch_->onTouchMoved(touch);
}

float qvScrollLayer::settleTarget(int axis, float pos) const {
  const bool x = axis == 0;
  const float viewMin = x ? viewRect_.origin.x : viewRect_.origin.y;
  const float viewMax = x ? viewRect_.maxX() : viewRect_.maxY();
  const float fullMin = x ? fullRect_.origin.x : fullRect_.origin.y;
  const float fullMax = x ? fullRect_.maxX() : fullRect_.maxY();
  const float viewLen = x ? viewRect_.size.width : viewRect_.size.height;
  const float radix = x ? stayRadixX_ : stayRadixY_;
  const float drag = x ? currentPoint_.x - startPoint_.x : currentPoint_.y - startPoint_.y;
  const float upper = std::trunc(viewMin - fullMin);
  const float lower = std::trunc(viewMax - fullMax);
  // Content shorter than the view rests at the lower bound along y.
  if (!x && lower > upper) return lower;
  if (pos >= upper) return upper;
  if (pos <= lower) return lower;
  if (radix > 0) {
    const double f = (static_cast<double>(pos) - lower) / radix;
    double k = std::trunc(f);
    const double threshold = drag < 0 ? 0.8 : 0.2;
    if (f - k > threshold) k += 1;
    const double t = std::min(static_cast<double>(lower) + radix * k, static_cast<double>(upper));
    return static_cast<float>(std::trunc(t));
  }
  const double v = x ? (static_cast<double>(lastPoint_.x) - strokeStart_.x) / strokeTime_
                     : (static_cast<double>(lastPoint_.y) - strokeStart_.y) / strokeTime_;
  double target = pos;
  if (v < -(viewLen * 0.5)) {
    target = std::max(static_cast<double>(lower), pos + 0.5 * v);
  } else if (v > viewLen * 0.5) {
    target = std::min(static_cast<double>(upper), pos + 0.5 * v);
  }
  return static_cast<float>(std::trunc(target));
}

void qvScrollLayer::onTouchEnded(Touch* touch) {
  if (touch != trackedTouch_.get()) return;
  // Keeps the layer alive through the settle set-up and the forwarding.
  engine::RefPtr<qvScrollLayer> keep(this);
  if ((scrollDirection_ & 1) && currentPoint_.x != startPoint_.x) {
    const float target = settleTarget(0, getPositionX());
    auto* seq = engine::Sequence::create({engine::MoveTo::create(kSettleDuration, Vec2(target, getPositionY())),
                                          engine::CallFunc::create(this, &qvScrollLayer::actionRunOver)});
    seq->setTag(kSettleActionTag);
    runAction(seq);
  }
  if ((scrollDirection_ & 2) && currentPoint_.y != startPoint_.y) {
    const float target = settleTarget(1, getPositionY());
    auto* seq = engine::Sequence::create({engine::MoveTo::create(kSettleDuration, Vec2(getPositionX(), target)),
                                          engine::CallFunc::create(this, &qvScrollLayer::actionRunOver)});
    seq->setTag(kSettleActionTag + 1);
    runAction(seq);
  }
  endTrackedTouch(touch);
}

void qvScrollLayer::endTrackedTouch(Touch* touch) {
  if (innerClaimed_ && innerTouch_) {
    if (std::fabs(currentPoint_.x - startPoint_.x) < kInnerTapLimit &&
        std::fabs(currentPoint_.y - startPoint_.y) < kInnerTapLimit) {
      innerTouch_->onTouchEnded(touch);
    } else {
      innerTouch_->onTouchCancelled(touch);
    }
  }
  innerClaimed_ = false;
  trackedTouch_ = nullptr;
}

void qvScrollLayer::onTouchCancelled(Touch* touch) {
  if (touch != trackedTouch_.get()) return;
  dropTrackedTouch();
}

}  // namespace quvora
