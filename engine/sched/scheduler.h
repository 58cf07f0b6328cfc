// The scheduler: per-frame updates and interval timers on reference-counted
// targets (nodes or plain objects), pause and resume per target, and a
// thread-safe queue of tasks for the render thread.
//
// Order inside one tick: posted tasks (FIFO), the hooks that run before the
// updates (the action manager), updates by ascending priority then order of
// registration, timers in order of registration. Entries added during a tick,
// from whichever of these callbacks, start in the next tick; entries removed
// during a tick are skipped at once.
// Every callback holds a reference to its target while it runs.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

// A member function of a Ref subclass taking the elapsed time.
using TimerFn = void (Ref::*)(float);

template <class T>
TimerFn timerFn(void (T::*fn)(float)) {
  return static_cast<TimerFn>(fn);
}

class Scheduler;

// A worker's hold on the scheduler it delivers to, which may go before the
// worker does (a director reset): once the scheduler is gone, posts are
// dropped and scheduler() answers null, instead of reaching freed memory.
class SchedulerHandle {
 public:
  // Thread-safe. False (and the task dropped on this thread) once the
  // scheduler is gone.
  bool post(std::function<void()> task);
  // Render thread only: the scheduler, or null once it is gone.
  Scheduler* scheduler() const;
  bool alive() const;

 private:
  friend class Scheduler;
  explicit SchedulerHandle(Scheduler* s) : scheduler_(s) {}
  void detach();

  mutable std::mutex mutex_;
  Scheduler* scheduler_;
};

class Scheduler {
 public:
  static constexpr unsigned kRepeatForever = UINT_MAX;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls fn(dt) every frame. One update per target; scheduling again only
  // replaces the function and priority.
  void addFrameUpdate(Ref* target, std::function<void(float)> fn, int priority, bool paused);
  void removeFrameUpdate(Ref* target);
  bool hasFrameUpdate(Ref* target) const;

  // Interval timer. The timer accumulates frame time; when the accumulated
  // time reaches `interval` (or `delay` before the first call) it is called
  // once with the accumulated time, which then restarts from zero: at most
  // one call per frame, no catch-up. `repeat` counts the calls after the
  // first (0 = once). Scheduling an existing timer again only changes its
  // interval, repeat and delay.
  void addTimer(Ref* target, TimerFn fn, float interval, unsigned repeat, float delay, bool paused);
  void addTimer(Ref* target, const std::string& key, std::function<void(float)> fn, float interval, unsigned repeat,
                float delay, bool paused);
  void removeTimer(Ref* target, TimerFn fn);
  void removeTimer(Ref* target, const std::string& key);
  bool hasTimer(Ref* target, TimerFn fn) const;
  bool hasTimer(Ref* target, const std::string& key) const;

  // Every timer and the update of the target; its pause state is forgotten.
  void removeAll(Ref* target);

  void pauseTarget(Ref* target);
  void resumeTarget(Ref* target);
  bool isTargetPaused(Ref* target) const;
  // Whether the scheduler has any record of the target.
  bool isKnown(Ref* target) const { return targets_.count(target) != 0; }

  // Thread-safe: runs `task` on the render thread at the start of the next
  // tick, in the order posted.
  void post(std::function<void()> task);
  // A handle for threads that post here and may outlive this scheduler.
  std::shared_ptr<SchedulerHandle> handle() const { return handle_; }

  // Hooks run each tick after the posted tasks, before the updates.
  void setPreUpdateHook(std::function<void(float)> hook) { preUpdate_ = std::move(hook); }

  void tick(float dt);

  // Counts for tests and statistics.
  std::size_t updateCount() const;
  std::size_t timerCount() const;

 private:
  struct TargetState;
  struct Update;
  struct Timer;

  // The target's record, made (with `paused`) when it has none.
  const std::shared_ptr<TargetState>& stateFor(Ref* target, bool paused);
  TargetState* findState(Ref* target) const;
  Timer* findTimer(Ref* target, TimerFn fn, const std::string& key) const;
  void addTimerImpl(Ref* target, TimerFn fn, const std::string& key, std::function<void(float)> func, float interval,
                    unsigned repeat, float delay, bool paused);
  void removeTimerImpl(Ref* target, TimerFn fn, const std::string& key);
  void mergePending();
  void compact();
  void runPosted();

  std::unordered_map<Ref*, std::shared_ptr<TargetState>> targets_;
  std::vector<std::shared_ptr<Update>> updates_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::vector<std::shared_ptr<Update>> pendingUpdates_;
  std::vector<std::shared_ptr<Timer>> pendingTimers_;
  std::vector<std::function<void(float)>> retired_;  // replaced during the tick
  bool ticking_ = false;
  bool dirty_ = false;   // entries were removed
  bool resort_ = false;  // updates were added or changed priority
  uint64_t order_ = 0;
  std::function<void(float)> preUpdate_;

  mutable std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::shared_ptr<SchedulerHandle> handle_;
};

}  // namespace engine
