// Targeted touch dispatch.
//
// Handlers are asked in ascending priority (lower first); at equal priority
// the newest registration is asked first. A touch-began goes to each handler
// in turn until one claims it; a claim by a swallowing handler withholds the
// touch from every later one. Moved, ended and cancelled go only to the
// handlers that claimed that touch. Each finger is dispatched on its own.
// Handlers added during a dispatch do not see the event being dispatched;
// handlers removed during it get nothing more, not even for touches they had
// claimed. The owner of each handler is retained while it is called.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Touch : public Ref {
 public:
  Touch(int id, Vec2 viewPoint);
  int getId() const { return id_; }
  // Window pixels, origin top-left.
  Vec2 getLocationInView() const { return view_; }
  Vec2 getPreviousLocationInView() const { return previousView_; }
  Vec2 getStartLocationInView() const { return startView_; }
  // Design points, origin bottom-left.
  Vec2 getLocation() const;
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  void moveTo(Vec2 viewPoint);

 private:
  int id_;
  Vec2 view_, previousView_, startView_;
};

class TouchDelegate {
 public:
  virtual ~TouchDelegate() = default;
  // Return true to claim the touch.
  virtual bool onTouchBegan(Touch* touch) = 0;
  virtual void onTouchMoved(Touch* touch) = 0;
  virtual void onTouchEnded(Touch* touch) = 0;
  virtual void onTouchCancelled(Touch* touch) = 0;
};

class TouchDispatcher {
 public:
  TouchDispatcher();
  ~TouchDispatcher();
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  // A delegate is registered at most once: registering again replaces its
  // priority and swallowing (and makes it the newest). `owner` is retained
  // while the delegate is called (usually the delegate itself).
  void addTargetedHandler(TouchDelegate* delegate, Ref* owner, int priority, bool swallows);
  void removeHandler(TouchDelegate* delegate);
  void removeAllHandlers();
  bool hasHandler(const TouchDelegate* delegate) const;
  // -1 when absent.
  int priorityOf(const TouchDelegate* delegate) const;
  std::size_t handlerCount() const;

  // While off (slide transitions), touches are dropped.
  void setDispatchEnabled(bool on) { enabled_ = on; }
  bool isDispatchEnabled() const { return enabled_; }

  // Touch input in window pixels (origin top-left), one finger per call.
  void touchBegan(int id, Vec2 viewPoint);
  void touchMoved(int id, Vec2 viewPoint);
  void touchEnded(int id, Vec2 viewPoint);
  void touchCancelled(int id, Vec2 viewPoint);

  // Touches currently down.
  std::size_t activeTouchCount() const { return touches_.size(); }

 private:
  struct Handler;
  enum class Phase { Moved, Ended, Cancelled };
  void dispatchFollowUp(int id, Vec2 viewPoint, Phase phase);
  std::vector<std::shared_ptr<Handler>> ordered() const;

  std::vector<std::shared_ptr<Handler>> handlers_;
  std::map<int, RefPtr<Touch>> touches_;
  uint64_t order_ = 0;
  bool enabled_ = true;
};

}  // namespace engine
