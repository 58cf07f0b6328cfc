// The battle layer's touch: a tap places the prop chosen on the prop bar, or
// strikes the first monster under the finger, and then reaches the HUD
// buttons (pause dialog, in-place pause, mall).
#include <cstdint>

#include "battle/AStar.h"
#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle/MapGrid.h"
#include "battle_scene/GameLayer.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "state/Weapon.h"

namespace {

constexpr float kMapLeft = 100;
constexpr float kMapWidth = 600;
constexpr float kMapHeight = 420;
constexpr int kTagRefusal = 3999;
constexpr int kTagSelection = 59999;
constexpr int kTagHintBase = 30000;  // + 10 column + row
constexpr int kTagPauseImage = 2200;
constexpr int kMallCode = 1;  // the mall opened from the battle HUD
constexpr float kHitMargin = 30;
constexpr float kAreaMargin = 100;

void playButton() { engine::AudioEngine::instance().playEffect("tone/btn.mp3"); }

bool hits(const engine::Node* node, engine::Vec2 point) { return node && node->boundingBox().containsPoint(point); }

// The battle HUD as the mall sees it: closing the mall resumes the battle.
class BattleHudHost : public quvora::qvMenuHost {
 public:
  void enableMenu() override {
    GameLayer* layer = game ? game->gameLayer : nullptr;
    if (!layer || !layer->gameLogic) return;
    layer->gameLogic->resumeNode();
    layer->gameLogic->enableMenu();
    layer->setTouchEnabled(true);
  }
  void disEnableMenu() override {
    GameLayer* layer = game ? game->gameLayer : nullptr;
    if (!layer || !layer->gameLogic) return;
    layer->gameLogic->disEnableMenu();
    layer->setTouchEnabled(false);
  }
};

BattleHudHost battleHudHost;

// Whether every entrance still reaches the garden.
bool everyEntranceReachable(GameMap* map) {
  bool all = true;
  if (!map->getEntryArray() || !map->targetEntry) return false;
  for (Entry* entry : *map->getEntryArray()) {  // every entrance, even after a failure
    AStar finder;
    finder.setMapHandler(map);
    finder.setStartPoint(map->targetEntry->tile);
    finder.setEndPoint(entry->tile);
    finder.startSearch();
    std::vector<engine::Vec2> path;
    finder.getPathList(path);
    if (path.empty()) all = false;
  }
  return all;
}

void placeSelectedProp(GameLogic* logic, GameMap* map, engine::Vec2 point) {
  const engine::Vec2 tile = map->tileCoordForPosition(point - engine::Vec2(kMapLeft, 0));
  const int x = static_cast<int>(tile.x);
  const int y = static_cast<int>(tile.y);
  // The right and bottom edges of the map belong to no cell: such a tap
  // keeps the selection, as one outside the map does.
  if (!isGridCell(x, y)) return;
  const unsigned cell = gridIndex(static_cast<unsigned>(x), static_cast<unsigned>(y));
  const engine::Vec2 at(static_cast<float>(x), static_cast<float>(y));
  const int half = Global::instance()->tileSize / 2;
  const engine::Vec2 centre =
      map->positionForTileCoord(at) + engine::Vec2(kMapLeft + static_cast<float>(half), static_cast<float>(half));

  if (map->blockedGrid[cell] == 0 && map->propGrid[cell] == 0 && map->occupiedGrid[cell] == 0) {
    const int kind = logic->selectedProp;
    if (kind >= 0 && kind <= 2) {
      logic->initProp(at);
      logic->drawPropInMap(centre);
      logic->selectedProp = -1;
    } else if (kind == 3) {
      if (map->noPlaceGrid[cell] == 1) {
        logic->drawNoSelected(at);
      } else {
        map->blockedGrid[cell] = 1;
        if (everyEntranceReachable(map)) {
          logic->initProp(at);
          logic->drawPropInMap(centre);
          logic->selectedProp = -1;  // the cell stays a wall
        } else {
          logic->drawNoSelected(at);
          map->blockedGrid[cell] = 0;
          map->noPlaceGrid[cell] = 1;  // refused at once from now on
        }
      }
    }
  }

  if (map->noPlaceGrid[cell] == 1 && logic->selectedProp >= 0 && logic->selectedProp <= 3) logic->drawNoSelected(at);

  if (map->occupiedGrid[cell] == 1) {
    logic->selectedProp = -1;
    logic->removeChildWithTag(kTagRefusal);
    logic->removeChildWithTag(kTagSelection);
    for (int c = 0; c < static_cast<int>(kMapColumns); ++c)
      for (int r = 0; r < static_cast<int>(kMapRows); ++r) logic->removeChildWithTag(kTagHintBase + 10 * c + r);
  }
}

void strike(GameLogic* logic, Weapon* weapon, Enemy* enemy, engine::Vec2 point) {
  weapon->tapPoint = point;
  weapon->isSwinging = true;
  enemy->isTapped = true;
  enemy->hitApplied = false;
  const int id = weapon->weaponId;
  enemy->stunTime = id == 3 ? 0.4f : id == 5 ? 1.0f : 0.2f;
  if (id == 7) {
    enemy->weapon7Effect = true;
    enemy->bleedTicks = 0;
    enemy->bleedTimer = 0;
    enemy->bleedDuration += 6;
  } else if (id >= 8 && id <= 10) {
    if (id == 8) enemy->weapon8Effect = true;
    if (id == 9) enemy->weapon9Effect = true;
    if (id == 10) enemy->weapon10Effect = true;
    logic->areaHitCount = 0;
    logic->areaHitMax = id == 10 ? 5 : 3;
    const engine::Rect box = enemy->body->boundingBox();
    enemy->areaRect = engine::Rect(box.origin.x - kAreaMargin, box.origin.y - kAreaMargin,
                                   box.size.width + 2 * kAreaMargin, box.size.height + 2 * kAreaMargin);
    logic->rangeHurt(enemy);
  }
  Global::playWeaponEffect(id);
}

void strikeAt(GameLogic* logic, engine::Vec2 point) {
  Weapon* weapon = game->weapon;
  if (!weapon) {
    engine::log("battle: no weapon in hand; the tap does nothing");
    return;
  }
  if (weapon->isSwinging) return;  // one swing at a time
  const float grow = static_cast<float>(Global::instance()->tileSize);
  for (Enemy* enemy : *logic->enemyArray) {
    if (enemy->isDead || !enemy->body) continue;
    const engine::Rect box = enemy->body->boundingBox();
    const engine::Rect hitBox(box.origin.x - kHitMargin, box.origin.y - kHitMargin, box.size.width + grow,
                              box.size.height + grow);
    if (hitBox.containsPoint(point)) {
      strike(logic, weapon, enemy, point);
      break;  // one monster a tap
    }
  }
  // A tap on empty ground swings at the point all the same.
  if (!logic->isStopped && !weapon->isSwinging) {
    weapon->tapPoint = point;
    weapon->isSwinging = true;
  }
}

}  // namespace

