// The battle grid: 10 columns x 7 rows, cell (x, y) at byte x*7 + y, x from
// the left, y from the top. Cells outside it belong to no grid.
#pragma once

#include <cstdint>

namespace quvora {

constexpr unsigned kMapColumns = 10;
constexpr unsigned kMapRows = 7;
constexpr unsigned kMapCells = kMapColumns * kMapRows;

constexpr bool isGridCell(unsigned x, unsigned y) { return x < kMapColumns && y < kMapRows; }
constexpr unsigned gridIndex(unsigned x, unsigned y) { return x * kMapRows + y; }

// Grid access that keeps to the 10x7 cells: a cell outside reads as
// `outside` (blocked/occupied by default) and is never written.
constexpr bool isGridCell(int x, int y) {
  return x >= 0 && y >= 0 && isGridCell(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

inline uint8_t gridCell(const uint8_t* grid, int x, int y, uint8_t outside = 1) {
  return isGridCell(x, y) ? grid[gridIndex(static_cast<unsigned>(x), static_cast<unsigned>(y))] : outside;
}

// Returns false (and writes nothing) for a cell outside the grid.
inline bool setGridCell(uint8_t* grid, int x, int y, uint8_t value) {
  if (!isGridCell(x, y)) return false;
  grid[gridIndex(static_cast<unsigned>(x), static_cast<unsigned>(y))] = value;
  return true;
}

}  // namespace quvora
