/*
 * Implements the start, step and stop logic of the actions that animate a node or call back. A
 * start captures the target and its current values. Each step then feeds time in, and the action
 * turns it into a 0 to 1 progress for update(), a single execute(), or steps of child actions.
 * Containers read isDone() and leftover() from a child after stepping it, stop it, and hand the
 * unused time on. Because callbacks can stop or restart the action being stepped, containers
 * recheck target_ and starts_ after every child step.
 */
#include "engine/actions/action.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
  target_ = target;
  ++starts_;
}
// A null target_ is how a running container learns that it was stopped from inside a child's step.
// The done flags and leftover values are left alone, so a finished child still reads as done after
// its stop.
void Action::stop() { target_ = nullptr; }

// --- interval / instant -------------------------------------------------

bool ActionInterval::initWithDuration(float d) {
  // Negative durations become 0, which makes the action finish on its first step.
  duration_ = std::max(0.0f, d);
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

// With a duration of 2, elapsed 1.5 and dt 0.6, elapsed becomes 2.1, t is capped at 1 and
// leftover() then reports 0.1. elapsed_ is deliberately not capped, since leftover() is derived
// from the overshoot.
void ActionInterval::step(float dt) {
  elapsed_ += dt;
  // The test avoids dividing by zero; a zero duration goes straight to t = 1.
  const float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
  done_ = elapsed_ >= duration_;
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
  leftover_ = 0;
}

// The state is set before execute() because the callback may start this same action again. That
// start clears done_, and setting it afterwards would mark the new run as finished. An instant
// action uses no time, so the whole dt is left over.
void ActionInstant::step(float dt) {
  done_ = true;
  leftover_ = dt;
  execute();
}

namespace {
template <class T>
T* autoreleased(T* a) {
  a->autorelease();
  return a;
}

float sumDurations(const std::vector<RefPtr<FiniteTimeAction>>& v) {
  float d = 0;
  for (const auto& a : v) d += a->getDuration();
  return d;
}
}  // namespace

// --- sequence ---------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  for (FiniteTimeAction* a : actions)
    if (a) s->actions_.emplace_back(a);
  // The total serves parents that add up or compare durations. step() does not use it to decide
  // the end; that depends on the children finishing.
  s->initWithDuration(sumDurations(s->actions_));
  return autoreleased(s);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  // Just the first child starts here. Each later one starts when its predecessor ends, so it
  // captures the values that the predecessor left on the node.
  if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::step(float dt) {
  elapsed_ += dt;
  float remaining = dt;
  // Plain pointers: whoever steps an action keeps it alive through the step
  // (the action manager holds what a callback stops until its update ends),
  // and a container's children never change.
  const unsigned run = starts_;
  // Several children can finish in one step. With children of 0.3 s, a callback and 0.5 s, a dt of
  // 0.4 finishes the first with 0.1 left, fires the callback, which passes on the same 0.1, and
  // advances the third by 0.1.
  while (current_ < actions_.size()) {
    Node* target = target_;
    if (!target) return;  // stopped from inside a callback
    FiniteTimeAction* a = actions_[current_].get();
    a->step(remaining);
    // Stopped, or run again from inside the step: the new run starts afresh.
    if (!target_ || starts_ != run) return;
    if (!a->isDone()) return;
    remaining = a->leftover();
    a->stop();
    ++current_;
    if (current_ < actions_.size()) actions_[current_]->startWithTarget(target);
  }
  // Reached once every child is finished. An empty sequence gets here at once and passes on the
  // whole dt.
  carry_ = remaining;
  done_ = true;
}

// Stops the child in progress, if it still has a target. After a normal end current_ is past the
// last child, so no child is stopped twice.
void Sequence::stop() {
  if (current_ < actions_.size() && actions_[current_]->getTarget()) actions_[current_]->stop();
  ActionInterval::stop();
}

// Reverses each child and also their order. A child whose reverse() is null is left out, so the
// result can be shorter than the original.
Action* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    Action* r = (*it)->reverse();
    if (auto* f = dynamic_cast<FiniteTimeAction*>(r)) rev.push_back(f);
  }
  return Sequence::create(rev);
}

