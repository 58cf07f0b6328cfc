// The level-grid screen: it holds the grid layer and tells the shared panels
// that the level grid opened them (Game::screenId 0). When it goes it takes
// out of the caches the pictures, frames and font pages of the grid and of
// the panels opened over it (weapon choice, mall, message boxes).
#pragma once

#include "framework/qvLayer.h"

namespace quvora {

class TollScene : public quvora::qvScene {
 public:
  ~TollScene() override;
  static TollScene* create();
  bool init() override;
};

}  // namespace quvora
