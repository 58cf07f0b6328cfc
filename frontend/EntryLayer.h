// The main-menu layer. Its constructor registers it in Game::entryLayer.
#pragma once

#include "framework/qvLayer.h"

class EntryLayer : public quvora::qvLayer {
 public:
  EntryLayer();
  ~EntryLayer() override;
  static EntryLayer* create();
  bool init() override;
};
