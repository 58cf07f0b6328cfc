// A scene: a window-sized node whose position is its bottom-left corner.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // A scene that keeps the one it replaces on stage and takes it off itself
  // (slide transitions); the director then leaves the outgoing scene alone.
  virtual bool takesOverOutgoingScene() const { return false; }
};

}  // namespace engine
