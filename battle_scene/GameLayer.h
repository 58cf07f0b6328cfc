// The battle layer: the map at z 0 and the battle logic node at z 1. It takes
// the battle's touches (priority 1, swallowing) and puts the pause dialog or
// a result overlay over the battle.
#pragma once

#include "framework/qvLayer.h"

class GameLogic;
class GameMap;

class GameLayer : public quvora::qvLayer {
 public:
  GameLayer();
  ~GameLayer() override;

  static GameLayer* create();
  bool init() override;

  // The overlay switch: by Game::battleStatus, the pause dialog, the win or
  // the loss overlay comes over the battle.
  void switchScene();

  GameLogic* gameLogic = nullptr;  // child at z 1
  GameMap* gameMap = nullptr;      // child at z 0
};
