// The main-menu screen: it holds the main-menu layer and tells the shared
// panels that the main menu opened them (Game::screenId 2). Its destructor
// purges the images of the main menu and of every panel that opens over it.
#pragma once

#include <string>
#include <vector>

#include "framework/qvLayer.h"
#include "framework/qvPicturesAhead.h"

namespace quvora {

class EntryScene : public quvora::qvScene {
 public:
  static EntryScene* create();
  ~EntryScene() override;
  bool init() override;

  // Set when the drop-down loaded the mall's sprite frames.
  bool mallFramesLoaded = false;

  // The pictures its build shows (texture-cache keys): the screen before
  // asks for them ahead.
  static std::vector<std::string> pictures();

 private:
  // The loading screen's pictures, asked for as the menu is built: its
  // story and endless buttons open it at once.
  quvora::qvPicturesAhead loadingAhead_;
};

}  // namespace quvora
