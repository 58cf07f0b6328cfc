// A ground prop placed on the map (trap, ground spikes, bomb, roadblock).
#pragma once

#include "engine/base/ref.h"

class Prop : public engine::Ref {
 public:
  ~Prop() override = default;
};
