#pragma once
#include <cstdint>
#include "battle/MapGrid.h"
class GameMap {
 public:
  uint8_t isBlockedPoint(unsigned x, unsigned y) const { return isGridCell(x, y) ? blockedGrid[gridIndex(x, y)] : 1; }
  uint8_t blockedGrid[kMapCells] = {};
};
