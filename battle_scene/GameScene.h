// The battle screen: one level from the countdown to the result.
#pragma once

#include "framework/qvLayer.h"
#include "state/TipHosts.h"

class GameScene : public quvora::qvScene, public TipBattleScreen {
 public:
  static GameScene* create();
  bool init() override;

  // Set to 1 by the screen that replaces this battle with another battle, just
  // before the replacement: the destructor then keeps the texture caches.
  int keepTextures = 0;
  void setKeepTextures(int keep) override { keepTextures = keep; }
};
