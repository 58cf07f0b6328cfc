// The battle layer: the map at z 0 and the battle logic node at z 1. It takes
// the battle's touches (priority 1, swallowing) and puts the pause dialog or
// a result overlay over the battle. It is the battle logic's view of its
// layer and the message boxes' view of the battle, registered as both while
// it exists.
#pragma once

#include <string>

#include "battle/BattleView.h"
#include "engine/base/color.h"
#include "framework/qvLayer.h"
#include "state/TipHosts.h"

namespace quvora {

class GameLogic;
class GameMap;

class GameLayer : public quvora::qvLayer, public BattleView, public TipBattle {
 public:
  GameLayer();
  ~GameLayer() override;

  // Null when the level's map cannot be played.
  static GameLayer* create();
  bool init() override;
  // Priority 1, swallowing.
  void registerWithTouchDispatcher() override;

  // The battle's ground: colour, tile image and map file of a story level
  // (mode 0) or of any endless round (mode 1).
  static engine::Rgb backgroundColor(int mode, int level);
  static std::string groundImage(int mode, int level);
  static std::string mapFile(int mode, int level);

  // The overlay switch: by Game::battleStatus, the pause dialog, the win or
  // the loss overlay comes over the battle.
  void switchScene() override;

  // BattleView and TipBattle.
  engine::Layer* battleLayer() override { return this; }
  engine::Node* logicNode() override;
  bool isStopped() const override;
  void setStopped(bool stopped) override;
  bool savedStopped() const override;
  void setSavedStopped(bool stopped) override;
  void setMenusEnabled(bool on) override;
  void purchaseProp() override;
  void purchaseWeapon() override;
  void useProp(int prop) override;

  // The battle's touch: converted to screen points, offered to the story
  // tutorial on levels 1 and 2, then to gameTouch. Every touch is claimed.
  bool onTouchBegan(engine::Touch* touch) override;
  // A tap: prop placement or a strike on the map, then the HUD buttons.
  void gameTouch(engine::Vec2 point);
  // The map rectangle x 100..700, y 0..420, edges included.
  static bool inMapRect(engine::Vec2 point);

  GameLogic* gameLogic = nullptr;  // child at z 1
  GameMap* gameMap = nullptr;      // child at z 0

  // --- Covers over the battle (GameLayerOverlays.cpp) -----------------------
  // The dim layer under the pause dialog and the result overlays.
  static constexpr int kTagDim = 100;
  // The battle's one stop and resume (GameLogic::stopBattle / resumeBattle);
  // without a logic node only this layer's touch goes off and on.
  void stopBattle() override;
  void resumeBattle() override;
};

}  // namespace quvora
