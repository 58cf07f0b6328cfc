// One entry of a wave or endless round: which monster, how many, and the
// seconds gathered before it spawns.
#pragma once

#include "engine/base/ref.h"

namespace quvora {

class EnInfo : public engine::Ref {
 public:
  ~EnInfo() override = default;

  int kind = 0;        // monster kind 0..23, or boss kind 0..7 when isBoss
  int hitPoints = 0;   // the table value truncated
  float interval = 0;  // spawn time of the entry, from the previous one
  int speed = 0;       // points per second: the table's factor x 60, truncated
  int quantity = 1;    // monsters in the entry; always 1
  bool isBoss = false;
};

}  // namespace quvora
