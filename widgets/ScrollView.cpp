#include "widgets/ScrollView.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/input/touch.h"

namespace quvora {

using engine::Rect;
using engine::Touch;
using engine::Vec2;

ScrollViewElement* ScrollViewElement::create() { return engine::createWithInit(new ScrollViewElement()); }

ScrollView* ScrollView::create() { return engine::createWithInit(new ScrollView()); }

bool ScrollView::init() {
  if (!qvClipLayer::init()) return false;
  addedCount_ = 0;
  touching_ = false;
  enableTargetedTouch(kTouchPriority, true);
  return true;
}

void ScrollView::setAttribute(float w, float h, float g, int total, int visible) {
  elementWidth_ = w;
  elementHeight_ = h;
  gap_ = g;
  totalCount_ = total;
  visibleCount_ = visible;
}

void ScrollView::addElement(ScrollViewElement* e, int z) {
  if (!e) return;
  if (addedCount_ == visibleCount_ / 2) {
    midIndex_ = addedCount_;
    restPosition_ = e->getPosition();
  }
  addChild(e, z, addedCount_);
  e->setVisible(addedCount_ < visibleCount_);
  ++addedCount_;
}

void ScrollView::addElement(ScrollViewElement* e, int z, int index) {
  if (!e) return;
  if (index == midIndex_) restPosition_ = e->getPosition();
  addChild(e, z, index);
  e->setVisible(true);
}

int ScrollView::wrap(long i) const {
  if (totalCount_ <= 0) return 0;
  long m = i % totalCount_;
  if (m < 0) m += totalCount_;
  return static_cast<int>(m);
}

// Steps n + 1 places from mid towards the side of sense, higher indices lying on the positive
// side. In a ring of 5, mid 4 with n = 0 and a positive sense gives 0. getIndexAgoMidIndex() steps
// the other way.
int ScrollView::getIndexSinaMidIndex(float sense, int mid, int n) const {
  const int k = wrap(static_cast<long>(n) + 1);
  return sense >= 0 ? wrap(static_cast<long>(mid) + k) : wrap(static_cast<long>(mid) - k);
}

int ScrollView::getIndexAgoMidIndex(float sense, int mid, int n) const {
  const int k = wrap(static_cast<long>(n) + 1);
  return sense >= 0 ? wrap(static_cast<long>(mid) - k) : wrap(static_cast<long>(mid) + k);
}

bool ScrollView::isInVisibleScope(float x, float y) const {
  // Half a pitch of margin keeps an element shown while its centre is just outside the view but
  // part of it may still reach in.
  const float half = getPitch() / 2;
  const Rect viewRect = getClipRect();
  return x >= viewRect.minX() - half && x <= viewRect.maxX() + half && y >= viewRect.minY() - half &&
         y <= viewRect.maxY() + half;
}

void ScrollView::setElementInfo(ScrollViewElement* e, float x, float y) {
  if (!isInVisibleScope(x, y)) {
    e->setVisible(false);
    return;
  }
  e->setVisible(true);
  e->setPosition(x, y);
  computeMiddleOffset(e);
}

void ScrollView::computeMiddleOffset(ScrollViewElement* e) {
  const float x = e->getPositionX();
  if (std::fabs(x - restPosition_.x) <= getPitch()) {
    e->notifyPosition(std::fabs(std::trunc(restPosition_.x - x)), midIndex_);
  } else {
    e->notifyPosition(-1.0f, midIndex_);
  }
}

ScrollViewElement* ScrollView::elementAt(int index) {
  auto* e = dynamic_cast<ScrollViewElement*>(childWithTag(index));
  if (!e && !missingLogged_) {
    missingLogged_ = true;
    engine::log("ScrollView: no element for index %d of %d, skipped", index, totalCount_);
  }
  return e;
}

void ScrollView::placeAlong(int index, float a) {
  ScrollViewElement* e = elementAt(index);
  if (!e) return;
  if (scrollDirection_ == ScrollHorizontal) {
    setElementInfo(e, a, restPosition_.y);
  } else {
    setElementInfo(e, restPosition_.x, a);
  }
}

void ScrollView::layoutPass(float offset, float senseOffset, float countOffset, bool allowEffect) {
  const float pitch = getPitch();
  if (pitch <= 0) return;
  const float rest = along(restPosition_);
  const float c = rest + offset;
  const float s = senseOffset >= 0 ? 1.0f : -1.0f;
  const Rect viewRect = getClipRect();
  const float low = scrollDirection_ == ScrollHorizontal ? viewRect.minX() : viewRect.minY();
  const float high = scrollDirection_ == ScrollHorizontal ? viewRect.maxX() : viewRect.maxY();
  const float edge = s > 0 ? low - pitch / 2 : high + pitch / 2;
  if (visibleCount_ > 1) {
    for (int i = 0; i < visibleCount_ / 2; ++i)
      placeAlong(getIndexSinaMidIndex(senseOffset, midIndex_, i), c + s * static_cast<float>(i + 1) * pitch);
  }
  const int n = std::abs(static_cast<int>(std::trunc((rest + countOffset - edge) / pitch)));
  for (int j = 0; j <= n; ++j) {
    const int index = getIndexAgoMidIndex(senseOffset, midIndex_, j - 1);
    placeAlong(index, c - s * static_cast<float>(j) * pitch);
    if (j == 0 && allowEffect && effectPending_) {
      effectPending_ = false;
      if (ScrollViewElement* e = elementAt(index)) e->playerEffect();
    }
  }
}

void ScrollView::goToElement(float offset) { layoutPass(offset, offset, offset, true); }

void ScrollView::updateCheck() {
  const float t = static_cast<float>(snapFrame_) * snapSpeed_;
  ++snapFrame_;
  const float s = dragOffset_ >= 0 ? 1.0f : -1.0f;
  const float travelled = std::fabs(t) > std::fabs(snapDistance_) ? snapDistance_ : t;
  layoutPass(dragOffset_ + s * travelled, dragOffset_, dragOffset_ + s * t, false);
  if (snapRemaining_ > 0) {
    snapRemaining_ -= kGlideStep;
    return;
  }
  // Back into the dispatcher, unless the owner switched the touch off during
  // the glide (a box opened over the carousel).
  gliding_ = false;
  engine::TouchDispatcher& touches = engine::Director::instance().touchDispatcher();
  if (isTouchEnabled() && isRunning() && !touches.hasHandler(this)) registerWithTouchDispatcher();
  removeAllTimers();
  const float pitch = getPitch();
  const float target = dragOffset_ + s * snapDistance_;
  const int q = pitch > 0 ? static_cast<int>(std::lround(std::fabs(target) / pitch)) : 0;
  midIndex_ = getIndexAgoMidIndex(dragOffset_, midIndex_, q - 1);
  if (ScrollViewElement* e = elementAt(midIndex_)) {
    if (scrollDirection_ == ScrollHorizontal) {
      e->clickBtn(midIndex_, 0.0f);
    } else {
      e->moveCallback(midIndex_, t);
    }
  }
}

void ScrollView::update(float) { updateCheck(); }

void ScrollView::registerWithTouchDispatcher() {
  dropDrag();
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, kTouchPriority, true);
}

