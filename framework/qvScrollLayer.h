// The drag container: its children are the content, which follows one finger
// inside a fixed view rectangle and is drawn clipped to it. On release it
// settles in 0.5 s back inside the content's bounds, onto a page (when a page
// size is set) or after a short fling. An optional page mark is told the page
// after each settle, and one inner touch delegate (usually a menu) can get the
// tracked touch so that taps on the content still work.
#pragma once
#include "engine/base/geometry.h"
#include "engine/input/touch.h"
#include "framework/qvLayer.h"

namespace quvora {

class qvScrollLayerPageMark : public qvLayer {
 public:
  ~qvScrollLayerPageMark() override = default;
  virtual void setPageIndex(int pageCount, int pageIndex) = 0;
};

class qvScrollLayer : public qvLayer {
 public:
  // Tags of the settle moves (x, then y).
  static constexpr int kSettleActionTag = 0x5c5e;
  static constexpr float kSettleDuration = 0.5f;
  // An inner delegate gets touch-ended only below this many points of drag.
  static constexpr float kInnerTapLimit = 20;

  static qvScrollLayer* create();
  ~qvScrollLayer() override = default;
  bool init() override;

  virtual engine::Rect getViewRect() const { return viewRect_; }
  virtual void setViewRect(engine::Rect r) { viewRect_ = r; }
  virtual engine::Rect getFullRect() const { return fullRect_; }
  virtual void setFullRect(engine::Rect r) { fullRect_ = r; }
  virtual float getStayRadixX() const { return stayRadixX_; }
  virtual void setStayRadixX(float v) { stayRadixX_ = v; }
  virtual float getStayRadixY() const { return stayRadixY_; }
  virtual void setStayRadixY(float v) { stayRadixY_ = v; }
  virtual int getScrollDirection() const { return scrollDirection_; }
  virtual void setScrollDirection(int d) { scrollDirection_ = d; }
  virtual qvScrollLayerPageMark* getPageMark() const { return pageMark_; }
  virtual void setPageMark(qvScrollLayerPageMark* m) { pageMark_ = m; }
  // End of a settle move.
  virtual void actionRunOver();
  virtual void updatePageMark();

  // The delegate gets touches only through this layer: a layer's own touch is
  // switched off. Null clears it.
  void addInnerTouch(engine::TouchDelegate* delegate);
  engine::TouchDelegate* getInnerTouch() const { return innerTouch_; }
  bool isTracking() const { return trackedTouch_ != nullptr; }

  void update(float dt) override;
  void registerWithTouchDispatcher() override;
  // Leaving the stage mid-drag ends the drag as a cancel.
  void onExit() override;
  void visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

 protected:
  // The layer's set-up, with its touch claimed at `priority`.
  bool initWithTouchPriority(int priority);
  // The tracked touch ends: the inner delegate gets it as a tap when the
  // finger moved less than kInnerTapLimit on both axes, otherwise a cancel.
  void endTrackedTouch(engine::Touch* touch);
  // Forgets the tracked touch without a settle; an inner delegate that
  // claimed it gets a cancel. Also used when the touch is switched off or the
  // layer leaves the stage, since the rest of that touch never arrives.
  void dropTrackedTouch();
  // The settle target along one axis (x: axis 0, y: axis 1).
  float settleTarget(int axis, float pos) const;

  engine::Rect viewRect_;
  engine::Rect fullRect_;
  float stayRadixX_ = 0;
  float stayRadixY_ = 0;
  int scrollDirection_ = 1;
  qvScrollLayerPageMark* pageMark_ = nullptr;
  engine::Vec2 startPosition_;
  engine::Vec2 startPoint_;
  engine::Vec2 currentPoint_;
  engine::Vec2 strokeStart_;
  engine::Vec2 previousPoint_;
  engine::Vec2 lastPoint_;
  float strokeTime_ = 0;
  engine::RefPtr<engine::Touch> trackedTouch_;
  engine::TouchDelegate* innerTouch_ = nullptr;
  bool innerClaimed_ = false;
};

}  // namespace quvora
