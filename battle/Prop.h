// A ground prop placed on the map (trap, ground spikes, bomb, roadblock).
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "framework/GameConstants.h"

namespace engine {
class Sprite;
}

namespace quvora {

class Prop : public engine::Ref {
 public:
  // The ground kinds read as Prop::kTrap .. Prop::kRoadblock.
  using enum quvora::PropKind;

  // Lets go of the sprite (its parent keeps it on the map).
  ~Prop() override;

  // Kind 1: damage 350 and 3 uses; kind 2: damage 251.
  void init(int k) {
    kind = k;
    if (k == kSpikes) {
      damage = 350;
      uses = 3;
    } else if (k == kBomb) {
      damage = 251;
    }
  }

  // Moves the prop (and its sprite) to a point.
  void setPropPos(engine::Vec2 point);
  // Holds the sprite until destroy() or the end of the record.
  void setSprite(engine::Sprite* s);
  // Removes the sprite from its parent, with cleanup, and forgets it.
  void destroy();
  bool isHaveEnemy() const { return true; }

  int kind = 0;
  int damage = 0;
  int uses = 0;
  bool isSprung = false;    // trap holding a monster; bomb fired; spikes out of uses
  bool isConsumed = false;  // used up: removed by the next removeProp
  bool isRemoved = false;
  bool explosionShown = false;
  engine::RefPtr<engine::Sprite> sprite;  // set through setSprite
  engine::Vec2 tile;                      // cell (column, row)
  engine::Vec2 position;                  // the cell's centre in battle-layer pixels
};

}  // namespace quvora
