// What the background hook needs of a running battle. The battle screen
// installs the link (GameScene, GameLayer and GameLogic live in the battle
// libraries, above this one).
#pragma once

#include "engine/scene/layer.h"
#include "framework/qvLayer.h"

class BattleLink {
 public:
  virtual ~BattleLink() = default;
  // The screen is a GameScene.
  virtual bool isBattleScreen(quvora::qvScene* screen) const = 0;
  // Game::gameLayer as an engine layer (its touch switch), or null.
  virtual engine::Layer* battleLayer() const = 0;
  // GameLogic::countdownRunning: the start countdown, which keeps the battle
  // layer's touch off for its 4 s, still runs.
  virtual bool countdownRunning() const = 0;
  // GameLogic::disEnableMenu.
  virtual void disableMenus() = 0;
  // GameLogic::isStopped and GameLogic::savedStopped.
  virtual bool isStopped() const = 0;
  virtual void setStopped(bool stopped) = 0;
  virtual void setSavedStopped(bool stopped) = 0;
  // GameLayer::switchScene: the pause dialog comes in.
  virtual void switchScene() = 0;

  static BattleLink* current();
  static void setCurrent(BattleLink* link);
};
