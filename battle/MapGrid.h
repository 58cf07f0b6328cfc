// The battle grid: 10 columns x 7 rows, cell (x, y) at byte x*7 + y, x from
// the left, y from the top. Cells outside it belong to no grid.
#pragma once

#include <cstdint>

constexpr unsigned kMapColumns = 10;
constexpr unsigned kMapRows = 7;
constexpr unsigned kMapCells = kMapColumns * kMapRows;

constexpr bool isGridCell(unsigned x, unsigned y) { return x < kMapColumns && y < kMapRows; }
constexpr unsigned gridIndex(unsigned x, unsigned y) { return x * kMapRows + y; }
