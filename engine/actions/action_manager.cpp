#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace engine {

struct ActionManager::Element {
  RefPtr<Node> target;
  std::vector<RefPtr<Action>> actions;  // removed slots are null until compaction
  bool paused = false;
  bool dead = false;    // no actions left; swept from the list later
  bool queued = false;  // waits in dirty_ for compaction
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  // Nodes still holding actions are released here; their destructors find
  // the manager empty.
  auto elements = std::move(elements_);
  index_.clear();
  dirty_.clear();
  elements.clear();
}

void ActionManager::markDirty(Element* e) {
  if (e->queued) return;
  e->queued = true;
  dirty_.push_back(e);
}

void ActionManager::vacate(Element* e, RefPtr<Action>& slot) {
  RefPtr<Action> a = std::move(slot);
  slot = nullptr;
  markDirty(e);
  a->stop();
  // While the manager steps its actions none of them dies: the one being
  // stepped may be the one stopped here.
  if (updating_) retired_.push_back(std::move(a));
}

ActionManager::Element* ActionManager::find(Node* target) const {
  auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  RefPtr<Action> keep(action);
  // An action run again while it still runs leaves its old slot: one object,
  // one slot, however often a callback restarts it.
  if (Node* old = action->getTarget()) {
    if (Element* oe = find(old)) {
      for (auto& slot : oe->actions) {
        if (slot.get() == action) {
          vacate(oe, slot);
          break;
        }
      }
    }
  }
  Element* e = find(target);
  if (!e) {
    auto el = std::make_unique<Element>();
    el->target = target;
    el->paused = paused;
    e = el.get();
    elements_.push_back(std::move(el));
    index_[target] = e;
  }
  e->actions.emplace_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeFirst(Node* target, const std::function<bool(const Action&)>& match) {
  Element* e = find(target);
  if (!e) return;
  for (auto& slot : e->actions) {
    if (slot && match(*slot)) {
      vacate(e, slot);
      break;
    }
  }
  if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
  if (action) removeFirst(action->getTarget(), [action](const Action& a) { return &a == action; });
}

void ActionManager::removeAllFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  std::vector<RefPtr<Action>> removed;
  for (auto& slot : e->actions) {
    if (slot) removed.push_back(std::move(slot));
    slot = nullptr;
  }
  markDirty(e);
  for (auto& a : removed) a->stop();
  if (updating_)
    for (auto& a : removed) retired_.push_back(std::move(a));
  if (!updating_) compact();
}

void ActionManager::removeByTag(int tag, Node* target) {
  removeFirst(target, [tag](const Action& a) { return a.getTag() == tag; });
}

Action* ActionManager::getByTag(int tag, Node* target) const {
  Element* e = find(target);
  if (!e) return nullptr;
  for (const auto& slot : e->actions)
    if (slot && slot->getTag() == tag) return slot.get();
  return nullptr;
}

std::size_t ActionManager::countForTarget(Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  return static_cast<std::size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](const auto& a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
  Element* e = find(target);
  return e && e->paused;
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Plain pointers: nothing the manager holds is released before the end of
  // the update (removed actions wait in retired_, emptied targets in their
  // elements, and elements are swept only in compact()).
  const std::size_t ne = elements_.size();
  for (std::size_t i = 0; i < ne; ++i) {
    Element* e = elements_[i].get();
    if (e->paused || e->dead) continue;
    const std::size_t na = e->actions.size();
    for (std::size_t j = 0; j < na && !e->paused; ++j) {
      Action* a = e->actions[j].get();
      if (!a) continue;
      a->step(dt);
      // The step may have removed the action (or everything) already.
      if (e->actions[j].get() == a && a->isDone()) vacate(e, e->actions[j]);
    }
  }
  updating_ = false;
  compact();
  // Released last: an action's end may release a node that calls back.
  retired_.clear();
}

void ActionManager::compact() {
  if (dirty_.empty()) return;
  std::vector<RefPtr<Node>> gone;
  // Only the targets that lost actions are looked at.
  for (std::size_t k = 0; k < dirty_.size(); ++k) {
    Element* e = dirty_[k];
    e->queued = false;
    std::erase_if(e->actions, [](const auto& a) { return !a; });
    if (e->actions.empty() && !e->dead) {
      index_.erase(e->target.get());
      e->dead = true;
      ++deadCount_;
      gone.push_back(std::move(e->target));
    }
  }
  dirty_.clear();
  // Dead elements are swept once they are half the list, so removing many
  // targets one by one stays linear overall.
  if (deadCount_ > 0 && (deadCount_ * 2 > elements_.size() || deadCount_ == elements_.size())) {
    std::erase_if(elements_, [](const auto& el) { return el->dead; });
    deadCount_ = 0;
  }
  // Releasing the targets last: a node destroyed here may call back into the
  // manager, which is consistent by now.
  gone.clear();
}

std::size_t ActionManager::slotCount() const {
  std::size_t n = 0;
  for (const auto& el : elements_) n += el->actions.size();
  return n;
}

}  // namespace engine
