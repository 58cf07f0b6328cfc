#include "framework/qvComebackScene.h"

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/message_box.h"

namespace quvora {

namespace {

class CacheReloadSource : public ComebackReloadSource {
 public:
  bool start() override {
    auto& cache = engine::TextureCache::instance();
    cache.startIncrementalReload();
    // A start that leaves nothing reloading counts as not started, and active() then shows no
    // overlay.
    return cache.isReloading();
  }
  float progress() override { return engine::TextureCache::instance().reloadProgress(); }
  void removeTexture(const std::string& file) override { engine::TextureCache::instance().remove(file); }
};

CacheReloadSource cacheSource;
ComebackReloadSource* source = &cacheSource;

}  // namespace

void qvComebackScene::setReloadSource(ComebackReloadSource* s) { source = s ? s : &cacheSource; }

void qvComebackScene::active() {
  engine::Scene* scene = engine::Director::instance().runningScene();
  if (!scene) {
    engine::log(engine::LogLevel::kError, "qvComebackScene: no running scene");
    return;
  }
  bool tagTaken = false;
  if (engine::Node* old = scene->childWithTag(kTag)) {
    if (auto* overlay = dynamic_cast<qvComebackScene*>(old)) {
      overlay->removeFromParent(true);
      source->removeTexture(kBarImage);
    } else {
      engine::messageBox("Layer tag 100000 must not be used in app!", "Error: qvComebackScene");
      tagTaken = true;
    }
  }
  if (!source->start()) return;
  // The tag belongs to someone else: reload without an overlay.
  if (tagTaken) return;
  qvComebackScene* overlay = node();
  if (!overlay) return;
  scene->pauseTree();
  scene->addChild(overlay, kZOrder, kTag);
  overlay->resumeTree();
  // The running scene is pushed onto itself: it stays on stage and takes one
  // more place on the director's scene stack. A screen change already asked
  // for this frame is not overridden by it.
  engine::Director& director = engine::Director::instance();
  if (!director.pendingScene()) director.pushScene(scene);
}

qvComebackScene* qvComebackScene::node() { return engine::createWithInit(new qvComebackScene()); }

bool qvComebackScene::init() {
  if (!engine::Layer::init()) return false;
  const engine::Size win = engine::Director::instance().winSize();
  addChild(engine::ColorLayer::create(engine::Rgba(0, 0, 0, 255), win.width, win.height));
  engine::Texture* texture = engine::TextureCache::instance().load(kBarImage);
  bar_ = engine::Sprite::createWithTexture(texture);
  imageWidth_ = static_cast<float>(texture->pixelsWide());
  imageHeight_ = static_cast<float>(texture->pixelsHigh());
  if (imageWidth_ > 0) bar_->setScale(win.width * 2 / 3 / imageWidth_);
  bar_->setAnchorPoint(engine::Vec2(0, 0.5f));
  bar_->setPosition(win.width / 6, win.height / 2);
  bar_->setTextureRect(engine::Rect(0, 0, 0, imageHeight_));
  addChild(bar_, 1, kBarTag);
  setTouchEnabled(true);
  setKeysEnabled(true);
  startFrameUpdate();
  return true;
}

void qvComebackScene::update(float) {
  const float p = source->progress();
  if (p < 1) {
    bar_->setTextureRect(engine::Rect(0, 0, p * imageWidth_, imageHeight_));
    return;
  }
  engine::RefPtr<qvComebackScene> keep(this);
  stopFrameUpdate();
  engine::Node* scene = getParent();
  removeFromParent(true);
  if (scene) scene->resumeTree();
  source->removeTexture(kBarImage);
}

}  // namespace quvora
