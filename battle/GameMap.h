// The battle's tiled map: the drawn "background" layer, the hidden "meta"
// layer whose tiles carry "Collide", the entrances and the target read from
// the object group "objects", and the four 10x7 grids the battle rules, the
// battle touch and the path finder share (cell x*7 + y, see MapGrid.h).
//
// The map sits at (100, 0) in the battle layer, so it covers x 100..700,
// y 0..420. Conversions here take and give map-local pixels.
#pragma once

#include <cstdint>
#include <string>

#include "battle/MapGrid.h"
#include "battle/RetainedArray.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/tilemap/tiled_map.h"

namespace quvora {

// An entrance or the target: the object's battle-layer position
// (object x + kMapOffsetX, object y) and its tile (column, row).
class Entry : public engine::Ref {
 public:
  engine::Vec2 position;
  engine::Vec2 tile;
};

class GameMap : public engine::TiledMap {
 public:
  // The map read from `file` (a plain name such as "map/map1.tmx"),
  // autoreleased; null when the file cannot be read, its objects are
  // unreadable (see initObjects) or the map has no target.
  static GameMap* gameMapWithTMXFile(const std::string& file);

  GameMap();
  ~GameMap() override;
  // Reads the file, then extraInit; false (logged) when either fails or the
  // map has no target.
  bool init(const std::string& file);

  virtual engine::TileLayer* getbackground() { return background; }
  virtual engine::TileLayer* getbarrier() { return barrier; }
  virtual engine::TileLayer* getmeta() { return meta; }

  // Layers, meta hidden, map reset, objects; false (logged) when the objects
  // are unreadable.
  bool extraInit();
  // Map reset: blockedGrid and occupiedGrid take each cell's "Collide",
  // noPlaceGrid and propGrid become 0.
  void initArray();
  // Entrances (type 1) in object order and the target (type 2, the last one
  // read) from the group "objects". False, with one log line, when an object
  // has a "type" that is no whole number, or an entrance or the target has an
  // "x"/"y" that is no finite number or a tile outside the 10x7 grid.
  bool initObjects();
  // Whether the meta tile at the tile has "Collide" exactly "true".
  bool checkCollision(const engine::Vec2& tile);
  // The blocked cell; 1 for any cell outside the grid.
  uint8_t isBlockedPoint(unsigned x, unsigned y) const;
  // Map-local pixels to the tile under them (column, row from the top). The
  // right edge (x = 600) and the bottom edge (y = 0) give column 10 / row 7,
  // outside the grids.
  engine::Vec2 tileCoordForPosition(engine::Vec2 position) const;
  // The tile's bottom-left corner in map-local pixels.
  engine::Vec2 positionForTileCoord(engine::Vec2 tile) const;
  RetainedArray<Entry>* getEntryArray() const { return entryArray; }

  // Debugging aids, unused by the game.
  void enableAnitiAliasForEachLayer();
  void BGPostion(engine::Vec2 tile);

  engine::TileLayer* background = nullptr;
  engine::TileLayer* barrier = nullptr;  // never loaded
  engine::TileLayer* meta = nullptr;
  uint8_t blockedGrid[kMapCells] = {};
  uint8_t noPlaceGrid[kMapCells] = {};
  uint8_t propGrid[kMapCells] = {};
  uint8_t occupiedGrid[kMapCells] = {};
  engine::RefPtr<RetainedArray<Entry>> entryArray;
  engine::RefPtr<Entry> targetEntry;

 private:
  float tileW() const;
  float tileH() const;
  float rows() const;
};

}  // namespace quvora