// --- spawn ------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  float d = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    s->actions_.emplace_back(a);
    // Children run side by side, so the longest one sets the duration: 1 s and 3 s give 3 s.
    d = std::max(d, a->getDuration());
  }
  s->initWithDuration(d);
  return autoreleased(s);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::step(float dt) {
  elapsed_ += dt;
  const unsigned run = starts_;
  bool all = true;
  // The spawn ends with its slowest child, so the smallest leftover counts. If children of 0.3 s
  // and 0.8 s both finish in a dt of 1, they leave 0.7 and 0.2, and 0.2 is carried on. Children
  // that finished in earlier steps are skipped and do not affect it.
  float least = dt;
  for (auto& a : actions_) {
    if (!target_) return;
    if (a->isDone()) continue;  // finished earlier: it waits for the others
    a->step(dt);
    if (!target_ || starts_ != run) return;
    if (a->isDone()) {
      least = std::min(least, a->leftover());
      // The child's done flag survives the stop, which is what lets later steps skip it.
      a->stop();
    } else {
      all = false;
    }
  }
  if (all) {
    carry_ = least;
    done_ = true;
  }
}

void Spawn::stop() {
  // Children that already finished have no target any more and are not stopped again.
  for (auto& a : actions_)
    if (a->getTarget()) a->stop();
  ActionInterval::stop();
}

Action* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (const auto& a : actions_)
    if (auto* f = dynamic_cast<FiniteTimeAction*>(a->reverse())) rev.push_back(f);
  return Spawn::create(rev);
}

// --- repeat -----------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* r = new Repeat();
  r->inner_ = action;
  // A count of 0 is raised to 1, so the inner action runs at least once.
  r->times_ = std::max(1u, times);
  r->initWithDuration(action ? action->getDuration() * static_cast<float>(r->times_) : 0);
  return autoreleased(r);
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  count_ = 0;
  if (inner_) inner_->startWithTarget(target);
}

void Repeat::step(float dt) {
  elapsed_ += dt;
  if (!inner_) {
    done_ = true;
    return;
  }
  const unsigned run = starts_;
  float remaining = dt;
  // One step can span several passes. Three passes of 0.4 s with a dt of 1 leave 0.6 after the
  // first and 0.2 after the second, and the third begins with that 0.2.
  while (count_ < times_) {
    Node* target = target_;
    if (!target) return;
    inner_->step(remaining);
    if (!target_ || starts_ != run || !inner_->isDone()) return;
    remaining = inner_->leftover();
    inner_->stop();
    ++count_;
    if (count_ < times_) {
      // Starting again recaptures the node's values, so a relative inner action builds on the
      // previous pass.
      inner_->startWithTarget(target);
      if (inner_->getDuration() <= 0) {
        // Zero-length loops: one pass per frame.
        if (remaining <= 0) return;
      }
    }
  }
  carry_ = remaining;
  done_ = true;
}

void Repeat::stop() {
  if (inner_ && inner_->getTarget()) inner_->stop();
  ActionInterval::stop();
}

// Gives null when the inner action has no reverse, whereas a sequence or spawn drops such a child.
Action* Repeat::reverse() const {
  auto* r = inner_ ? dynamic_cast<FiniteTimeAction*>(inner_->reverse()) : nullptr;
  return r ? Repeat::create(r, times_) : nullptr;
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  auto* r = new RepeatForever();
  r->inner_ = action;
  return autoreleased(r);
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  if (!inner_) return;
  const unsigned run = starts_;
  float remaining = dt;
  // Carry the excess time into the next loop; a zero-length inner action
  // runs once per frame.
  for (int guard = 0; guard < 1000; ++guard) {
    Node* target = target_;
    if (!target) return;
    inner_->step(remaining);
    if (!target_ || starts_ != run || !inner_->isDone()) return;
    remaining = inner_->leftover();
    inner_->stop();
    // Restarted at once, even with no time left, so the inner action is ready for the next frame.
    inner_->startWithTarget(target);
    if (inner_->getDuration() <= 0 || remaining <= 0) return;
  }
}

