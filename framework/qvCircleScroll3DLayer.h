// A ring of nodes on a flat ellipse, seen from the front: horizontal drags
// turn it (a drag across the whole view turns it by 180 degrees) and on
// release it settles in 0.4 s with a node at the front. Taps on the settled
// front node reach that node's menu.
#pragma once
#include <vector>

#include "framework/qvMenu.h"
#include "framework/qvScrollLayer.h"

namespace quvora {

class qvCircleScroll3DLayerChildNode : public engine::Node {
 public:
  static qvCircleScroll3DLayerChildNode* create(engine::Size size);
  // Made on first use: a -128 menu with its own touch off, at z 1.
  virtual qvMenu* getMenu();
  virtual engine::TouchDelegate* getInnerTouch();

 private:
  qvMenu* menu_ = nullptr;
};

class qvCircleScroll3DLayer : public qvScrollLayer {
 public:
  static constexpr float kSettleSeconds = 0.4f;
  static constexpr int kTouchPriority = -127;

  static qvCircleScroll3DLayer* create();
  bool init() override;

  void addChildNode(qvCircleScroll3DLayerChildNode* node);
  // step = 360 / number of nodes, then the ring is set to startAngle.
  void doLayout(int startAngle);
  void clear();
  void setAngle(int a);
  int getAngle() const { return angle_; }
  int getStep() const { return step_; }
  bool isSettling() const { return settleFrom_ != settleTo_; }
  void startAction(float targetAngle);
  const std::vector<qvCircleScroll3DLayerChildNode*>& getChildNodes() const { return childNodes_; }

  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;

 private:
  void followFinger(engine::Vec2 p);

  int angle_ = 0;
  int step_ = 0;
  int angleAtTouchStart_ = 0;
  int settleFrom_ = 0, settleTo_ = 0;
  float settleDuration_ = kSettleSeconds;
  float settleElapsed_ = 0;
  std::vector<qvCircleScroll3DLayerChildNode*> childNodes_;
};

}  // namespace quvora
