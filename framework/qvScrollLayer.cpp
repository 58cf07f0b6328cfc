/*
 * Moves its own position with one tracked finger and, on release, runs a timed move to a resting
 * place. A touch passes through began, moved and then ended or cancelled, and the points recorded
 * on the way give settleTarget the drag direction and the speed. The update tick supplies the time
 * for that speed and also ends a touch whose layer was switched off. An inner delegate sees the
 * same touch, but its ending depends on how far the finger got.
 */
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
  viewRect = Rect(0, 0, win.width, win.height);
  // With equal rectangles both bounds are 0, so until the owner sets a larger full rectangle a
  // drag springs back to 0.
  fullRect = viewRect;
  scrollDirection = 1;
  stayRadixX = stayRadixY = 0;
  trackedTouch = nullptr;
  innerTouch = nullptr;
  innerClaimed = false;
  pageMark = nullptr;
  setKeysEnabled(false);
  startFrameUpdate();
  enableTargetedTouch(priority, true);
  return true;
}

// Runs as the second step of the settle sequence, so the mark reads the resting position and not
// one in mid-move.
void qvScrollLayer::actionRunOver() { updatePageMark(); }

// The position goes negative as the content scrolls on, hence the minus sign. With a full width of
// 1440, a page size of 480 and x at -480, the mark gets 3 pages and index 1. When both directions
// are paged it gets two calls, the vertical one last.
void qvScrollLayer::updatePageMark() {
  if (!pageMark) return;
  if ((scrollDirection & 1) && stayRadixX > 0) {
    pageMark->setPageIndex(static_cast<int>(fullRect.size.width / stayRadixX),
                           static_cast<int>(-getPositionX() / stayRadixX));
  }
  if ((scrollDirection & 2) && stayRadixY > 0) {
    pageMark->setPageIndex(static_cast<int>(fullRect.size.height / stayRadixY),
                           static_cast<int>(-getPositionY() / stayRadixY));
  }
}

void qvScrollLayer::addInnerTouch(engine::TouchDelegate* delegate) {
  if (auto* layer = dynamic_cast<engine::Layer*>(delegate)) layer->setTouchEnabled(false);
  innerTouch = delegate;
}

void qvScrollLayer::update(float dt) {
  strokeTime += dt;
  // The owner switched the touch off under the finger: the rest of that
  // touch never arrives.
  if (trackedTouch && !isTouchEnabled()) dropTrackedTouch();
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
  if (!trackedTouch) return;
  // The member is emptied before the delegate is called, so a call back into this layer finds no
  // tracked touch and cannot cancel twice.
  engine::RefPtr<Touch> touch = std::move(trackedTouch);
  const bool forward = innerClaimed && innerTouch;
  innerClaimed = false;
  if (forward) innerTouch->onTouchCancelled(touch.get());
}

void qvScrollLayer::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  // The view rectangle is taken in the parent's space, without this layer's own position, so the
  // clip window stays put while the content slides under it.
  const Vec2 o = parentToWorld.apply(viewRect.origin);
  const float sx = getScaleX(), sy = getScaleY();
  list.pushClip(Rect(o.x * sx, o.y * sy, viewRect.size.width * sx, viewRect.size.height * sy));
  qvLayer::visit(list, parentToWorld);
  list.popClip();
}

bool qvScrollLayer::onTouchBegan(Touch* touch) {
  if (!qvLayer::onTouchBegan(touch)) return false;
  const Vec2 p = touch->getLocation();
  if (!viewRect.containsPoint(p)) return false;
  // The later events of that finger fail the comparison with trackedTouch and are ignored.
  if (trackedTouch) return true;  // a second finger: claimed, and nothing more
  // A settle still running goes on: a drag begun within its 0.5 s competes
  // with it, and a tap lets it reach its page.
  trackedTouch = touch;
  startPosition = getPosition();
  startPoint = currentPoint = strokeStart = previousPoint = lastPoint = p;
  strokeTime = kFreshStroke;
  if (innerTouch) innerClaimed = innerTouch->onTouchBegan(touch);
  return true;
}

void qvScrollLayer::onTouchMoved(Touch* touch) {
  if (touch != trackedTouch.get()) return;
  const Vec2 p = touch->getLocation();
  currentPoint = p;
  previousPoint = lastPoint;
  lastPoint = p;
  if (scrollDirection & 1) {
    // Computed from the position at touch-down, not step by step, so rounding does not build up
    // over a long drag.
    setPositionX(startPosition.x + (currentPoint.x - startPoint.x));
    // A negative product means the finger turned back. With the stroke begun at 100 and the finger
    // going from 160 to 150, 60 * -10 is below zero, so a new stroke starts at 160. The release
    // speed thus covers just the last run in one direction.
    if ((previousPoint.x - strokeStart.x) * (lastPoint.x - previousPoint.x) < 0) {
      strokeStart.x = previousPoint.x;
      strokeTime = kFreshStroke;
    }
  }
  if (scrollDirection & 2) {
    setPositionY(startPosition.y + (currentPoint.y - startPoint.y));
    if ((previousPoint.y - strokeStart.y) * (lastPoint.y - previousPoint.y) < 0) {
      strokeStart.y = previousPoint.y;
      strokeTime = kFreshStroke;
    }
  }
  if (innerClaimed && innerTouch) innerTouch->onTouchMoved(touch);
}

