// The main-menu screen: it holds the main-menu layer and tells the shared
// panels that the main menu opened them (Game::screenId 2).
#pragma once

#include "framework/qvLayer.h"

class EntryScene : public quvora::qvScene {
 public:
  static EntryScene* create();
  bool init() override;

  // Set when the drop-down loaded the mall's sprite frames.
  bool mallFramesLoaded = false;
};
