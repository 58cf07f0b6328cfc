// The wrap-around carousel: a ring of elements one pitch apart along one
// axis. The player drags the ring; a touch that hardly moves is a tap on an
// element; after a drag the ring glides to the nearest element at 15 points
// per frame. Drawing is clipped to the view rectangle and touches are taken
// only inside it. All places are world points: the owner adds the carousel at
// the origin.
#pragma once
#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "framework/qvClipLayer.h"

namespace quvora {

enum ScrollDirection { ScrollHorizontal = 0, ScrollVertical = 1 };

// Base of the carousel's elements; its tag is its index in the ring. The
// callbacks do nothing here.
class ScrollViewElement : public engine::Node {
 public:
  static ScrollViewElement* create();
  virtual void clickBtn(int index, float value) {}
  virtual void notifyPosition(float distance, int midIndex) {}
  virtual void moveCallback(int index, float value) {}
  virtual void playerEffect() {}
};

class ScrollView : public quvora::qvClipLayer {
 public:
  static constexpr float kGlideStep = 15;  // points per frame
  static constexpr float kTapLimit = 5;    // points along the axis
  static constexpr int kTouchPriority = 1;

  static ScrollView* create();
  bool init() override;

  void setViewRect(engine::Rect r) { setClipRect(r); }
  void setScrollDirection(ScrollDirection d) { scrollDirection_ = d; }
  void setMidIndex(int i) { midIndex_ = i; }
  void setAttribute(float elementWidth, float elementHeight, float gap, int totalCount, int visibleCount);
  // In index order; the element numbered visibleCount / 2 becomes the middle.
  void addElement(ScrollViewElement* e, int z);
  // With an explicit index; the element at midIndex sets the rest position.
  void addElement(ScrollViewElement* e, int z, int index);

  int getMidIndex() const { return midIndex_; }
  engine::Vec2 getRestPosition() const { return restPosition_; }
  float getPitch() const { return elementWidth_ + gap_; }
  bool isTouching() const { return touching_; }
  // After a drag, until the ring rests on an element. The carousel is out of
  // the touch dispatcher meanwhile; its touch switch stays the owner's.
  bool isGliding() const { return gliding_; }

  // Index helpers; n = -1 gives mid itself, results wrap into 0..total-1.
  int getIndexSinaMidIndex(float sense, int mid, int n) const;
  int getIndexAgoMidIndex(float sense, int mid, int n) const;
  bool isInVisibleScope(float x, float y) const;
  void setElementInfo(ScrollViewElement* e, float x, float y);
  void computeMiddleOffset(ScrollViewElement* e);
  // The layout pass for a drag offset along the axis.
  void goToElement(float offset);
  // One frame of the glide.
  void updateCheck();

  void update(float dt) override;
  // Priority 1, swallowing. A fresh registration holds no touch, so a drag
  // whose touch was switched off under the finger is dropped here.
  void registerWithTouchDispatcher() override;
  // Leaving the stage mid-drag drops the drag.
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

 private:
  int wrap(long i) const;
  float along(engine::Vec2 p) const { return scrollDirection_ == ScrollHorizontal ? p.x : p.y; }
  ScrollViewElement* elementAt(int index);
  void placeAlong(int index, float a);
  // Places the runs at `offset`; sense and indices follow `senseOffset`, the
  // trailing count follows `countOffset`.
  void layoutPass(float offset, float senseOffset, float countOffset, bool allowEffect);
  // Forgets a tracked touch whose remaining events can no longer arrive.
  void dropDrag();

  int scrollDirection_ = ScrollHorizontal;
  engine::Vec2 touchStart_;
  engine::Vec2 restPosition_;
  float snapDistance_ = 0;
  float dragOffset_ = 0;
  float snapRemaining_ = 0;
  float snapSpeed_ = 0;
  float elementWidth_ = 0;
  float elementHeight_ = 0;
  float gap_ = 0;
  int visibleCount_ = 1;
  int totalCount_ = 1;
  int addedCount_ = 0;
  int midIndex_ = 0;
  int snapFrame_ = 1;
  bool touching_ = false;
  bool effectPending_ = false;
  bool gliding_ = false;
  bool missingLogged_ = false;
};

}  // namespace quvora