// The upper bound puts the content's low edge on the view's low edge, the lower bound does the
// same for the high edges. A view of 0 to 480 over content of 0 to 1440 gives 0 and -960. A
// position at or past a bound returns that bound, ahead of paging and fling.
float qvScrollLayer::settleTarget(int axis, float pos) const {
  const bool x = axis == 0;
  const float viewMin = x ? viewRect.origin.x : viewRect.origin.y;
  const float viewMax = x ? viewRect.maxX() : viewRect.maxY();
  const float fullMin = x ? fullRect.origin.x : fullRect.origin.y;
  const float fullMax = x ? fullRect.maxX() : fullRect.maxY();
  const float viewLen = x ? viewRect.size.width : viewRect.size.height;
  const float radix = x ? stayRadixX : stayRadixY;
  const float drag = x ? currentPoint.x - startPoint.x : currentPoint.y - startPoint.y;
  const float upper = std::trunc(viewMin - fullMin);
  const float lower = std::trunc(viewMax - fullMax);
  // Content shorter than the view rests at the lower bound along y.
  if (!x && lower > upper) return lower;
  if (pos >= upper) return upper;
  if (pos <= lower) return lower;
  if (radix > 0) {
    const double f = (static_cast<double>(pos) - lower) / radix;
    double k = std::trunc(f);
    // About a fifth of a page is enough to turn it, either way. With pages of 480 and a lower
    // bound of -960, dragging from -480 to -600 gives f = 0.75; that is not above 0.8, so k stays
    // 0 and the target is -960. Dragging from -960 to -600 gives the same f, but 0.75 exceeds 0.2
    // and the target is -480.
    const double threshold = drag < 0 ? 0.8 : 0.2;
    if (f - k > threshold) k += 1;
    // Pages are counted from the lower bound, so the last step can overshoot the upper one when
    // the range is not a whole number of pages.
    const double t = std::min(static_cast<double>(lower) + radix * k, static_cast<double>(upper));
    return static_cast<float>(std::trunc(t));
  }
  // Average speed of the last stroke in points per second. Below half a view length per second the
  // content stays where it is; above that it travels half a second's worth. For a view of 480,
  // -600 passes the limit of -240 and moves the target by -300, at most to the lower bound.
  const double v = x ? (static_cast<double>(lastPoint.x) - strokeStart.x) / strokeTime
                     : (static_cast<double>(lastPoint.y) - strokeStart.y) / strokeTime;
  double target = pos;
  if (v < -(viewLen * 0.5)) {
    target = std::max(static_cast<double>(lower), pos + 0.5 * v);
  } else if (v > viewLen * 0.5) {
    target = std::min(static_cast<double>(upper), pos + 0.5 * v);
  }
  return static_cast<float>(std::trunc(target));
}

void qvScrollLayer::onTouchEnded(Touch* touch) {
  if (touch != trackedTouch.get()) return;
  // Keeps the layer alive through the settle set-up and the forwarding.
  engine::RefPtr<qvScrollLayer> keep(this);
  // An axis that ends where it began gets no settle move, so a plain tap does not start one.
  if ((scrollDirection & 1) && currentPoint.x != startPoint.x) {
    const float target = settleTarget(0, getPositionX());
    auto* seq = engine::Sequence::create({engine::MoveTo::create(kSettleDuration, Vec2(target, getPositionY())),
                                          engine::CallFunc::create(this, &qvScrollLayer::actionRunOver)});
    seq->setTag(kSettleActionTag);
    runAction(seq);
  }
  if ((scrollDirection & 2) && currentPoint.y != startPoint.y) {
    const float target = settleTarget(1, getPositionY());
    auto* seq = engine::Sequence::create({engine::MoveTo::create(kSettleDuration, Vec2(getPositionX(), target)),
                                          engine::CallFunc::create(this, &qvScrollLayer::actionRunOver)});
    seq->setTag(kSettleActionTag + 1);
    runAction(seq);
  }
  endTrackedTouch(touch);
}

void qvScrollLayer::endTrackedTouch(Touch* touch) {
  if (innerClaimed && innerTouch) {
    // This is the net distance from touch-down to the last point, so a finger that wandered off
    // and came back still counts as a tap.
    if (std::fabs(currentPoint.x - startPoint.x) < kInnerTapLimit &&
        std::fabs(currentPoint.y - startPoint.y) < kInnerTapLimit) {
      innerTouch->onTouchEnded(touch);
    } else {
      innerTouch->onTouchCancelled(touch);
    }
  }
  innerClaimed = false;
  trackedTouch = nullptr;
}

void qvScrollLayer::onTouchCancelled(Touch* touch) {
  if (touch != trackedTouch.get()) return;
  dropTrackedTouch();
}

}  // namespace quvora
