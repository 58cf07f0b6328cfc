// Runs the actions of every node. Each target has its actions in order of
// arrival and a pause flag. The manager keeps the target alive while it has
// actions; removing a node with cleanup stops them.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"

namespace engine {

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts the action on the target at once (start values are captured now);
  // its first step comes with the next tick. A new target takes `paused`.
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllFromTarget(Node* target);
  void removeByTag(int tag, Node* target);
  Action* getByTag(int tag, Node* target) const;
  std::size_t countForTarget(Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(Node* target) const;

  void update(float dt);
  std::size_t targetCount() const { return index_.size(); }
  // Slots held, stopped ones awaiting compaction included (for tests).
  std::size_t slotCount() const;

 private:
  struct Element;
  Element* find(Node* target) const;
  // Stops and removes the first action of the target that matches.
  void removeFirst(Node* target, const std::function<bool(const Action&)>& match);
  // Empties the slot and stops its action.
  void vacate(Element* e, RefPtr<Action>& slot);
  void markDirty(Element* e);
  // Drops the stopped slots of the targets that have some.
  void compact();

  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<Node*, Element*> index_;
  std::vector<Element*> dirty_;          // targets with stopped slots
  std::vector<RefPtr<Action>> retired_;  // stopped during update, released after it
  std::size_t deadCount_ = 0;            // elements_ entries with no actions left
  bool updating_ = false;
};

}  // namespace engine
