// The box that announces an unlocked prop: in the first wave of story level
// 1 (the roadblock) and after a won level with a prop-unlock tip pending. Its
// one button lets the battle run again; after a win it then hands over to the
// weapon-unlock box when this level also unlocks a weapon, or goes on with
// the button the player pressed on the win screen.
//
// Callers add it to the battle layer at z 1 after pausing the battle logic
// node, switching the prop bar off and the battle layer's touch off.
#pragma once

#include <string>
#include <vector>

#include "framework/qvLayer.h"

namespace engine {
class Ref;
}

namespace quvora {

class TipLayerProp : public quvora::qvLayer {
 public:
  static constexpr int kPropCount = 8;
  // By prop index (0 for the first wave of level 1, otherwise the level):
  // the cell of "prop.png" and the name shown.
  static const int propIconIndex[kPropCount];
  static const char* const propName[kPropCount];

  static TipLayerProp* create();
  bool init() override;
  void menuCallback(engine::Ref* sender);

  // The prop index the box shows now; outside 0..7 it shows no prop.
  static int propIndex();
  // The weapon 1..10 that this level unlocks, or 0.
  static int weaponUnlockedAt(int level);
  // The pictures the box shows (texture-cache keys), its font's pages
  // included: a screen that will open it can ask for them ahead.
  static std::vector<std::string> pictures();
};

}  // namespace quvora
