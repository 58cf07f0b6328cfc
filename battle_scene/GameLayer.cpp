#include "battle_scene/GameLayer.h"

#include <algorithm>
#include <string>

#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

constexpr int kTagMap = 0;

}  // namespace

engine::Rgb GameLayer::backgroundColor(int mode, int level) {
  static constexpr engine::Rgb kSeasonColours[quvora::kSeasons] = {
      {148, 185, 15}, {113, 168, 11}, {229, 167, 0}, {204, 226, 241}};
  return kSeasonColours[mode != 0 ? 0 : std::clamp(quvora::seasonOf(level), 0, quvora::kSeasons - 1)];
}

std::string GameLayer::groundImage(int mode, int level) {
  const int season = mode != 0 || level < 1 ? 0 : quvora::seasonOf(level);
  return "game_bg_" + std::to_string(std::min(season, quvora::kSeasons - 1) + 1) + ".png";
}

std::string GameLayer::mapFile(int mode, int level) {
  return "map/map" + std::to_string(mode != 0 ? 99 : level) + ".tmx";
}

GameLayer::GameLayer() {
  // Registered before init makes the logic, because GameLogic reaches this layer through
  // BattleView::current().
  if (game) game->gameLayer = this;
  BattleView::setCurrent(this);
  TipBattle::setCurrent(this);
}

GameLayer::~GameLayer() {
  if (game) Game::unregister(game->gameLayer, this);
  BattleView::unset(this);
  TipBattle::unset(this);
}

GameLayer* GameLayer::create() { return engine::createWithInit(new GameLayer()); }

bool GameLayer::init() {
  if (!qvLayer::init()) return false;
  touchPriority_ = 1;
  isTouchSwallows_ = true;
  if (!game) return true;  // nothing to play: an empty layer
  const int mode = game->gameMode;
  const int level = game->level;
  Global* global = Global::instance();

  engine::ColorLayer* colour = engine::ColorLayer::create(engine::Rgba(backgroundColor(mode, level), 255));
  colour->setAnchorPoint(engine::Vec2(0, 0));
  colour->setPosition(engine::Vec2(0, 0));
  addChild(colour, 0);

  engine::Texture* ground = quvora::loadViewImage(groundImage(mode, level));
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 7; ++j) {
      engine::Sprite* cell = spriteOrPlaceholder(createGridCellSprite(ground, 1, 1, 0));
      cell->setAnchorPoint(engine::Vec2(0, 0));
      cell->setPosition(engine::Vec2(kMapOffsetX + static_cast<float>(quvora::kTileSize * i),
                                     static_cast<float>(quvora::kTileSize * j)));
      addChild(cell, 0);
    }
  }

  // Without a readable map, entrances and a garden there is no battle: the
  // caller goes back to a screen it knows instead.
  const std::string file = mapFile(mode, level);
  GameMap* map = GameMap::gameMapWithTMXFile(file);
  if (!map || !map->getEntryArray() || map->getEntryArray()->empty()) {
    engine::log("battle: the map %s cannot be played (unreadable, or without entrances or garden)", file.c_str());
    return false;
  }
  gameMap = map;
  map->setPosition(engine::Vec2(kMapOffsetX, 0));
  addChild(map, 0, kTagMap);

  game->battleStatus = 0;

  // The layer's child reference is the only one that owns the logic.
  const auto logic = engine::RefPtr<GameLogic>::adopt(new GameLogic());
  gameLogic = logic;
  addChild(logic, 1);
  logic->setEntryArray(map->getEntryArray());

  const int half = global->tileSize / 2;
  for (Entry* entry : *map->getEntryArray()) {
    engine::Sprite* portal = spriteOrPlaceholder(createFrameCellSprite("entryEffect.png", 3, 2, 0));
    portal->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    portal->setPosition(map->positionForTileCoord(entry->tile) +
                        engine::Vec2(kMapOffsetX + static_cast<float>(half), static_cast<float>(half)));
    addChild(portal, 0);
    if (engine::Animation* cycle = createFrameGridAnimation("entryEffect.png", 3, 5, 0.32f))
      portal->runAction(engine::RepeatForever::create(engine::Animate::create(cycle)));
  }

  logic->initArray();
  return true;
}

void GameLayer::registerWithTouchDispatcher() {
  // Repeats the priority and swallowing that init stores in the fields; keep the two in step.
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, 1, true);
}

// --- The boxes' view of the battle ------------------------------------------------

engine::Node* GameLayer::logicNode() { return gameLogic; }

bool GameLayer::isStopped() const { return gameLogic && gameLogic->isStopped; }

void GameLayer::setStopped(bool stopped) {
  if (gameLogic) gameLogic->isStopped = stopped;
}

bool GameLayer::savedStopped() const { return gameLogic && gameLogic->savedStopped; }

void GameLayer::setSavedStopped(bool stopped) {
  if (gameLogic) gameLogic->savedStopped = stopped;
}

void GameLayer::setMenusEnabled(bool on) {
  if (!gameLogic) return;
  if (on)
    gameLogic->enableMenu();
  else
    gameLogic->disEnableMenu();
}

void GameLayer::purchaseProp() {
  if (gameLogic) gameLogic->purchaseProp();
}

void GameLayer::purchaseWeapon() {
  if (gameLogic) gameLogic->purchaseWeapon();
}

void GameLayer::useProp(int prop) {
  if (!gameLogic) return;
  // The selection stays set for the next tap: gameTouch places a prop while selectedProp is 0 or
  // more, and otherwise strikes.
  gameLogic->selectedProp = prop;
  gameLogic->useProp(prop);
}

}  // namespace quvora
