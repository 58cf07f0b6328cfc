// The main-menu screen: it holds the main-menu layer and tells the shared
// panels that the main menu opened them (Game::screenId 2). Its destructor
// purges the images of the main menu and of every panel that opens over it.
#pragma once

#include "framework/qvLayer.h"

namespace quvora {

class EntryScene : public quvora::qvScene {
 public:
  static EntryScene* create();
  ~EntryScene() override;
  bool init() override;

  // Set when the drop-down loaded the mall's sprite frames.
  bool mallFramesLoaded = false;
};

}  // namespace quvora
