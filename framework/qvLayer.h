// Screen bases: every panel derives from qvLayer, every whole screen from
// qvScene. A qvLayer with touch on claims every touch that reaches it while it
// and all its ancestors are visible, whatever the position: panels with a low
// priority value are modal this way.
#pragma once

#include "engine/scene/layer.h"

namespace quvora {

class qvLayer : public engine::Layer {
 public:
  qvLayer() = default;
  ~qvLayer() override = default;
  static qvLayer* create();

  bool init() override;
  void enableTargetedTouch(int priority, bool swallows);
  void registerWithTouchDispatcher() override;
  bool onTouchBegan(engine::Touch* touch) override;

  virtual void showInCurrScene(int z);
  virtual void showInCurrScene(int z, int tag);
  virtual void showInNewScene(int tag, int transition);

  virtual int getTouchPriority() const { return touchPriority_; }
  virtual void setTouchPriority(int p) { touchPriority_ = p; }
  virtual bool getIsTouchSwallows() const { return isTouchSwallows_; }
  virtual void setIsTouchSwallows(bool s) { isTouchSwallows_ = s; }

 protected:
  int touchPriority_ = 0;
  bool isTouchSwallows_ = true;
};

class qvScene : public qvLayer {
 public:
  qvScene();
  ~qvScene() override = default;
  static qvScene* create();
  static qvScene* createWithLayer(qvLayer* layer);

  bool init() override;
  void showInCurrScene(int z) override {}
  void showInCurrScene(int z, int tag) override {}
  void showInNewScene(int tag, int transition) override;

  bool onBackKey() override;
  // Ends the application through the host activity.
  virtual void keyBackClicked();
};

}  // namespace quvora
