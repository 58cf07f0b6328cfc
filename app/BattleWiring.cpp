#include "app/BattleWiring.h"

#include "app/BattleLink.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "framework/Game.h"

namespace quvora::app {
namespace {

GameLogic* battleLogic() { return game && game->gameLayer ? game->gameLayer->gameLogic : nullptr; }

class GameBattleLink : public BattleLink {
 public:
  bool isBattleScreen(qvScene* screen) const override { return dynamic_cast<GameScene*>(screen) != nullptr; }
  engine::Layer* battleLayer() const override { return game ? game->gameLayer : nullptr; }
  bool countdownRunning() const override {
    GameLogic* logic = battleLogic();
    return logic && logic->countdownRunning;
  }
  void disableMenus() override {
    if (GameLogic* logic = battleLogic()) logic->disEnableMenu();
  }
  bool isStopped() const override {
    GameLogic* logic = battleLogic();
    return logic && logic->isStopped;
  }
  void setStopped(bool stopped) override {
    if (GameLogic* logic = battleLogic()) logic->isStopped = stopped;
  }
  void setSavedStopped(bool stopped) override {
    if (GameLogic* logic = battleLogic()) logic->savedStopped = stopped;
  }
  void switchScene() override {
    if (game && game->gameLayer) game->gameLayer->switchScene();
  }
};

GameBattleLink link;

}  // namespace

void installBattleWiring() { BattleLink::setCurrent(&link); }

void removeBattleWiring() {
  if (BattleLink::current() == &link) BattleLink::setCurrent(nullptr);
}

}  // namespace quvora::app
