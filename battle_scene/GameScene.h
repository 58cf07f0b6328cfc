// The battle screen: one level from the countdown to the result. Its
// destructor empties the texture and frame caches of everything a battle
// loads, unless another battle replaces it (keepTextures).
#pragma once

#include <string>
#include <vector>

#include "framework/qvLayer.h"
#include "state/TipHosts.h"

namespace quvora {

class GameScene : public quvora::qvScene, public TipBattleScreen {
 public:
  // Null when the battle cannot be built (its map cannot be played).
  static GameScene* create();
  ~GameScene() override;
  bool init() override;
  // Leaving the battle waits until its saves are on the disk.
  void onExit() override;

  // Set to 1 by the screen that replaces this battle with another battle, just
  // before the replacement: the destructor then keeps the texture caches.
  int keepTextures = 0;
  void setKeepTextures(int keep) override { keepTextures = keep; }

  // The cache keys the destructor removes, in its order: texture keys and
  // (frameLists) the sprite-frame lists.
  static std::vector<std::string> releasedTextureKeys();
  static std::vector<std::string> releasedFrameLists();
  // Empties the caches of a battle's images (what the destructor does).
  static void releaseBattleTextures();
};

}  // namespace quvora
