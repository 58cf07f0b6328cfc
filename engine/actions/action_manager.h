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

 private:
  struct Element;
  Element* find(Node* target) const;
  // Stops and removes the first action of the target that matches.
  void removeFirst(Node* target, const std::function<bool(const Action&)>& match);
  void compact();

  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<Node*, Element*> index_;
  bool updating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