bool GameLayer::inMapRect(engine::Vec2 point) {
  return point.x >= kMapLeft && point.x <= kMapLeft + kMapWidth && point.y >= 0 && point.y <= kMapHeight;
}

bool GameLayer::onTouchBegan(engine::Touch* touch) {
  const engine::Vec2 point = touch->getLocation();
  if (!game || !gameLogic) return true;
  const bool tutorialLevel = game->gameMode == 0 && (game->level == 1 || game->level == 2);
  if (tutorialLevel && !gameLogic->guideTouch(point)) return true;
  gameTouch(point);
  return true;
}

void GameLayer::gameTouch(engine::Vec2 point) {
  GameLogic* logic = gameLogic;
  if (!logic || !game) return;
  // Keep the logic alive through the buttons: the overlays they open may
  // rearrange the battle layer.
  engine::RefPtr<GameLogic> hold(logic);

  if (logic->selectedProp >= 0) {
    if (inMapRect(point) && gameMap) placeSelectedProp(logic, gameMap, point);
  } else if (!logic->isStopped && inMapRect(point)) {
    strikeAt(logic, point);
  }

  // The HUD buttons, each by its box, whatever happened above.
  if (hits(logic->menuButton, point)) {
    playButton();
    setTouchEnabled(false);
    logic->disEnableMenu();
    logic->savedStopped = logic->isStopped;
    logic->isStopped = true;
    game->battleStatus = 3;
    switchScene();
  }

  if (hits(logic->pauseButton, point)) {
    playButton();
    logic->pauseButton->removeFromParent(true);
    logic->pauseButton = nullptr;
    if (logic->isStopped) {
      logic->isStopped = false;
      logic->drawPause();
      for (Enemy* enemy : *logic->enemyArray) enemy->isStunned = false;
      logic->showDesc();
      if (childWithTag(kTagPauseImage)) removeChildWithTag(kTagPauseImage);
    } else {
      logic->isStopped = true;
      if (logic->descPanel) {
        logic->descPanel->removeFromParent(true);
        logic->descPanel = nullptr;
      }
      engine::Texture* desc = quvora::loadViewImage("game_desc_2.png");
      engine::Sprite* image = desc ? engine::Sprite::createWithTexture(desc) : engine::Sprite::create();
      if (!desc) engine::log("battle: game_desc_2.png missing; the pause shows no picture");
      image->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      image->setPosition(engine::Vec2(400, 459));
      addChild(image, 1, kTagPauseImage);
      logic->drawPause();
    }
  }

  if (hits(logic->weaponIcon, point) || hits(logic->mallButton, point)) {
    playButton();
    logic->pauseNode();
    logic->disEnableMenu();
    setTouchEnabled(false);
    game->screenId = kMallCode;
    quvora::qvMenuHost::setForCode(kMallCode, &battleHudHost);
    if (auto* mall = quvora::qvScreens::create<quvora::qvLayer>("Mall", {.code = kMallCode})) {
      addChild(mall, 2);
    } else {
      engine::log("battle: the mall cannot open; the battle goes on");
      battleHudHost.enableMenu();
    }
  }
}
