// Timed actions. An action runs on one node at a time; the action manager
// steps it once per frame with that frame's time.
//
// Timing: an interval action accumulates time and shows
// t = min(1, elapsed / duration); it is done once elapsed >= duration, and a
// zero-duration action is done on its first step. The time a finished child
// did not use passes on to what follows it (sequences, repeats), so every
// instant action that is due fires in the same frame, in order, and a
// repeat-forever loop does not drift.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  Action() { keepOnRenderThread(); }

  // Captures the start values from the target and restarts the timing.
  virtual void startWithTarget(Node* target);
  // Called when the action is done or removed.
  virtual void stop();
  // Advances by dt.
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  // The part of the last step's time that was not needed (done actions).
  virtual float leftover() const { return 0; }
  // A new, autoreleased action doing the opposite, or null when there is none.
  virtual Action* reverse() const { return nullptr; }

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Counts the starts. A container that sees it change while stepping a
  // child knows the action was run again from inside that step (a callback
  // restarting its own sequence): the new run begins with the next step.
  unsigned getStartCount() const { return starts_; }

 protected:
  Node* target_ = nullptr;
  int tag_ = kInvalidTag;
  unsigned starts_ = 0;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }

 protected:
  float duration_ = 0;
};

// Base of every timed action; subclasses implement update(t), t in [0, 1].
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float d);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }
  float leftover() const override { return done_ ? elapsed_ - duration_ : 0; }
  virtual void update(float t) {}
  float getElapsed() const { return elapsed_; }

 protected:
  float elapsed_ = 0;
  bool done_ = false;
};

// Base of the actions that happen at once (callbacks, show, hide).
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }
  float leftover() const override { return done_ ? leftover_ : 0; }
  virtual void execute() {}

 protected:
  bool done_ = false;
  float leftover_ = 0;
};

class Sequence : public ActionInterval {
 public:
  float leftover() const override { return done_ ? carry_ : 0; }
  // Autoreleased; empty entries are skipped.
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  void stop() override;
  Action* reverse() const override;

 private:
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  std::size_t current_ = 0;
  float carry_ = 0;
};

class Spawn : public ActionInterval {
 public:
  float leftover() const override { return done_ ? carry_ : 0; }
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  void stop() override;
  Action* reverse() const override;

 private:
  std::vector<RefPtr<FiniteTimeAction>> actions_;
  float carry_ = 0;
};

class Repeat : public ActionInterval {
 public:
  float leftover() const override { return done_ ? carry_ : 0; }
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  void stop() override;
  Action* reverse() const override;
  FiniteTimeAction* getInner() const { return inner_; }

 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1, count_ = 0;
  float carry_ = 0;
};

class RepeatForever : public Action {
 public:
  static RepeatForever* create(FiniteTimeAction* action);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  void stop() override;
  bool isDone() const override { return false; }
  Action* reverse() const override;
  FiniteTimeAction* getInner() const { return inner_; }

 private:
  RefPtr<FiniteTimeAction> inner_;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float d);
  Action* reverse() const override { return create(duration_); }
};

// The "by" actions are their "to" actions with the end computed from the
// start values when they start.
class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float d, Vec2 to);
  void startWithTarget(Node* target) override;
  // Ends exactly at the end position.
  void update(float t) override;

 protected:
  Vec2 start_, end_;
};

// Relative move: it ends exactly at start + delta.
class MoveBy : public MoveTo {
 public:
  static MoveBy* create(float d, Vec2 delta);
  void startWithTarget(Node* target) override;
  Action* reverse() const override { return create(duration_, -delta_); }

 private:
  Vec2 delta_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float d, float s);
  static ScaleTo* create(float d, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float sx0_ = 1, sy0_ = 1, sx1_ = 1, sy1_ = 1;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float d, float s);
  static ScaleBy* create(float d, float sx, float sy);
  void startWithTarget(Node* target) override;
  Action* reverse() const override { return create(duration_, 1 / fx_, 1 / fy_); }

 private:
  float fx_ = 1, fy_ = 1;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float d, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float start_ = 0, end_ = 0;
};

class RotateBy : public RotateTo {
 public:
  static RotateBy* create(float d, float degrees);
  void startWithTarget(Node* target) override;
  Action* reverse() const override { return create(duration_, -angle_); }

 private:
  float angle_ = 0;
};

// Opacity 255·t, whatever the start opacity.
class FadeIn : public ActionInterval {
 public:
  static FadeIn* create(float d);
  void update(float t) override;
  Action* reverse() const override;
};

// Opacity 255·(1 − t).
class FadeOut : public ActionInterval {
 public:
  static FadeOut* create(float d);
  void update(float t) override;
  Action* reverse() const override { return FadeIn::create(duration_); }
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float d, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float from_ = 255, to_ = 255;
};

struct BezierConfig {
  Vec2 control1, control2, end;
};

// Cubic Bézier relative to the start position.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float d, const BezierConfig& c);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* reverse() const override;

 protected:
  BezierConfig config_;
  Vec2 start_;
};

// Cubic Bézier to absolute points.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float d, const BezierConfig& c);
  void startWithTarget(Node* target) override;
  Action* reverse() const override { return nullptr; }

 private:
  BezierConfig absolute_;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  void execute() override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void execute() override;
};

class Place : public ActionInstant {
 public:
  static Place* create(Vec2 p);
  void execute() override;

 private:
  Vec2 p_;
};

// Member functions a callback action calls.
using CallbackFn = void (Ref::*)();
using NodeCallbackFn = void (Ref::*)(Node*);
using NodeDataCallbackFn = void (Ref::*)(Node*, void*);

// Callback with no argument. The callback actions keep their target alive
// for as long as they exist.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(Ref* target, CallbackFn fn);
  template <class T>
  static CallFunc* create(T* target, void (T::*fn)()) {
    return create(static_cast<Ref*>(target), static_cast<CallbackFn>(fn));
  }
  static CallFunc* create(std::function<void()> fn);
  void execute() override;

 private:
  RefPtr<Ref> obj_;
  CallbackFn fn_ = nullptr;
  std::function<void()> func_;
};

// Callback with the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(Ref* target, NodeCallbackFn fn);
  template <class T>
  static CallFuncN* create(T* target, void (T::*fn)(Node*)) {
    return create(static_cast<Ref*>(target), static_cast<NodeCallbackFn>(fn));
  }
  static CallFuncN* create(std::function<void(Node*)> fn);
  void execute() override;

 private:
  RefPtr<Ref> obj_;
  NodeCallbackFn fn_ = nullptr;
  std::function<void(Node*)> func_;
};

// Callback with the node and an opaque pointer (often a small integer).
class CallFuncNodeData : public ActionInstant {
 public:
  static CallFuncNodeData* create(Ref* target, NodeDataCallbackFn fn, void* data);
  template <class T>
  static CallFuncNodeData* create(T* target, void (T::*fn)(Node*, void*), void* data) {
    return create(static_cast<Ref*>(target), static_cast<NodeDataCallbackFn>(fn), data);
  }
  void execute() override;

 private:
  RefPtr<Ref> obj_;
  NodeDataCallbackFn fn_ = nullptr;
  void* data_ = nullptr;
};

}  // namespace engine