void RepeatForever::stop() {
  if (inner_ && inner_->getTarget()) inner_->stop();
  Action::stop();
}

Action* RepeatForever::reverse() const {
  auto* r = inner_ ? dynamic_cast<FiniteTimeAction*>(inner_->reverse()) : nullptr;
  return r ? RepeatForever::create(r) : nullptr;
}

// --- simple interval actions ------------------------------------------------

namespace {
// A new interval action of duration d, not yet autoreleased.
template <class T>
T* newInterval(float d) {
  auto* a = new T();
  a->initWithDuration(d);
  return a;
}
}  // namespace

DelayTime* DelayTime::create(float d) { return autoreleased(newInterval<DelayTime>(d)); }

MoveTo* MoveTo::create(float d, Vec2 to) {
  auto* a = newInterval<MoveTo>(d);
  a->end_ = to;
  return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
  // At t = 1 the end is assigned directly, because the interpolation can miss it by a float
  // rounding error.
  if (target_) target_->setPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float d, Vec2 delta) {
  auto* a = newInterval<MoveBy>(d);
  a->delta_ = delta;
  return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
  MoveTo::startWithTarget(target);
  // Needs the start_ captured by the call above. The end is worked out on every start, so
  // repeating a delta of 10 from 0 goes to 10, then 20.
  end_ = start_ + delta_;
}

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
  auto* a = newInterval<ScaleTo>(d);
  a->sx1_ = sx;
  a->sy1_ = sy;
  return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) {
    sx0_ = target->getScaleX();
    sy0_ = target->getScaleY();
  }
}

void ScaleTo::update(float t) {
  if (!target_) return;
  target_->setScaleX(sx0_ + (sx1_ - sx0_) * t);
  target_->setScaleY(sy0_ + (sy1_ - sy0_) * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
  auto* a = newInterval<ScaleBy>(d);
  a->fx_ = sx;
  a->fy_ = sy;
  return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Factors multiply the captured scale: 2 with a factor of 1.5 ends at 3.
  sx1_ = sx0_ * fx_;
  sy1_ = sy0_ * fy_;
}

RotateTo* RotateTo::create(float d, float degrees) {
  auto* a = newInterval<RotateTo>(d);
  a->end_ = degrees;
  return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getRotation() : 0;
}

void RotateTo::update(float t) {
  // Angles are interpolated as plain numbers, without wrapping or choosing the shorter way: 350 to
  // 10 turns back through 180.
  if (target_) target_->setRotation(start_ + (end_ - start_) * t);
}

RotateBy* RotateBy::create(float d, float degrees) {
  auto* a = newInterval<RotateBy>(d);
  a->angle_ = degrees;
  return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
  RotateTo::startWithTarget(target);
  end_ = start_ + angle_;
}

namespace {
// Adding 0.5 before the truncating cast rounds to nearest, so 127.5 gives 128. Clamping first
// keeps the cast in range: 255 becomes 255.5 and truncates to 255.
uint8_t toOpacity(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }
}  // namespace

FadeIn* FadeIn::create(float d) { return autoreleased(newInterval<FadeIn>(d)); }

void FadeIn::update(float t) {
  if (target_) target_->setOpacity(toOpacity(255.0f * t));
}

// Defined here because FadeOut is declared after FadeIn in the header.
Action* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) { return autoreleased(newInterval<FadeOut>(d)); }

void FadeOut::update(float t) {
  if (target_) target_->setOpacity(toOpacity(255.0f * (1 - t)));
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
  auto* a = newInterval<FadeTo>(d);
  a->to_ = opacity;
  return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(toOpacity(from_ + (to_ - from_) * t));
}

