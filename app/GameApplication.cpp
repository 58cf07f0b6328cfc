#include "app/GameApplication.h"

#include "app/BattleLink.h"
#include "app/BattleWiring.h"
#include "app/FrontendFlow.h"
#include "app/OnlineWiring.h"
#include "app/ScreenWiring.h"
#include "app/entry.h"
#include "battle_scene/BattleScreens.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/save_writer.h"
#include "framework/Game.h"
#include "framework/qvScreens.h"
#include "frontend/StartupState.h"

namespace quvora {

namespace {
BattleLink* g_link = nullptr;
// A developer's start straight into a battle: mode, level (0: none).
int g_firstBattleMode = 0;
int g_firstBattleLevel = 0;
}  // namespace

void quvora::app::setFirstBattle(int mode, int level) {
  g_firstBattleMode = mode;
  g_firstBattleLevel = mode != 0 ? 1 : level;
}

BattleLink* BattleLink::current() { return g_link; }
void BattleLink::setCurrent(BattleLink* link) { g_link = link; }

GameApplication::~GameApplication() {
  engine::SaveWriter::instance().detachFromFrames();
  engine::AudioEngine::instance().end();
  engine::Director::instance().end();
}

bool GameApplication::onLaunched() {
  // The online services get their settings, device strings and shutdown
  // purge before any screen can use them.
  // No frame waits on the disk: saves go to the writer at each frame's end.
  engine::SaveWriter::instance().attachToFrames();
  quvora::app::installOnlineWiring();
  quvora::app::installBattleWiring();
  quvora::app::installScreenWiring();
  quvora::app::installFrontendFlow();
  if (g_firstBattleLevel > 0) {
    Game::setFirstScreenFactory([]() -> quvora::qvScene* {
      // The player's own progress, read as the main menu reads it, so the
      // battle plays with it and saves on top of it.
      loadStartupSettings();
      loadStartupState();
      if (g_firstBattleMode != 0) {
        game->score = 0;
        readScoresForEndlessRun();
      }
      if (quvora::qvScene* battle = quvora::openBattleStraight(g_firstBattleMode, g_firstBattleLevel)) return battle;
      return quvora::qvScreens::create<quvora::qvScene>("LogoScene");
    });
  }
  Game* g = new Game();
  g->open();
  return true;
}

void GameApplication::onBackground() {
  engine::Director::instance().pause();
  engine::AudioEngine::instance().pauseBackgroundMusic();
  pauseBattle();
  // The process may be killed in the background: what it was told is saved
  // goes to the disk first.
  engine::SaveWriter::instance().waitAll();
}

void GameApplication::pauseBattle() {
  Game* g = Game::getInstance();
  if (!g || g->inBattle != 1 || !g->battleActive) return;
  BattleLink* link = BattleLink::current();
  if (!link || !g->currentScene || !link->isBattleScreen(g->currentScene)) return;
  // The battle layer's touch is off in two cases. During the start countdown
  // the battle is live and gets its pause. Otherwise a message box, the mall
  // or the unlock box holds the battle: pausing on top of it would overwrite
  // the stop state it restores later, and the battle would stay frozen.
  engine::Layer* layer = link->battleLayer();
  if (!layer || link->covered() || (!layer->isTouchEnabled() && !link->countdownRunning())) return;

  link->stopBattle();
  g->battleStatus = 3;
  link->switchScene();
}

void GameApplication::onForeground() {
  engine::Director::instance().resume();
  engine::AudioEngine::instance().resumeBackgroundMusic();
}

}  // namespace quvora
