#include "framework/qvStage.h"

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/effects/transition.h"
#include "framework/qvLayer.h"

namespace quvora {
namespace {

// Set by the constructor and not created on demand, so sharedInstance gives null before a stage
// exists.
qvStage* g_stage = nullptr;

// A screen removed from inside one of its own callbacks stays alive until the
// frame ends, so the callback never runs on a destroyed screen.
void removeAtFrameEnd(engine::Node* root, engine::Node* screen) {
  screen->retain();
  screen->autorelease();
  root->removeChild(screen, true);
}

}  // namespace

qvStage::qvStage() { g_stage = this; }

qvStage::~qvStage() {
  // A newer stage may have taken the slot; destroying an older one must not clear it.
  if (g_stage == this) g_stage = nullptr;
}

qvStage* qvStage::sharedInstance() { return g_stage; }

void qvStage::destroy() {
  qvStage* s = g_stage;
  // Cleared before the delete, so code that runs during destruction gets null instead of a
  // half-destroyed stage.
  g_stage = nullptr;
  delete s;
}

engine::Scene* qvStage::initScene() { return engine::Scene::create(); }

bool qvStage::open() {
  engine::Director& d = engine::Director::instance();
  // The view was handed to the director by qvDevice::applyToView.
  d.setDisplayStats(false);
  d.setAnimationInterval(1.0 / 60.0);
  engine::Scene* root = initScene();
  if (!root) {
    engine::log(engine::LogLevel::kError, "stage: the root scene could not be made");
    return false;
  }
  pendingRoot_ = root;
  if (d.runningScene())
    d.replaceScene(root);
  else
    d.runWithScene(root);
  return true;
}

engine::Scene* qvStage::rootScene() const {
  // The held root comes first because the director's running scene may be the transition and not
  // the scene that screens belong in.
  if (pendingRoot_) return pendingRoot_.get();
  return engine::Director::instance().runningScene();
}

void qvStage::relpaceScene(qvScene* scene, int tag, int transition) {
  if (!scene) return;
  if (transition == 1 || transition == 2) {
    engine::Director& d = engine::Director::instance();
    engine::Scene* wrapper = engine::Scene::create();
    wrapper->addChild(scene);
    engine::Scene* slide = transition == 1 ? engine::TransitionSlideInRight::create(0.8f, wrapper)
                                           : engine::TransitionSlideInBottom::create(0.6f, wrapper);
    if (slide) d.replaceScene(slide);
    // A swap made during the slide must go into the wrapper, where the new screen lives.
    pendingRoot_ = wrapper;
  } else {
    engine::Scene* root = rootScene();
    // A current screen whose parent is not this root is left alone.
    if (currentScene && root && currentScene->getParent() == root) removeAtFrameEnd(root, currentScene);
    if (root) root->addChild(scene);
  }
  if (tag != 0) scene->setTag(tag);
  currentScene = scene;
}

void qvStage::relpaceScene(qvScene* oldScene, qvScene* newScene) {
  if (!newScene) return;
  engine::Scene* root = rootScene();
  if (!root) return;
  if (oldScene && oldScene->getParent() == root) removeAtFrameEnd(root, oldScene);
  root->addChild(newScene);
  currentScene = newScene;
}

void qvStage::removeNode(engine::Node* node) {
  if (node) node->removeFromParent(true);
}

}  // namespace quvora
