// The level grid layer: the eight levels of one season. Its constructor
// registers it in Game::tollgate.
#pragma once

#include "framework/qvLayer.h"

class Tollgate : public quvora::qvLayer {
 public:
  Tollgate();
  ~Tollgate() override;
  static Tollgate* create();
  bool init() override;
};
