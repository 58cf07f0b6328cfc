#include "framework/qvStage.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "framework/qvLayer.h"

namespace quvora {
namespace {

qvStage* g_stage = nullptr;

// A screen removed from inside one of its own callbacks stays alive until the
// frame ends, so the callback never runs on a destroyed screen.
void removeAtFrameEnd(engine::Node* root, engine::Node* screen) {
  screen->retain();
  screen->autorelease();
  root->removeChild(screen, true);
}

// Slides the incoming scene over the outgoing one, which keeps being drawn
// (still, its actions stopped) until the slide ends; then the incoming scene
// becomes the director's running scene.
class SlideInScene : public engine::Scene {
 public:
  static SlideInScene* create(engine::Scene* from, engine::Scene* to, float duration, engine::Vec2 start) {
    auto* s = engine::createWithInit(new SlideInScene());
    if (!s) return nullptr;
    s->from_ = from;
    s->to_ = to;
    s->duration_ = duration;
    s->start_ = start;
    to->setPosition(start);
    s->addChild(to);
    return s;
  }

  void onEnter() override {
    engine::Scene::onEnter();
    startFrameUpdate();
  }

  void update(float dt) override {
    if (done_) return;
    elapsed_ += dt;
    float t = duration_ > 0 ? elapsed_ / duration_ : 1;
    if (t >= 1) {
      done_ = true;
      engine::RefPtr<engine::Scene> keep(to_);
      to_->setPosition(0, 0);
      removeChild(to_, false);
      from_ = nullptr;
      engine::Director::instance().replaceScene(to_);
      return;
    }
    to_->setPosition(start_ * (1 - t));
  }

  void visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) override {
    if (from_ && !done_) from_->visit(list, parentToWorld);
    engine::Scene::visit(list, parentToWorld);
  }

 private:
  engine::RefPtr<engine::Scene> from_;
  engine::RefPtr<engine::Scene> to_;
  float duration_ = 0, elapsed_ = 0;
  engine::Vec2 start_;
  bool done_ = false;
};

}  // namespace

qvStage::qvStage() { g_stage = this; }

qvStage::~qvStage() {
  if (g_stage == this) g_stage = nullptr;
}

qvStage* qvStage::sharedInstance() { return g_stage; }

void qvStage::destroy() {
  qvStage* s = g_stage;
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
    engine::log("stage: the root scene could not be made");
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
  if (pendingRoot_) return pendingRoot_.get();
  return engine::Director::instance().runningScene();
}

void qvStage::relpaceScene(qvScene* scene, int tag, int transition) {
  if (!scene) return;
  if (transition == 1 || transition == 2) {
    engine::Director& d = engine::Director::instance();
    engine::Scene* wrapper = engine::Scene::create();
    wrapper->addChild(scene);
    const engine::Size win = d.winSize();
    engine::Scene* from = rootScene();
    engine::Vec2 start = transition == 1 ? engine::Vec2(win.width, 0) : engine::Vec2(0, -win.height);
    SlideInScene* slide = SlideInScene::create(from, wrapper, transition == 1 ? 0.8f : 0.6f, start);
    if (slide) d.replaceScene(slide);
    pendingRoot_ = wrapper;
  } else {
    engine::Scene* root = rootScene();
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
