// Tiled maps: a node holding one TileLayer child per layer of a TMX file
// (in file order), the tilesets' textures, tile properties and object
// groups. Subclasses (the game's map) override load() and call the base.
//
// Tile coordinates have row 0 at the top of the map; the map node's own
// coordinates are the engine's (origin bottom-left), its content size is
// (columns × tile width, rows × tile height). Objects are dictionaries of
// text: their attributes "name", "type", "x", "y", "width", "height" merged
// with their properties (properties win), with y in engine coordinates
// (y = mapHeightPx − y_file − height).
//
// Tileset images go through the texture cache keyed by the map file's
// folder + the image name ("map/map1.tmx" + "map_spring.png" →
// "map/map_spring.png").
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/formats/tmx.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

using TextDict = std::map<std::string, std::string>;

class TiledMap;

class TileLayer : public Node {
 public:
  const std::string& layerName() const { return name_; }
  // Columns × rows.
  Size layerSize() const { return Size(static_cast<float>(cols_), static_cast<float>(rows_)); }
  // The GID at a tile (flip bits stripped), 0 for none or outside the layer.
  uint32_t tileIdAt(int col, int row) const;
  // A position past the layer (or not a number) is outside it.
  uint32_t tileIdAt(Vec2 tile) const {
    const float col = std::floor(tile.x), row = std::floor(tile.y);
    if (!(col >= 0 && row >= 0 && col < static_cast<float>(cols_) && row < static_cast<float>(rows_))) return 0;
    return tileIdAt(static_cast<int>(col), static_cast<int>(row));
  }
  const formats::Properties& properties() const { return properties_; }

  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 private:
  friend class TiledMap;
  TiledMap* map_ = nullptr;  // the owning map (a parent outlives its children's drawing)
  std::string name_;
  int cols_ = 0, rows_ = 0;
  std::vector<uint32_t> gids_;
  formats::Properties properties_;
};

struct ObjectGroup {
  std::string name;
  // In file order.
  std::vector<TextDict> objects;
  TextDict properties;
  // The first object with that "name", or null.
  const TextDict* objectNamed(const std::string& name) const;
};

class TiledMap : public Node {
 public:
  // Autoreleased; null when the map cannot be loaded (logged).
  static TiledMap* create(const std::string& path);

  // Reads the map, its tilesets' images and builds the layers. Returns false
  // (with a log line naming the file and the reason) on any failure; the
  // map is then left empty.
  virtual bool load(const std::string& path);

  const std::string& file() const { return file_; }
  // Columns × rows, and the tile size in pixels.
  Size mapSize() const;
  Size tileSize() const;

  // The layer node, or null.
  TileLayer* layer(const std::string& name) const;
  const std::vector<TileLayer*>& layers() const { return layerList_; }
  // The properties of a tile, or null when it has none.
  const TextDict* tileProperties(uint32_t gid) const;
  // The group, or null.
  const ObjectGroup* objectGroup(const std::string& name) const;
  const TextDict& properties() const { return properties_; }

  // Linear (true) or nearest sampling on every tileset texture.
  void setAntiAlias(bool on);

  const formats::TmxMap& description() const { return desc_; }

 private:
  friend class TileLayer;
  struct TilesetRuntime {
    int firstGid = 1;
    int tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, columns = 0, rows = 0;
    RefPtr<Texture> texture;
  };
  // The tileset of a GID and its texture rectangle; false when no tileset
  // has that tile.
  bool tileRect(uint32_t gid, const TilesetRuntime*& ts, Rect& rect) const;
  void clear();

  std::string file_;
  formats::TmxMap desc_;
  std::vector<TilesetRuntime> tilesets_;
  std::map<uint32_t, TextDict> tileProps_;
  std::vector<ObjectGroup> groups_;
  std::vector<TileLayer*> layerList_;  // children, in file order
  TextDict properties_;
};

}  // namespace engine
