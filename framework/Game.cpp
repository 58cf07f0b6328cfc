#include "framework/Game.h"

#include "engine/base/log.h"
#include "framework/qvLayer.h"

namespace quvora {

Game* game = nullptr;
int Game::iCurrentDay = 1;

namespace {
Game::ScreenFactory g_firstScreen;
}

Game::Game() { game = this; }

// Destroying an older Game after a newer one was built leaves the global on the newer.
Game::~Game() {
  if (game == this) game = nullptr;
}

Game* Game::getInstance() { return game; }

engine::Sprite* Game::create() { return engine::Sprite::create(); }

void Game::setFirstScreenFactory(ScreenFactory factory) { g_firstScreen = std::move(factory); }

engine::Scene* Game::initScene() {
  engine::Scene* root = engine::Scene::create();
  quvora::qvScene* first = g_firstScreen ? g_firstScreen() : nullptr;
  // A missing factory and one that returns null both end here.
  if (!first) {
    engine::log("Game: no first screen, starting on an empty one");
    first = quvora::qvScene::create();
  }
  if (root && first) {
    root->addChild(first);
    currentScene = first;
  }
  return root;
}

}  // namespace quvora
