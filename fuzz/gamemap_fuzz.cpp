// Fuzzes the battle's map reader: arbitrary text loaded as a level map the
// way the battle loads it (its tileset images exist). A map it accepts keeps
// every entrance and the target on the 10x7 grid and its grids hold 0 or 1,
// and the route from each entrance to the target, when there is one, runs
// from the target back to the entrance in steps of one open cell.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/GameMap.h"
#include "engine/base/log.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"

using quvora::AStar;
using quvora::Entry;
using quvora::GameMap;
using quvora::kMapCells;
using quvora::kMapColumns;
using quvora::kMapRows;

namespace {

engine::testing::HeadlessFixture& fixture() {
  static auto* fx = [] {
    auto* f = new engine::testing::HeadlessFixture();
    f->runScene();
    for (const char* name : {"map_spring.png", "map_summer.png", "map_autumn.png", "map_winter.png", "objects.png",
                             "object.png", "meta_tiles.png", "s.png"})
      engine::formats::writePng(f->resourceRoot() + "map/" + name,
                                engine::formats::Image(240, 60, engine::Rgba(0, 128, 0, 255)));
    return f;
  }();
  return *fx;
}

bool onGrid(const engine::Vec2& tile) {
  return tile.x >= 0 && tile.x < kMapColumns && tile.y >= 0 && tile.y < kMapRows &&
         tile.x == static_cast<float>(static_cast<int>(tile.x)) &&
         tile.y == static_cast<float>(static_cast<int>(tile.y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  engine::testing::HeadlessFixture& fx = fixture();
  fx.log().clear();
  engine::formats::writeFile(fx.resourceRoot() + "map/f.tmx", std::string(reinterpret_cast<const char*>(data), size));
  GameMap* map = GameMap::gameMapWithTMXFile("map/f.tmx");
  if (map) {
    if (!map->targetEntry || !map->getEntryArray()) __builtin_trap();
    if (!onGrid(map->targetEntry->tile)) __builtin_trap();
    for (Entry* entry : *map->getEntryArray())
      if (!onGrid(entry->tile)) __builtin_trap();
    for (unsigned i = 0; i < kMapCells; ++i)
      if (map->blockedGrid[i] > 1 || map->occupiedGrid[i] != map->blockedGrid[i] || map->noPlaceGrid[i] ||
          map->propGrid[i])
        __builtin_trap();
    (void)map->isBlockedPoint(static_cast<unsigned>(map->targetEntry->tile.x),
                              static_cast<unsigned>(map->targetEntry->tile.y));
    for (Entry* entry : *map->getEntryArray()) {
      const std::vector<engine::Vec2> path = AStar::pathOnMap(map, entry->tile, map->targetEntry->tile);
      if (path.empty()) continue;
      if (!(path.front() == map->targetEntry->tile) || !(path.back() == entry->tile)) __builtin_trap();
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float step = std::fabs(path[i].x - path[i + 1].x) + std::fabs(path[i].y - path[i + 1].y);
        if (step != 1.0f || !onGrid(path[i])) __builtin_trap();
        if (map->isBlockedPoint(static_cast<unsigned>(path[i].x), static_cast<unsigned>(path[i].y))) __builtin_trap();
      }
    }
  }
  fx.step(1);  // lets the autoreleased map go (the few tileset textures stay cached)
  return 0;
}
