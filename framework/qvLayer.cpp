#include "framework/qvLayer.h"

#include "engine/director/director.h"
#include "framework/qvDevice.h"
#include "framework/qvStage.h"

namespace quvora {

qvLayer* qvLayer::create() { return engine::createWithInit(new qvLayer()); }

bool qvLayer::init() {
  if (!engine::Layer::init()) return false;
  setKeysEnabled(false);
  return true;
}

void qvLayer::enableTargetedTouch(int priority, bool swallows) {
  touchPriority_ = priority;
  isTouchSwallows_ = swallows;
  setTouchEnabled(true);
}

void qvLayer::registerWithTouchDispatcher() {
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, touchPriority_, isTouchSwallows_);
}

bool qvLayer::onTouchBegan(engine::Touch*) {
  // The whole parent chain is checked, since a panel can be visible itself while an ancestor hides
  // it.
  for (const engine::Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void qvLayer::showInCurrScene(int z) {
  qvStage* stage = qvStage::sharedInstance();
  if (stage && stage->currentScene) stage->currentScene->addChild(this, z);
}

void qvLayer::showInCurrScene(int z, int tag) {
  qvStage* stage = qvStage::sharedInstance();
  if (stage && stage->currentScene) stage->currentScene->addChild(this, z, tag);
}

void qvLayer::showInNewScene(int tag, int transition) {
  qvScene* screen = qvScene::createWithLayer(this);
  if (screen && qvStage::sharedInstance()) qvStage::sharedInstance()->relpaceScene(screen, tag, transition);
}

qvScene::qvScene() {
  // Like an engine scene.
  setIgnoreAnchorForPosition(true);
  setAnchorPoint(engine::Vec2(0.5f, 0.5f));
}

qvScene* qvScene::create() { return engine::createWithInit(new qvScene()); }

// A null layer gives an empty screen.
qvScene* qvScene::createWithLayer(qvLayer* layer) {
  qvScene* s = create();
  if (s && layer) s->addChild(layer);
  return s;
}

bool qvScene::init() {
  if (!qvLayer::init()) return false;
  // Has to follow qvLayer::init, which switches the keys off.
  setKeysEnabled(true);
  return true;
}

void qvScene::showInNewScene(int tag, int transition) {
  if (qvStage* stage = qvStage::sharedInstance()) stage->relpaceScene(this, tag, transition);
}

// Reports the key as handled whatever an override of keyBackClicked does.
bool qvScene::onBackKey() {
  keyBackClicked();
  return true;
}

void qvScene::keyBackClicked() { exitNow(true); }

}  // namespace quvora