void ScrollView::onExit() {
  dropDrag();
  qvClipLayer::onExit();
}

void ScrollView::dropDrag() { touching_ = false; }

bool ScrollView::onTouchBegan(Touch* touch) {
  const Vec2 p = touch->getLocation();
  effectPending_ = true;
  // The owner may switch the touch on again during a glide; the glide still
  // takes no touch.
  if (touching_ || gliding_ || !getClipRect().containsPoint(p)) return false;
  touching_ = true;
  touchStart_ = p;
  return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
  const Vec2 p = touch->getLocation();
  if (getClipRect().containsPoint(p)) goToElement(along(p) - along(touchStart_));
}

void ScrollView::onTouchEnded(Touch* touch) {
  const Vec2 p = touch->getLocation();
  effectPending_ = false;
  const float d = along(p) - along(touchStart_);
  const float pitch = getPitch();
  if (std::fabs(d) <= kTapLimit) {
    int index = midIndex_;
    float value = 1.0f;
    if (scrollDirection_ == ScrollHorizontal) {
      const float r = p.x - restPosition_.x;
      if (std::fabs(r) > pitch / 2) index = getIndexSinaMidIndex(r, midIndex_, 0);
    } else {
      const float r = p.y - restPosition_.y;
      value = r;
      const int h = pitch > 0 ? std::abs(static_cast<int>(std::trunc(r / (pitch / 2)))) : 0;
      if (h == 1 || h == 2) {
        index = getIndexSinaMidIndex(r, midIndex_, 0);
      } else if (h > 2) {
        // The element whose slot holds the tap.
        const long slots = std::lround(std::fabs(r) / pitch);
        index = wrap(midIndex_ + (r >= 0 ? slots : -slots));
      }
    }
    touching_ = false;
    if (ScrollViewElement* e = elementAt(index)) e->clickBtn(index, value);
    return;
  }
  touching_ = false;
  dragOffset_ = d;
  snapFrame_ = 1;
  const float k = pitch > 0 ? std::trunc(std::fabs(d) / pitch) : 0;
  const float back = std::fabs(d) - k * pitch;
  const float onward = (k + 1) * pitch - std::fabs(d);
  if (onward > back) {
    snapSpeed_ = -kGlideStep;
    snapRemaining_ = back;
    snapDistance_ = -back;
  } else {
    snapSpeed_ = kGlideStep;
    snapRemaining_ = onward;
    snapDistance_ = onward;
  }
  // No touch while it glides. The touch switch is left alone, so the glide's
  // end can tell whether the owner switched it off meanwhile.
  gliding_ = true;
  engine::Director::instance().touchDispatcher().removeHandler(this);
  startFrameUpdate();
}

void ScrollView::onTouchCancelled(Touch*) { touching_ = false; }

}  // namespace quvora
