// The season-picker screen: one season layer, kept in Game::stroyLayer.
#pragma once

#include "framework/qvLayer.h"

class ModelScene : public quvora::qvScene {
 public:
  static ModelScene* create();
  bool init() override;
};
