// The resource manifest (tools/resources/manifest.tsv): one row per file of
// the generated resource tree, plus the texts the bitmap fonts must cover
// (tools/resources/texts.tsv). Shared by the generator and its tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace resgen {

enum class Kind {
  Image,         // a whole picture
  Grid,          // a picture cut into cols x rows equal cells
  Frame,         // a picture packed into a sprite-frame list's page
  SpriteFrames,  // a sprite-frame list (.plist)
  AtlasPage,     // the page image of a sprite-frame list
  BitmapFont,    // a .fnt file
  FontPage,      // the page image of a .fnt
  Map,           // a .tmx map
  Tileset,       // a tile sheet of the maps
  Particle,      // a particle definition
  Effect,        // a sound effect
  Music,         // a music track
  Optional,      // a name the game mentions but never loads: no file
  NamedAnim,     // an animation-cache entry: no file
  SystemFont,    // the TrueType font the labels use: not part of the tree
};

struct Entry {
  std::string path;  // for frames: "<list>.plist:<frame name>"
  Kind kind = Kind::Image;
  std::string kindText;
  int cols = 1, rows = 1;
  int width = 0, height = 0;
  std::string style;
  std::string data;
  int line = 0;  // line in the manifest, for messages

  // For frames: the list path and the frame name.
  std::string frameList() const;
  std::string frameName() const;
  // Cells of a picture (cols * rows).
  int cellCount() const { return cols * rows; }
  int cellWidth() const { return cols > 0 ? width / cols : 0; }
  int cellHeight() const { return rows > 0 ? height / rows : 0; }
  // The data split at '|'.
  std::vector<std::string> captions() const;
  // Whether the generator writes a file for this row.
  bool producesFile() const;
};

struct Manifest {
  std::vector<Entry> entries;
  const Entry* find(const std::string& path) const;
  std::vector<const Entry*> ofKind(Kind kind) const;
  // Frames of the list at `listPath`, in manifest order.
  std::vector<const Entry*> framesOf(const std::string& listPath) const;
};

// Parses the manifest; problems are appended to `errors` (one line each).
Manifest parseManifest(const std::string& text, std::vector<std::string>& errors);
bool loadManifest(const std::string& path, Manifest& out, std::vector<std::string>& errors);

// font ("fnt/brim.fnt" or "ttf") -> its texts with "\n" turned into line breaks.
using TextTable = std::map<std::string, std::vector<std::string>>;
bool loadTexts(const std::string& path, TextTable& out, std::vector<std::string>& errors);

// UTF-8 helpers.
std::vector<uint32_t> decodeUtf8(const std::string& s);
std::string encodeUtf8(uint32_t cp);
// The code points a text needs from a font: every character except line
// breaks; a number placeholder (%d, %i, %02d, %lli ...) needs the digits 0-9.
std::vector<uint32_t> codePointsOfText(const std::string& text);

// Shared file helpers.
std::optional<std::string> readFile(const std::string& path);

// Map layouts: 10 x 7 cells, rows top-down joined by '/'.
struct MapLayout {
  int cols = 0, rows = 0;
  std::vector<std::string> cells;  // rows, row 0 at the top
  struct Cell {
    int c = 0, r = 0;
  };
  Cell target{-1, -1};
  std::vector<Cell> entrances;  // by entrance index
  bool wall(int c, int r) const { return cells[r][c] == '#'; }
};
bool parseMapLayout(const std::string& data, MapLayout& out, std::string& error);
// Checks the level rules: a target with its 3x3 block free of walls and
// entrances, entrances on free cells reachable from the target by
// 4-neighbour steps, and for level 1 the roadblock cell (8,4). Returns the
// problems found (empty = playable).
std::vector<std::string> checkMapLayout(const MapLayout& map, int level);
// Shortest 4-neighbour path length from `from` to `to` over free cells, with
// `extraWall` (c, r) also blocked when set; -1 when there is no path.
int pathLength(const MapLayout& map, MapLayout::Cell from, MapLayout::Cell to,
               std::optional<MapLayout::Cell> extraWall = std::nullopt);

}  // namespace resgen
