// The season picker layer. Its constructor registers it in Game::stroyLayer.
#pragma once

#include "framework/qvLayer.h"

class StroyLayer : public quvora::qvLayer {
 public:
  StroyLayer();
  ~StroyLayer() override;
  static StroyLayer* create();
  bool init() override;
};
