// Path searches on the 10x7 battle grid, in nanoseconds per call.
#include <benchmark/benchmark.h>

#include <vector>

#include "battle/AStar.h"

using quvora::AStar;
using quvora::gridIndex;
using quvora::kMapCells;
using quvora::kMapColumns;
using quvora::kMapRows;

namespace {

using engine::Vec2;

size_t runSearch(const uint8_t* grid, Vec2 start, Vec2 goal) {
  AStar* finder = new AStar;
  finder->setBlockedGrid(grid);
  finder->setStartPoint(start);
  finder->setEndPoint(goal);
  finder->startSearch();
  std::vector<Vec2> points;
  finder->getPathList(points);
  delete finder;
  return points.size();
}

void BM_SearchEmptyMap(benchmark::State& state) {
  uint8_t grid[kMapCells] = {};
  for (auto _ : state) benchmark::DoNotOptimize(runSearch(grid, {0, 3}, {9, 3}));
}
BENCHMARK(BM_SearchEmptyMap)->Unit(benchmark::kNanosecond);

// Walls in columns 1, 3, 5, 7 with their gaps at alternate ends.
void BM_SearchMaze(benchmark::State& state) {
  uint8_t grid[kMapCells] = {};
  for (unsigned x = 1; x < kMapColumns; x += 2) {
    const unsigned gap = (x / 2) % 2 == 0 ? kMapRows - 1 : 0;
    for (unsigned y = 0; y < kMapRows; ++y)
      if (y != gap && x < 9) grid[gridIndex(x, y)] = 1;
  }
  for (auto _ : state) benchmark::DoNotOptimize(runSearch(grid, {0, 0}, {9, 0}));
}
BENCHMARK(BM_SearchMaze)->Unit(benchmark::kNanosecond);

// The roadblock test: a candidate cell blocked for the moment, then a search
// from the target to each of four entrances.
void BM_RoadblockTest(benchmark::State& state) {
  uint8_t grid[kMapCells] = {};
  const Vec2 target(8, 3);
  const Vec2 entrances[] = {{0, 0}, {0, 6}, {4, 0}, {4, 6}};
  for (auto _ : state) {
    grid[gridIndex(5, 3)] = 1;
    bool allReached = true;
    for (Vec2 e : entrances) allReached = allReached && runSearch(grid, target, e) > 0;
    grid[gridIndex(5, 3)] = 0;
    benchmark::DoNotOptimize(allReached);
  }
}
BENCHMARK(BM_RoadblockTest)->Unit(benchmark::kNanosecond);

}  // namespace
