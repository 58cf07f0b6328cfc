// Tiled maps in the TMX format (orthogonal). The description below is shared
// by the writer (writeTmx) and the engine's reader (engine/tilemap).
//
// Coordinates in this description are the engine's: objects have their
// origin at the bottom-left of the map, y up. In the file, y grows down from
// the top; the reader and the writer convert with
//     y_file = mapHeightPx − y_engine − height      (height 0 for point objects)
// where mapHeightPx = height × tileHeight.
//
// Layer data: width × height GIDs, row 0 at the top of the map, 0 = no tile.
// A GID is the tileset's firstgid + the tile's index in its tileset; the top
// three bits are the flip flags (the reader strips them).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine::formats {

// Name → value, in file order.
using Properties = std::vector<std::pair<std::string, std::string>>;

struct TmxTileset {
  int firstGid = 1;
  std::string name;
  int tileWidth = 0, tileHeight = 0;
  int spacing = 0, margin = 0;
  // Image file, relative to the map's folder, and its size in pixels.
  std::string image;
  int imageWidth = 0, imageHeight = 0;
  // Per tile (local index) properties.
  std::map<int, Properties> tileProperties;
};

struct TmxLayer {
  std::string name;
  int width = 0, height = 0;
  bool visible = true;
  float opacity = 1;
  std::vector<uint32_t> gids;
  Properties properties;
};

struct TmxObject {
  int id = 0;
  std::string name, type;
  float x = 0, y = 0, width = 0, height = 0;
  uint32_t gid = 0;
  Properties properties;
};

struct TmxObjectGroup {
  std::string name;
  std::vector<TmxObject> objects;
  Properties properties;
};

struct TmxMap {
  int width = 0, height = 0;          // in tiles
  int tileWidth = 0, tileHeight = 0;  // in pixels
  Properties properties;
  std::vector<TmxTileset> tilesets;
  std::vector<TmxLayer> layers;
  std::vector<TmxObjectGroup> objectGroups;

  int heightPx() const { return height * tileHeight; }
};

enum class TmxEncoding { Csv, Base64, Base64Zlib, Base64Gzip };

// Flip bits of a GID in the file.
constexpr uint32_t kTmxFlipMask = 0xE0000000u;

std::string tmxToXml(const TmxMap& map, TmxEncoding encoding = TmxEncoding::Csv);
bool writeTmx(const std::string& path, const TmxMap& map, TmxEncoding encoding = TmxEncoding::Csv);

}  // namespace engine::formats
