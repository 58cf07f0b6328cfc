#include "framework/qvCircleScroll3DLayer.h"

#include <cmath>
#include <cstdlib>

namespace quvora {

using engine::Touch;
using engine::Vec2;

qvCircleScroll3DLayerChildNode* qvCircleScroll3DLayerChildNode::create(engine::Size size) {
  auto* n = engine::makeAutoreleased<qvCircleScroll3DLayerChildNode>();
  n->setContentSize(size);
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  return n;
}

qvMenu* qvCircleScroll3DLayerChildNode::getMenu() {
  if (!menu_) {
    menu_ = qvMenu::create(-128);
    if (!menu_) return nullptr;
    menu_->setTouchEnabled(false);
    addChild(menu_, 1);
  }
  return menu_;
}

engine::TouchDelegate* qvCircleScroll3DLayerChildNode::getInnerTouch() { return menu_; }

qvCircleScroll3DLayer* qvCircleScroll3DLayer::create() { return engine::createWithInit(new qvCircleScroll3DLayer()); }

bool qvCircleScroll3DLayer::init() {
  if (!initWithTouchPriority(kTouchPriority)) return false;
  angle_ = step_ = 0;
  return true;
}

void qvCircleScroll3DLayer::addChildNode(qvCircleScroll3DLayerChildNode* node) {
  if (!node) return;
  addChild(node);
  childNodes_.push_back(node);
}

void qvCircleScroll3DLayer::doLayout(int startAngle) {
  if (childNodes_.empty()) return;
  step_ = 360 / static_cast<int>(childNodes_.size());
  setAngle(startAngle);
}

void qvCircleScroll3DLayer::clear() {
  angle_ = 0;
  settleFrom_ = settleTo_;
  childNodes_.clear();
  removeAllChildren(true);
}

void qvCircleScroll3DLayer::setAngle(int a) {
  angle_ = a;
  const int n = static_cast<int>(childNodes_.size());
  const int half = n / 2 + 1;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    int b = (a + i * step_) % 360;
    if (b > 180) b -= 360;
    if (b < -180) b += 360;
    const double r = (b - 90) * kPi / 180.0;
    qvCircleScroll3DLayerChildNode* node = childNodes_[static_cast<std::size_t>(i)];
    node->setPosition(static_cast<float>(400 + 340 * std::cos(r)), static_cast<float>(270 + 60 * std::sin(r)));
    node->setScale(0.25f + 0.75f * (1.0f - static_cast<float>(std::abs(b)) / 180.0f));
    for (int j = 1; j <= half; ++j) {
      if (std::abs(b) <= (180 * j) / half) {
        if (node->getParent() == this) setChildZ(node, half - j);
        break;
      }
    }
  }
}

void qvCircleScroll3DLayer::startAction(float target) {
  settleFrom_ = angle_;
  settleTo_ = static_cast<int>(target);
  settleDuration_ = kSettleSeconds;
  settleElapsed_ = 0;
}

void qvCircleScroll3DLayer::update(float dt) {
  if (settleFrom_ == settleTo_) return;
  settleElapsed_ += dt;
  if (settleElapsed_ < settleDuration_) {
    setAngle(static_cast<int>(settleFrom_ + (settleTo_ - settleFrom_) * settleElapsed_ / settleDuration_));
    return;
  }
  setAngle(settleTo_);
  settleFrom_ = settleTo_;
  actionRunOver();
}

bool qvCircleScroll3DLayer::onTouchBegan(Touch* touch) {
  if (!qvLayer::onTouchBegan(touch)) return false;
  const Vec2 p = touch->getLocation();
  if (!viewRect_.containsPoint(p)) return false;
  if (trackedTouch_) return true;
  // Before the first layout there is no step to turn by: claim and ignore.
  if (step_ == 0) return true;
  trackedTouch_ = touch;
  innerTouch_ = nullptr;
  innerClaimed_ = false;
  if (angle_ % step_ == 0) {
    for (std::size_t i = 0; i < childNodes_.size(); ++i) {
      if ((angle_ + static_cast<int>(i) * step_) % 360 == 0) {
        innerTouch_ = childNodes_[i]->getInnerTouch();
        break;
      }
    }
  }
  startAction(static_cast<float>(angle_));
  angleAtTouchStart_ = angle_;
  startPoint_ = currentPoint_ = p;
  if (innerTouch_) innerClaimed_ = innerTouch_->onTouchBegan(touch);
  return true;
}

void qvCircleScroll3DLayer::followFinger(Vec2 p) {
  currentPoint_ = p;
  if ((scrollDirection_ & 1) && viewRect_.size.width > 0)
    setAngle(static_cast<int>(angleAtTouchStart_ + (p.x - startPoint_.x) * 180 / viewRect_.size.width));
}

void qvCircleScroll3DLayer::onTouchMoved(Touch* touch) {
  if (touch != trackedTouch_.get()) return;
  followFinger(touch->getLocation());
  if (innerClaimed_ && innerTouch_) innerTouch_->onTouchMoved(touch);
}

void qvCircleScroll3DLayer::onTouchEnded(Touch* touch) {
  if (touch != trackedTouch_.get()) return;
  engine::RefPtr<qvCircleScroll3DLayer> keep(this);
  const Vec2 p = touch->getLocation();
  followFinger(p);
  if (step_ != 0 && angle_ % step_ != 0) {
    const double q = static_cast<double>(angle_) / step_;
    const double below = std::floor(q);
    const double u = q - below;
    const bool rightward = p.x - startPoint_.x >= 0;
    const bool up = rightward ? u > 0.3 : u > 0.7;
    startAction(static_cast<float>((up ? below + 1 : below) * step_));
  }
  endTrackedTouch(touch);
}

}  // namespace quvora
