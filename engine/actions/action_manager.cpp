#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace engine {

struct ActionManager::Element {
  RefPtr<Node> target;
  std::vector<RefPtr<Action>> actions;  // removed slots are null until compaction
  bool paused = false;
  bool dead = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  // Nodes still holding actions are released here; their destructors find
  // the manager empty.
  auto elements = std::move(elements_);
  index_.clear();
  elements.clear();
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
          slot = nullptr;
          dirty_ = true;
          action->stop();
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
      RefPtr<Action> keep = std::move(slot);
      slot = nullptr;
      dirty_ = true;
      keep->stop();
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
  dirty_ = true;
  for (auto& a : removed) a->stop();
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
  const std::size_t ne = elements_.size();
  for (std::size_t i = 0; i < ne; ++i) {
    Element* e = elements_[i].get();
    if (e->paused) continue;
    RefPtr<Node> keepTarget = e->target;
    const std::size_t na = e->actions.size();
    for (std::size_t j = 0; j < na && !e->paused; ++j) {
      RefPtr<Action> a = e->actions[j];
      if (!a) continue;
      a->step(dt);
      // The step may have removed the action (or everything) already.
      if (j < e->actions.size() && e->actions[j].get() == a.get() && a->isDone()) {
        e->actions[j] = nullptr;
        dirty_ = true;
        a->stop();
      }
    }
  }
  updating_ = false;
  compact();
}

void ActionManager::compact() {
  if (!dirty_) return;
  dirty_ = false;
  std::vector<std::unique_ptr<Element>> gone;
  for (auto& el : elements_) {
    std::erase_if(el->actions, [](const auto& a) { return !a; });
    if (el->actions.empty()) {
      index_.erase(el->target.get());
      gone.push_back(std::move(el));
    }
  }
  std::erase_if(elements_, [](const auto& el) { return !el; });
  // Releasing the targets last: a node destroyed here may call back into the
  // manager, which is consistent by now.
  gone.clear();
}

}  // namespace engine
