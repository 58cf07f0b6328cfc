// A scene: a window-sized node whose position is its bottom-left corner.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
};

}  // namespace engine
