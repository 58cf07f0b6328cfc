// The covers over the battle: the overlay switch (pause dialog, win and loss
// overlays under a dim layer) and the battle's stop and resume as the
// message boxes reach them.
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"
#include "state/Global.h"

namespace quvora {

using engine::Vec2;

namespace {
constexpr int kDimZ = 2;
constexpr int kOverlayZ = 6;
constexpr float kSlideSeconds = 0.2f;
}  // namespace

void GameLayer::switchScene() {
  if (!game) return;
  Global* global = Global::instance();
  engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  addChild(dim, kDimZ, kTagDim);
  game->battleActive = false;

  const float h = global->winSize.height;
  switch (game->battleStatus) {
    case 3: {
      GameMenu* dialog = GameMenu::create();
      if (!dialog) break;
      addChild(dialog, kOverlayZ);
      game->gameMenu = dialog;
      dialog->disEnableMenu();
      Global::moveToObject(dialog, dialog, &GameMenu::popBoxCallback, kSlideSeconds, Vec2(0, h), Vec2(0, 0));
      return;
    }
    case 1:
    case 2: {
      const bool won = game->battleStatus == 1;
      engine::AudioEngine::instance().playEffect(won ? "tone/success.mp3" : "tone/fail.mp3");
      game->battleResult = won ? 1 : 2;
      GameSOfFScene* overlay = GameSOfFScene::create();
      if (!overlay) break;
      addChild(overlay, kOverlayZ);
      overlay->disEnableMenu();
      if (!won) overlay->setTouchEnabled(false);
      Global::moveToObject(overlay, overlay, &GameSOfFScene::popBoxCallback, kSlideSeconds, Vec2(0, h), Vec2(0, 0));
      return;
    }
    default:
      break;
  }
  // Nothing to slide in: the dim layer stays over the battle.
  engine::log(engine::LogLevel::kError, "battle: no overlay for battle status %d", game->battleStatus);
}

void GameLayer::stopBattle() {
  if (gameLogic)
    gameLogic->stopBattle();
  else
    setTouchEnabled(false);
}

void GameLayer::resumeBattle() {
  if (gameLogic)
    gameLogic->resumeBattle();
  else
    setTouchEnabled(true);
}

}  // namespace quvora
