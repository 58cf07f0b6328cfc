#include "engine/sched/scheduler.h"

#include <algorithm>

namespace engine {

// The entries own the state they share (a target's pause flag); the state
// only points back at its live entries, which the tick's lists own.
struct Scheduler::TargetState {
  // Read through the entry's state for each entry, so a pause made by one callback already holds
  // for the entries after it in the same tick.
  bool paused = false;
  Update* update = nullptr;
  std::vector<Timer*> timers;
};

struct Scheduler::Update {
  // Not retained between calls: tick takes a reference just around the callback, so a target must
  // be removed from the scheduler before it is destroyed.
  Ref* target;
  std::shared_ptr<TargetState> state;
  std::function<void(float)> fn;
  int priority;
  // Breaks ties between equal priorities, since pending entries join the list late.
  uint64_t order;
  bool dead = false;
};

struct Scheduler::Timer {
  Ref* target;
  std::shared_ptr<TargetState> state;
  TimerFn fn = nullptr;
  std::string key;
  std::function<void(float)> func;
  float interval = 0;
  unsigned repeat = kRepeatForever;
  float delay = 0;
  float elapsed = 0;
  bool useDelay = false;
  unsigned calls = 0;
  bool dead = false;
};

bool SchedulerHandle::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (scheduler_) {
      scheduler_->post(std::move(task));
      return true;
    }
  }
  return false;  // the task goes here, outside the lock
}

Scheduler* SchedulerHandle::scheduler() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scheduler_;
}

bool SchedulerHandle::alive() const { return scheduler() != nullptr; }

void SchedulerHandle::detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  scheduler_ = nullptr;
}

// std::make_shared cannot reach the private constructor.
Scheduler::Scheduler() : handle_(new SchedulerHandle(this)) {}

// No post may land once the members start to go.
Scheduler::~Scheduler() { handle_->detach(); }

const std::shared_ptr<Scheduler::TargetState>& Scheduler::stateFor(Ref* target, bool paused) {
  auto [it, added] = targets_.try_emplace(target);
  // The paused argument counts for a new record alone; a target already known keeps its present
  // flag.
  if (added) {
    it->second = std::make_shared<TargetState>();
    it->second->paused = paused;
  }
  return it->second;
}

Scheduler::TargetState* Scheduler::findState(Ref* target) const {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

void Scheduler::addFrameUpdate(Ref* target, std::function<void(float)> fn, int priority, bool paused) {
  const std::shared_ptr<TargetState>& st = stateFor(target, paused);
  if (st->update && !st->update->dead) {
    // The old function may be the one running now: it lives to the tick's end.
    if (ticking_) retired_.push_back(std::move(st->update->fn));
    st->update->fn = std::move(fn);
    // Setting resort_ in the middle of a tick does not disturb the loop, because the sort waits
    // for compact().
    if (st->update->priority != priority) {
      st->update->priority = priority;
      resort_ = true;
    }
    return;
  }
  auto u = std::make_shared<Update>();
  u->target = target;
  u->state = st;
  u->fn = std::move(fn);
  u->priority = priority;
  u->order = order_++;
  st->update = u.get();
  if (ticking_) {
    pendingUpdates_.push_back(std::move(u));
  } else {
    updates_.push_back(std::move(u));
    resort_ = true;
  }
}

void Scheduler::removeFrameUpdate(Ref* target) {
  TargetState* st = findState(target);
  if (!st || !st->update) return;
  // Mark first, then unlink: the list may be in use by tick, so the entry itself is freed later by
  // compact(), and the record must not point at it by then.
  st->update->dead = true;
  st->update = nullptr;
  dirty_ = true;
}

bool Scheduler::hasFrameUpdate(Ref* target) const {
  const TargetState* st = findState(target);
  return st && st->update && !st->update->dead;
}

Scheduler::Timer* Scheduler::findTimer(Ref* target, TimerFn fn, const std::string& key) const {
  const TargetState* st = findState(target);
  if (!st) return nullptr;
  for (Timer* t : st->timers) {
    if (t->dead) continue;
    // A timer is identified by its member function, or by its key if it has none. Member-function
    // timers carry an empty key, so without the !t->fn test a search for an empty key would find
    // them.
    if (fn ? t->fn == fn : (!t->fn && t->key == key)) return t;
  }
  return nullptr;
}

void Scheduler::addTimerImpl(Ref* target, TimerFn fn, const std::string& key, std::function<void(float)> func,
                             float interval, unsigned repeat, float delay, bool paused) {
  if (Timer* existing = findTimer(target, fn, key)) {
    existing->interval = interval;
    existing->repeat = repeat;
    // The running state (elapsed, useDelay, calls) stays. A new delay therefore has no effect
    // after the first call, and the count goes on: with 3 calls made, a repeat of 5 leaves 3 more.
    existing->delay = delay;
    if (func) {
      if (ticking_) retired_.push_back(std::move(existing->func));
      existing->func = std::move(func);
    }
    return;
  }
  const std::shared_ptr<TargetState>& st = stateFor(target, paused);
  auto t = std::make_shared<Timer>();
  t->target = target;
  t->state = st;
  t->fn = fn;
  t->key = key;
  t->func = std::move(func);
  t->interval = interval;
  t->repeat = repeat;
  t->delay = delay;
  // Without a positive delay the first call waits for one interval like the later ones.
  t->useDelay = delay > 0;
  st->timers.push_back(t.get());
  if (ticking_) {
    pendingTimers_.push_back(std::move(t));
  } else {
    timers_.push_back(std::move(t));
  }
}

void Scheduler::addTimer(Ref* target, TimerFn fn, float interval, unsigned repeat, float delay, bool paused) {
  if (!target || !fn) return;
  addTimerImpl(target, fn, std::string(), nullptr, interval, repeat, delay, paused);
}

void Scheduler::addTimer(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay, bool paused) {
  if (!target || !fn) return;
  addTimerImpl(target, nullptr, key, std::move(fn), interval, repeat, delay, paused);
}

void Scheduler::removeTimerImpl(Ref* target, TimerFn fn, const std::string& key) {
  TargetState* st = findState(target);
  if (!st) return;
  for (auto it = st->timers.begin(); it != st->timers.end(); ++it) {
    Timer& t = **it;
    if (t.dead) continue;
    if (fn ? t.fn == fn : (!t.fn && t.key == key)) {
      t.dead = true;
      // The erase invalidates the iterator, hence the return. One match is enough, as addTimerImpl
      // does not create a second timer with the same identity.
      st->timers.erase(it);
      dirty_ = true;
      return;
    }
  }
}

void Scheduler::removeTimer(Ref* target, TimerFn fn) { removeTimerImpl(target, fn, std::string()); }
void Scheduler::removeTimer(Ref* target, const std::string& key) { removeTimerImpl(target, nullptr, key); }
bool Scheduler::hasTimer(Ref* target, TimerFn fn) const { return findTimer(target, fn, std::string()) != nullptr; }
bool Scheduler::hasTimer(Ref* target, const std::string& key) const {
  return findTimer(target, nullptr, key) != nullptr;
}

void Scheduler::removeAll(Ref* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  TargetState& st = *it->second;
  // The entries hold their own shared pointer to the record, so it outlives its removal from the
  // map until compact() drops them.
  if (st.update) st.update->dead = true;
  for (Timer* t : st.timers) t->dead = true;
  targets_.erase(it);
  dirty_ = true;
}

// Makes a record even for an unknown target, so that whatever is scheduled on it later starts
// paused; compact() keeps such a record because of its flag.
void Scheduler::pauseTarget(Ref* target) { stateFor(target, true)->paused = true; }

void Scheduler::resumeTarget(Ref* target) {
  if (TargetState* st = findState(target)) st->paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
  const TargetState* st = findState(target);
  return st && st->paused;
}

void Scheduler::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(task));
}

