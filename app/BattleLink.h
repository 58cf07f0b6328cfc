// What the background hook needs of a running battle. The battle screen
// installs the link (GameScene, GameLayer and GameLogic live in the battle
// libraries, above this one).
#pragma once

#include "engine/scene/layer.h"
#include "framework/qvLayer.h"

namespace quvora {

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
  // Some cover (a message box, an unlock box, the pause dialog) stops the
  // battle now (GameLogic::stopDepth above 0).
  virtual bool covered() const = 0;
  // GameLogic::stopBattle: the battle's one stop, undone by the pause
  // dialog's resume.
  virtual void stopBattle() = 0;
  // GameLayer::switchScene: the pause dialog comes in.
  virtual void switchScene() = 0;

  static BattleLink* current();
  static void setCurrent(BattleLink* link);
};

}  // namespace quvora
