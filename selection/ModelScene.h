// The season-picker screen: one season layer, kept in Game::stroyLayer. It
// takes its pictures out of the texture cache when it goes.
#pragma once

#include "framework/qvLayer.h"

namespace quvora {

class ModelScene : public quvora::qvScene {
 public:
  ~ModelScene() override;
  static ModelScene* create();
  bool init() override;
};

}  // namespace quvora
