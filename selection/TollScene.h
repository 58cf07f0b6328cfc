// The level-grid screen: it holds the grid layer and tells the shared panels
// that the level grid opened them (Game::screenId 0).
#pragma once

#include "framework/qvLayer.h"

class TollScene : public quvora::qvScene {
 public:
  static TollScene* create();
  bool init() override;
};
