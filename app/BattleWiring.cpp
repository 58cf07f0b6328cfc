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
  bool covered() const override {
    GameLogic* logic = battleLogic();
    return logic && logic->boxCovers() > 0;
  }
  void stopBattle() override {
    if (GameLogic* logic = battleLogic()) logic->stopBattle();
  }
  void switchScene() override {
    if (game && game->gameLayer) game->gameLayer->switchScene();
  }
};

GameBattleLink link;

}  // namespace

void installBattleWiring() { BattleLink::setCurrent(&link); }

void removeBattleWiring() {
  // Clears the link only while it is this one; a link set by someone else in the meantime stays.
  if (BattleLink::current() == &link) BattleLink::setCurrent(nullptr);
}

}  // namespace quvora::app
