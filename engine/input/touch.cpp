/*
 * Tracks the fingers that are down and routes their events to registered handlers. touchBegan
 * creates a Touch and records which handlers claim its id; moved, ended and cancelled share
 * dispatchFollowUp, which looks up that Touch and calls only the claimers. Each dispatch walks a
 * sorted copy of shared handler entries, so callbacks may change the registrations.
 */
#include "engine/input/touch.h"

#include <algorithm>

#include "engine/director/director.h"

namespace engine {

Touch::Touch(int id, Vec2 viewPoint) : id_(id), view_(viewPoint), previousView_(viewPoint), startView_(viewPoint) {}

// Converted on each call rather than stored, so the result follows the director's current mapping.
Vec2 Touch::getLocation() const { return Director::instance().toDesignPoint(view_); }
Vec2 Touch::getPreviousLocation() const { return Director::instance().toDesignPoint(previousView_); }
Vec2 Touch::getStartLocation() const { return Director::instance().toDesignPoint(startView_); }

void Touch::moveTo(Vec2 viewPoint) {
  // Must run before view_ is overwritten, or the last step of the movement would be lost.
  previousView_ = view_;
  view_ = viewPoint;
}

// One registration. It is shared between the list and running snapshots, so the removed flag
// reaches a dispatch that still holds the entry.
struct TouchDispatcher::Handler {
  TouchDelegate* delegate;
  Ref* owner;
  int priority;
  bool swallows;
  uint64_t order;
  bool removed = false;
  std::vector<int> claimed;  // touch ids

  bool claims(int id) const { return std::find(claimed.begin(), claimed.end(), id) != claimed.end(); }
  void unclaim(int id) { std::erase(claimed, id); }
};

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addTargetedHandler(TouchDelegate* delegate, Ref* owner, int priority, bool swallows) {
  if (!delegate) return;
  // Registering again starts a fresh entry with no claims, so the delegate gets no further events
  // for fingers it had claimed.
  removeHandler(delegate);
  auto h = std::make_shared<Handler>();
  h->delegate = delegate;
  h->owner = owner;
  h->priority = priority;
  h->swallows = swallows;
  h->order = ++order_;
  handlers_.push_back(std::move(h));
}

void TouchDispatcher::removeHandler(TouchDelegate* delegate) {
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
    if ((*it)->delegate == delegate) {
      (*it)->removed = true;
      handlers_.erase(it);
      return;
    }
  }
}

void TouchDispatcher::removeAllHandlers() {
  for (auto& h : handlers_) h->removed = true;
  handlers_.clear();
}

bool TouchDispatcher::hasHandler(const TouchDelegate* delegate) const {
  return std::any_of(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h->delegate == delegate; });
}

int TouchDispatcher::priorityOf(const TouchDelegate* delegate) const {
  for (const auto& h : handlers_)
    if (h->delegate == delegate) return h->priority;
  return -1;
}

std::size_t TouchDispatcher::handlerCount() const { return handlers_.size(); }

std::vector<std::shared_ptr<TouchDispatcher::Handler>> TouchDispatcher::ordered() const {
  // A snapshot: handlers added while it is dispatched are not in it, removed
  // ones are flagged and skipped.
  std::vector<std::shared_ptr<Handler>> v = handlers_;
  // Priorities 0, 5, 5 registered in that order are asked as first, third, second: the larger
  // order value wins a tie.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return a->priority != b->priority ? a->priority < b->priority : a->order > b->order;
  });
  return v;
}

void TouchDispatcher::touchBegan(int id, Vec2 viewPoint) {
  if (!enabled_) return;
  // A finger that is still down (its end was lost): its claimers get a
  // cancel first, so no stale claim takes the new touch's events.
  if (touches_.count(id)) dispatchFollowUp(id, touches_[id]->getLocationInView(), Phase::Cancelled);
  RefPtr<Touch> touch = RefPtr<Touch>::adopt(new Touch(id, viewPoint));
  touches_[id] = touch;
  for (auto& h : ordered()) {
    if (h->removed) continue;
    RefPtr<Ref> keep(h->owner);
    const bool claimed = h->delegate->onTouchBegan(touch.get());
    // A handler removed during its own callback records no claim, yet its answer still swallows
    // the touch below.
    if (claimed && !h->removed) h->claimed.push_back(id);
    if (claimed && h->swallows) break;
  }
}

void TouchDispatcher::dispatchFollowUp(int id, Vec2 viewPoint, Phase phase) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  // This reference keeps the Touch alive for the callbacks after the map entry is erased.
  RefPtr<Touch> touch = it->second;
  touch->moveTo(viewPoint);
  // Erased before the callbacks, so activeTouchCount no longer includes this finger when they run.
  if (phase != Phase::Moved) touches_.erase(it);
  for (auto& h : ordered()) {
    if (h->removed || !h->claims(id)) continue;
    RefPtr<Ref> keep(h->owner);
    // Dropped before the call, so that a claim made for the same id during the callback is not
    // wiped afterwards.
    if (phase != Phase::Moved) h->unclaim(id);
    switch (phase) {
      case Phase::Moved:
        h->delegate->onTouchMoved(touch.get());
        break;
      case Phase::Ended:
        h->delegate->onTouchEnded(touch.get());
        break;
      case Phase::Cancelled:
        h->delegate->onTouchCancelled(touch.get());
        break;
    }
  }
}

void TouchDispatcher::touchMoved(int id, Vec2 viewPoint) {
  if (enabled_) dispatchFollowUp(id, viewPoint, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, Vec2 viewPoint) {
  // While dispatch is off, the finger stays in touches_ and its claims remain; the next dispatched
  // began with the same id cancels them.
  if (enabled_) dispatchFollowUp(id, viewPoint, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, Vec2 viewPoint) {
  if (enabled_) dispatchFollowUp(id, viewPoint, Phase::Cancelled);
}

}  // namespace engine
