#include "engine/director/director.h"

namespace engine {
namespace {
Director* g_director = nullptr;
}

Director& Director::instance() {
  if (!g_director) g_director = new Director();
  return *g_director;
}

void Director::reset() {
  if (!g_director) return;
  // Runs while g_director is still set, so destructors that call instance() reach this object
  // instead of creating a new one.
  g_director->shutdown();
  Director* old = g_director;
  g_director = nullptr;
  delete old;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      touches_(std::make_unique<TouchDispatcher>()),
      keys_(std::make_unique<KeyDispatcher>()) {
  scheduler_->setPreUpdateHook([this](float dt) { actions_->update(dt); });
  // The frame's list refers to the quads nodes keep unchanged instead of
  // copying them: the backend reads them where the nodes keep them.
  drawList_.lendKeptCommands();
}

Director::~Director() = default;

void Director::shutdown() {
  // Take the scenes off the stage, then let go of everything that may still
  // hold nodes; node destructors call back into this director, which stays
  // whole until the end.
  for (auto& s : stack_) s->cleanup();
  takeScenesOffStage();
  next_.reset();
  touches_->removeAllHandlers();
  keys_->removeAllDelegates();
  AutoreleasePool::current().drain();
  // Nodes the old manager still holds die with it; their destructors talk to
  // the fresh, empty one.
  ActionManager* old = actions_.release();
  actions_ = std::make_unique<ActionManager>();
  delete old;
  // Objects that died with the old manager may have autoreleased others.
  AutoreleasePool::current().drain();
}

void Director::takeScenesOffStage() {
  if (running_ && running_->isRunning()) {
    running_->onExit();
    running_->cleanup();
  }
  running_.reset();
  stack_.clear();
}

void Director::setView(std::unique_ptr<GLView> view) { view_ = std::move(view); }

Size Director::winSize() const { return view_ ? view_->designSize() : Size(800, 480); }

Vec2 Director::toDesignPoint(Vec2 viewPoint) const {
  if (view_) return view_->toDesign(viewPoint);
  // Without a view, y is flipped against the default height of 480: a view y of 100 becomes 380.
  const Size win = winSize();
  return Vec2(viewPoint.x, win.height - viewPoint.y);
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  // A scene that is running or waiting turns this call into a replacement.
  if (running_ || next_) {
    replaceScene(scene);
    return;
  }
  next_ = scene;
  zeroNextDelta_ = true;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  sendCleanupToOld_ = true;
  // A second request before the switch overwrites the first, so the latest scene wins.
  next_ = scene;
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  if (running_) stack_.push_back(running_);
  // The covered scene gets onExit() but no cleanup(), so popScene() can bring it back.
  sendCleanupToOld_ = false;
  next_ = scene;
}

void Director::popScene() {
  // With no scene to return to, popping ends the run.
  if (stack_.empty()) {
    end();
    return;
  }
  sendCleanupToOld_ = true;
  next_ = stack_.back();
  stack_.pop_back();
}

void Director::applyPendingScene() {
  if (!next_) return;
  // next_ is emptied before the callbacks run, so a change requested in onEnter() waits for the
  // next frame.
  RefPtr<Scene> incoming = std::move(next_);
  RefPtr<Scene> old = running_;
  // An incoming scene that takes over the outgoing one finds it untouched, with neither onExit()
  // nor cleanup() called here.
  if (old && old != incoming && !incoming->takesOverOutgoingScene()) {
    if (old->isRunning()) old->onExit();
    if (sendCleanupToOld_) old->cleanup();
  }
  running_ = incoming;
  sendCleanupToOld_ = true;
  if (!running_->isRunning()) running_->onEnter();
}

void Director::pause() {
  if (paused_) return;
  paused_ = true;
}

void Director::resume() {
  if (!paused_) return;
  paused_ = false;
  zeroNextDelta_ = true;
}

void Director::end() { ending_ = true; }

void Director::setClock(Clock* clock) {
  clock_ = clock ? clock : &realClock_;
  zeroNextDelta_ = true;
}

void Director::mainLoop() {
  const double now = clock_->now();
  float dt = static_cast<float>(now - lastTime_);
  lastTime_ = now;
  stepFrame(dt < 0 ? 0 : dt);  // the first frame after run or resume gets 0 there
}

void Director::stepFrame(float dt) {
  if (ended_) return;
  if (zeroNextDelta_) dt = 0;
  zeroNextDelta_ = false;
  ++frames_;
  if (!paused_) scheduler_->tick(dt);
  applyPendingScene();
  drawList_.clear();
  if (running_) running_->visit(drawList_, AffineTransform::identity());
  if (backend_) backend_->render(drawList_, winSize());
  AutoreleasePool::current().drain();
  if (frameEnd_) frameEnd_();
  if (saveHook_) saveHook_();
  if (ending_) {
    ending_ = false;
    ended_ = true;
    takeScenesOffStage();
    AutoreleasePool::current().drain();
  }
}

void Director::restoreDefaultRenderState() {
  if (backend_) backend_->deviceReset();
}

void Director::reloadAllTextures() {
  if (reloader_) reloader_();
}

}  // namespace engine