namespace {
// One axis of a cubic Bézier with end points a and d and control points b and c. It gives a at t =
// 0 and d at t = 1; at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
  const float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
  auto* a = newInterval<BezierBy>(d);
  a->config_ = c;
  return autoreleased(a);
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getPosition() : Vec2();
}

void BezierBy::update(float t) {
  if (!target_) return;
  const float x = bezierAt(0, config_.control1.x, config_.control2.x, config_.end.x, t);
  const float y = bezierAt(0, config_.control1.y, config_.control2.y, config_.end.y, t);
  target_->setPosition(start_ + Vec2(x, y));
}

// Swaps the control points and measures everything from the old end. On one axis, controls 2 and 6
// with end 10 become -8 + 4 = -4 and -8 with end -10; started at 10, that runs through controls 6
// and 2 back to 0.
Action* BezierBy::reverse() const {
  BezierConfig r;
  r.control1 = config_.control2 - config_.end;
  r.control2 = config_.control1 - config_.end;
  r.end = -config_.end;
  return BezierBy::create(duration_, r);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
  auto* a = newInterval<BezierTo>(d);
  a->absolute_ = c;
  return autoreleased(a);
}

void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  // The inherited update() works with offsets, so the points are made relative to the captured
  // start. absolute_ stays unchanged, which lets the action start again from another position.
  config_.control1 = absolute_.control1 - start_;
  config_.control2 = absolute_.control2 - start_;
  config_.end = absolute_.end - start_;
}

// --- instant actions ----------------------------------------------------------

Show* Show::create() { return autoreleased(new Show()); }
void Show::execute() {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::execute() {
  if (target_) target_->setVisible(false);
}

Place* Place::create(Vec2 p) {
  auto* a = new Place();
  a->p_ = p;
  return autoreleased(a);
}
void Place::execute() {
  if (target_) target_->setPosition(p_);
}

CallFunc* CallFunc::create(Ref* target, CallbackFn fn) {
  auto* a = new CallFunc();
  a->obj_ = target;
  a->fn_ = fn;
  return autoreleased(a);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->func_ = std::move(fn);
  return autoreleased(a);
}

void CallFunc::execute() {
  // The callback may drop the last other reference to this action, so it holds itself until the
  // call returns.
  RefPtr<CallFunc> self(this);
  if (obj_ && fn_) {
    RefPtr<Ref> obj = obj_;
    (obj.get()->*fn_)();
  } else if (func_) {
    // Calls a copy, so the running function object does not depend on the member.
    auto fn = func_;
    fn();
  }
}

CallFuncN* CallFuncN::create(Ref* target, NodeCallbackFn fn) {
  auto* a = new CallFuncN();
  a->obj_ = target;
  a->fn_ = fn;
  return autoreleased(a);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->func_ = std::move(fn);
  return autoreleased(a);
}

void CallFuncN::execute() {
  RefPtr<CallFuncN> self(this);
  // Holds the node through the callback, which may remove it or stop this action and clear
  // target_.
  RefPtr<Node> node(target_);
  if (obj_ && fn_) {
    RefPtr<Ref> obj = obj_;
    (obj.get()->*fn_)(node.get());
  } else if (func_) {
    auto fn = func_;
    fn(node.get());
  }
}

CallFuncNodeData* CallFuncNodeData::create(Ref* target, NodeDataCallbackFn fn, void* data) {
  auto* a = new CallFuncNodeData();
  a->obj_ = target;
  a->fn_ = fn;
  // The pointer is stored and handed to the callback as it is; it is not dereferenced or freed
  // here.
  a->data_ = data;
  return autoreleased(a);
}

void CallFuncNodeData::execute() {
  RefPtr<CallFuncNodeData> self(this);
  RefPtr<Node> node(target_);
  if (obj_ && fn_) {
    RefPtr<Ref> obj = obj_;
    (obj.get()->*fn_)(node.get(), data_);
  }
}

}  // namespace engine
