// The box that announces an unlocked prop.
#pragma once

#include "framework/qvLayer.h"

class TipLayerProp : public quvora::qvLayer {
 public:
  static TipLayerProp* create();
};
