// Two timed actions: one that calls a member function with the progress on
// every step, and one that jitters its target round its start position.
#pragma once
#include "engine/actions/action.h"

namespace quvora {

using ActionFunCallFn = void (engine::Ref::*)(float);

class qvActionFunCall : public engine::ActionInterval {
 public:
  template <class T>
  static qvActionFunCall* CreateWithDuration(float duration, T* callee, void (T::*callback)(float)) {
    return CreateWithDuration(duration, static_cast<engine::Ref*>(callee), static_cast<ActionFunCallFn>(callback));
  }
  static qvActionFunCall* CreateWithDuration(float duration, engine::Ref* callee, ActionFunCallFn callback);
  // The callee is kept alive for as long as the action exists.
  bool initWithDuration(float duration, engine::Ref* callee, ActionFunCallFn callback);
  void update(float t) override;

 private:
  engine::RefPtr<engine::Ref> callee_;
  ActionFunCallFn callback_ = nullptr;
};

class qvActionShake : public engine::ActionInterval {
 public:
  static qvActionShake* create(float duration, float strength);
  static qvActionShake* createWithStrength(float duration, float strengthX, float strengthY);
  bool initWithDuration(float duration, float strengthX, float strengthY);
  void startWithTarget(engine::Node* target) override;
  // Start + (r·2s − s)·t on each axis, r fresh from lrand48() in [0, 1).
  void update(float t) override;
  // Puts the target back at its start position.
  void stop() override;

 private:
  float startX_ = 0, startY_ = 0;
  float strengthX_ = 0, strengthY_ = 0;
};

}  // namespace quvora
