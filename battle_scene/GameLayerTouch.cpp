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
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "state/Weapon.h"

namespace quvora {

namespace {

constexpr int kTagRefusal = 3999;
constexpr int kTagSelection = 59999;
constexpr int kTagHintBase = 30000;  // + 10 column + row

// Whether every entrance still reaches the garden.
bool everyEntranceReachable(GameMap* map) {
  bool all = true;
  if (!map->getEntryArray() || !map->targetEntry) return false;
  for (Entry* entry : *map->getEntryArray()) {  // every entrance, even after a failure
    if (AStar::pathOnMap(map, map->targetEntry->tile, entry->tile).empty()) all = false;
  }
  return all;
}

void placeSelectedProp(GameLogic* logic, GameMap* map, engine::Vec2 point) {
  const engine::Vec2 tile = map->tileCoordForPosition(point - engine::Vec2(kMapOffsetX, 0));
  const int x = static_cast<int>(tile.x);
  const int y = static_cast<int>(tile.y);
  // The right and bottom edges of the map belong to no cell: such a tap
  // keeps the selection, as one outside the map does.
  if (!isGridCell(x, y)) return;
  const unsigned cell = gridIndex(static_cast<unsigned>(x), static_cast<unsigned>(y));
  const engine::Vec2 at(static_cast<float>(x), static_cast<float>(y));
  const int half = Global::instance()->tileSize / 2;
  const engine::Vec2 centre =
      map->positionForTileCoord(at) + engine::Vec2(kMapOffsetX + static_cast<float>(half), static_cast<float>(half));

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
        const bool entrancesReach = everyEntranceReachable(map);
        if (entrancesReach && logic->monstersKeepTheirWays()) {
          logic->initProp(at);
          logic->drawPropInMap(centre);
          logic->selectedProp = -1;  // the cell stays a wall
        } else {
          logic->drawNoSelected(at);
          map->blockedGrid[cell] = 0;
          // A cut entrance stays cut; a walled-in monster moves on, so
          // that refusal holds only for now.
          if (!entrancesReach) map->noPlaceGrid[cell] = 1;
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

}  // namespace

bool GameLayer::inMapRect(engine::Vec2 point) { return quvora::onMap(point.x, point.y); }

bool GameLayer::onTouchBegan(engine::Touch* touch) {
  const engine::Vec2 point = touch->getLocation();
  if (!game || !gameLogic) return true;
  // The tutorial's gate passes every touch of a level without lessons.
  if (!gameLogic->guideTouch(point)) return true;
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
    if (!game->weapon)
      engine::log("battle: no weapon in hand; the tap does nothing");
    else
      logic->strikeAt(point);
  }

  // The HUD buttons, each by its box, whatever happened above.
  logic->hudTouch(point);
}

}  // namespace quvora
