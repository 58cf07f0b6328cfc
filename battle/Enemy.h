// One monster or boss of a wave. Not a node: its body sprite lives in
// GameLogic; GameLogic::enemyArray holds the only lasting reference.
#pragma once

#include "engine/base/ref.h"

class Enemy : public engine::Ref {
 public:
  ~Enemy() override = default;
};
