/*
 * Runs as a scene of its own that holds two others and slides the incoming one over the resting
 * outgoing one. Entering switches touch dispatch off and puts the incoming scene on stage; each
 * update moves it, and the last one retires the outgoing scene and asks the director to swap in
 * the incoming one. The finished_ flag decides who looks after the two scenes: until it is set,
 * leaving or cleaning up this scene does the same to both.
 */
#include "engine/effects/transition.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {

TransitionSlide* TransitionSlide::create(float duration, Scene* incoming, From from) {
  auto* t = new TransitionSlide();
  if (!t->initWithScene(duration, incoming, from)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

bool TransitionSlide::initWithScene(float duration, Scene* incoming, From from) {
  if (!incoming) {
    log("transition: no incoming scene");
    return false;
  }
  if (!Scene::init()) return false;
  incoming_ = incoming;
  from_ = from;
  duration_ = std::max(0.0f, duration);
  Scene* running = Director::instance().runningScene();
  // The outgoing scene is whatever runs at creation, so create the transition while that scene is
  // still showing. If it is the incoming scene itself, there is no outgoing one.
  if (running != incoming) outgoing_ = running;
  return true;
}

Vec2 TransitionSlide::startOffset() const {
  const Size win = Director::instance().winSize();
  return from_ == From::Right ? Vec2(win.width, 0) : Vec2(0, -win.height);
}

void TransitionSlide::onEnter() {
  Scene::onEnter();
  if (finished_) return;
  TouchDispatcher& touches = Director::instance().touchDispatcher();
  // Entering twice without an exit must not save the disabled state as the one to restore.
  if (!touchesSuspended_) {
    touchesWereOn_ = touches.isDispatchEnabled();
    touchesSuspended_ = true;
    touches.setDispatchEnabled(false);
  }
  if (outgoing_ && !outgoing_->isRunning()) outgoing_.reset();  // nothing left to show
  elapsed_ = 0;
  incoming_->setPosition(startOffset());
  if (!incoming_->isRunning()) incoming_->onEnter();
  startFrameUpdate();
}

void TransitionSlide::restoreTouches() {
  if (!touchesSuspended_) return;
  touchesSuspended_ = false;
  Director::instance().touchDispatcher().setDispatchEnabled(touchesWereOn_);
}

void TransitionSlide::update(float dt) {
  if (finished_) return;
  elapsed_ += dt;
  // A duration of 0 completes on the first update and avoids the division.
  const float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
  const Vec2 s = startOffset();
  // The offset shrinks linearly to zero: from below on a 480 high stage, t = 0.25 gives y = -360.
  incoming_->setPosition(Vec2(s.x * (1 - t), s.y * (1 - t)));
  if (t >= 1) finish();
}

void TransitionSlide::finish() {
  // Set before the swap, so that onExit and cleanup return early and leave the incoming scene
  // running.
  finished_ = true;
  stopFrameUpdate();
  incoming_->setPosition(Vec2(0, 0));
  if (outgoing_) {
    if (outgoing_->isRunning()) outgoing_->onExit();
    outgoing_->cleanup();
    // Let go after this frame, not inside the scheduler's tick.
    outgoing_->retain();
    outgoing_->autorelease();
    outgoing_.reset();
  }
  restoreTouches();
  // Applied later in this same frame: we leave, the incoming scene (already
  // on stage) stays.
  Director::instance().replaceScene(incoming_);
}

void TransitionSlide::onExit() {
  Scene::onExit();
  if (finished_) return;
  // Interrupted (another scene change, or the end): both scenes leave.
  if (outgoing_ && outgoing_->isRunning()) outgoing_->onExit();
  if (incoming_->isRunning()) incoming_->onExit();
  restoreTouches();
}

void TransitionSlide::cleanup() {
  Scene::cleanup();
  if (finished_) return;
  if (outgoing_) outgoing_->cleanup();
  incoming_->cleanup();
}

void TransitionSlide::visit(DrawList& list, const AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  const AffineTransform world = parentToWorld * nodeToParentTransform();
  if (!finished_) {
    // The outgoing scene is visited first so that the incoming one covers it.
    if (outgoing_) outgoing_->visit(list, world);
    incoming_->visit(list, world);
  }
  sortChildren();
  visitChildren(list, world, true);
  visitChildren(list, world, false);
}

}  // namespace engine
