#include "frontend/LogoScene.h"

#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"

namespace {
LogoScene::NextScreen g_next;
}

LogoScene* LogoScene::create() { return engine::createWithInit(new LogoScene()); }

int LogoScene::channelKindOf(int id) { return id > 2000 ? 0 : id == 2000 ? 1 : 2; }

void LogoScene::setNextScreen(NextScreen next) { g_next = std::move(next); }

bool LogoScene::init() {
  if (!quvora::qvScene::init()) return false;
  const int kind = channelKindOf(quvora::getChannel());
  if (Game* g = Game::getInstance()) g->channelKind = kind;
  if (engine::ColorLayer* white = engine::ColorLayer::create(engine::Rgba(255, 255, 255, 255))) addChild(white, -2);
  addTimerOnce(&LogoScene::toEntryScene, kLogoSeconds);
  return true;
}

void LogoScene::toEntryScene(float) {
  quvora::qvScene* next = g_next ? g_next() : nullptr;
  if (next) next->showInNewScene(0, 0);
}
