/*
 * Keeps a list of key delegates and offers each key press to all that are still registered.
 * Removal both flags the shared entry and drops it from the list, so a delivery already running
 * can see it.
 */
#include "engine/input/keys.h"

#include <algorithm>

namespace engine {

void KeyDispatcher::addDelegate(KeyDelegate* delegate, Ref* owner) {
  if (!delegate || hasDelegate(delegate)) return;
  auto e = std::make_shared<Entry>();
  e->delegate = delegate;
  e->owner = owner;
  delegates_.push_back(std::move(e));
}

void KeyDispatcher::removeDelegate(KeyDelegate* delegate) {
  for (auto it = delegates_.begin(); it != delegates_.end(); ++it) {
    if ((*it)->delegate == delegate) {
      (*it)->removed = true;
      delegates_.erase(it);
      return;
    }
  }
}

bool KeyDispatcher::hasDelegate(const KeyDelegate* delegate) const {
  return std::any_of(delegates_.begin(), delegates_.end(), [&](const auto& e) { return e->delegate == delegate; });
}

std::size_t KeyDispatcher::delegateCount() const { return delegates_.size(); }

bool KeyDispatcher::dispatch(Key key) {
  // Copying the shared pointers keeps the loop valid while callbacks add or remove delegates.
  const auto snapshot = delegates_;
  bool handled = false;
  for (const auto& e : snapshot) {
    if (e->removed) continue;
    RefPtr<Ref> keep(e->owner);
    // There is no early stop: a delegate that handles the key does not hide it from later ones.
    handled |= key == Key::Back ? e->delegate->onBackKey() : e->delegate->onMenuKey();
  }
  return handled;
}

}  // namespace engine
