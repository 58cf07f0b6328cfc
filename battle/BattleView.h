// The battle layer as the battle logic sees it. The layer lives in the
// battle screen's folder, above this one, so it implements this view and
// registers itself while it exists; the logic reaches it through current().
#pragma once

namespace engine {
class Layer;
}

namespace quvora {

class BattleView {
 public:
  virtual ~BattleView() = default;

  // The battle layer itself: its touch switch takes the battle's input, and
  // the boxes the battle opens stand on it.
  virtual engine::Layer* battleLayer() = 0;
  // By Game::battleStatus, the pause dialog, the win or the loss overlay
  // comes over the battle.
  virtual void switchScene() = 0;

  // The battle layer alive now, or null outside a battle.
  static BattleView* current();
  static void setCurrent(BattleView* view);
  // Forgets `view` when it is still the current one (its destructor).
  static void unset(const BattleView* view);
};

}  // namespace quvora