void Scheduler::runPosted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // The tasks run after the lock is released, so a task may call post itself; what it posts
    // lands in the emptied queue and runs in the next tick.
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
}

void Scheduler::mergePending() {
  if (!pendingUpdates_.empty()) {
    for (auto& u : pendingUpdates_) updates_.push_back(std::move(u));
    pendingUpdates_.clear();
    resort_ = true;
  }
  for (auto& t : pendingTimers_) timers_.push_back(std::move(t));
  pendingTimers_.clear();
}

void Scheduler::compact() {
  if (resort_) {
    resort_ = false;
    std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
      return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
  }
  if (!dirty_) return;
  dirty_ = false;
  // Removals keep the order of what is left.
  std::erase_if(updates_, [](const auto& u) { return u->dead; });
  std::erase_if(timers_, [](const auto& t) { return t->dead; });
  // Forget targets that have nothing left and are not paused.
  for (auto it = targets_.begin(); it != targets_.end();) {
    const TargetState& st = *it->second;
    if (!st.update && st.timers.empty() && !st.paused) {
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

void Scheduler::tick(float dt) {
  // The tick starts before the posted tasks: whatever they, the hooks (the
  // actions' callbacks) or the updates schedule waits for the next tick.
  ticking_ = true;
  runPosted();
  if (preUpdate_) preUpdate_(dt);

  // Applies removals made by the posted tasks and the hook while no loop is walking the lists yet.
  compact();
  // Plain pointers and no copies of the functions: while ticking, the lists
  // only grow through the pending lists, removed entries stay (marked dead)
  // until compact(), and a replaced function waits in retired_.
  const std::size_t nu = updates_.size();
  for (std::size_t i = 0; i < nu; ++i) {
    Update* u = updates_[i].get();
    if (u->dead || u->state->paused) continue;
    // The callback may release the last other reference to its target.
    RefPtr<Ref> keep(u->target);
    u->fn(dt);
  }

  const std::size_t nt = timers_.size();
  for (std::size_t i = 0; i < nt; ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->state->paused) continue;
    t->elapsed += dt;
    const float due = t->useDelay ? t->delay : t->interval;
    if (t->elapsed < due) continue;
    // Saved before the reset because the callback gets the whole accumulated time. With an
    // interval of 1 and frames of 0.75, the second frame calls once with 1.5, and the extra 0.5 is
    // not carried over.
    const float elapsed = t->elapsed;
    t->elapsed = 0;
    t->useDelay = false;
    ++t->calls;
    RefPtr<Ref> keep(t->target);
    if (t->fn) {
      (t->target->*(t->fn))(elapsed);
    } else {
      t->func(elapsed);
    }
    // A callback may have changed the repeat count by scheduling itself again.
    if (!t->dead && t->repeat != kRepeatForever && t->calls > t->repeat) removeTimerImpl(t->target, t->fn, t->key);
  }
  ticking_ = false;
  mergePending();
  compact();
  // By now each callback has returned, so no replaced function can still be running.
  retired_.clear();
}

// Dead entries wait in the lists for compact(), so they are left out of the count.
std::size_t Scheduler::updateCount() const {
  std::size_t n = 0;
  for (const auto& u : updates_) n += !u->dead;
  for (const auto& u : pendingUpdates_) n += !u->dead;
  return n;
}

std::size_t Scheduler::timerCount() const {
  std::size_t n = 0;
  for (const auto& t : timers_) n += !t->dead;
  for (const auto& t : pendingTimers_) n += !t->dead;
  return n;
}

}  // namespace engine
