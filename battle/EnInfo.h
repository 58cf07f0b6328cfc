// One entry of a wave or endless round: which monster, how many, and the
// seconds gathered before it spawns.
#pragma once

#include "engine/base/ref.h"

class EnInfo : public engine::Ref {
 public:
  ~EnInfo() override = default;

  float interval = 0;  // spawn time of the entry, from the previous one
};
