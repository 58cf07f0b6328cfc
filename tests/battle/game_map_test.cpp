#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "battle/AStar.h"
#include "battle/GameMap.h"
#include "engine/formats/formats.h"
#include "engine/platform/file_utils.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"

using quvora::AStar;
using quvora::Entry;
using quvora::Game;
using quvora::GameMap;
using quvora::gridCell;
using quvora::gridIndex;
using quvora::kMapCells;
using quvora::RetainedArray;
using quvora::setGridCell;

namespace {

using engine::Vec2;
namespace fmt = engine::formats;

// With 60 px tiles the map is 600 by 420 px, the limits that the position tables below work
// against.
constexpr int kCols = 10, kRows = 7;

// Meta tiles: gid 2 "true", 3 "True", 4 "1", 5 no properties.
constexpr uint32_t kTrue = 2, kTitle = 3, kOne = 4, kBare = 5;

struct MapObject {
  const char* type;  // null: no "type" at all
  float x, y;        // engine coordinates (origin bottom-left)
};

class GameMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    fx->runScene();
    // The pictures have to exist before a map is loaded. The meta picture is 240 px wide, four
    // tiles of 60, one for each of the gids 2 to 5.
    ASSERT_TRUE(fmt::writePng(fx->resourceRoot() + "map/ground.png", fmt::Image(60, 60, {0, 128, 0, 255})));
    ASSERT_TRUE(fmt::writePng(fx->resourceRoot() + "map/meta.png", fmt::Image(240, 60, {255, 0, 0, 255})));
  }
  void TearDown() override { fx.reset(); }

  // Writes "map/<name>" with meta tiles at the given (col, row) cells.
  void writeMap(const std::string& name, const std::vector<std::pair<Vec2, uint32_t>>& metaTiles,
                const std::vector<MapObject>& objects, const std::vector<fmt::TmxObject>& raw = {}) {
    fmt::TmxMap m;
    m.width = kCols;
    m.height = kRows;
    m.tileWidth = m.tileHeight = 60;
    fmt::TmxTileset ground;
    ground.firstGid = 1;
    ground.name = "ground";
    ground.tileWidth = ground.tileHeight = 60;
    ground.image = "ground.png";
    ground.imageWidth = ground.imageHeight = 60;
    fmt::TmxTileset meta = ground;
    // The ground set has a single tile, gid 1, so the meta set starts at 2. Tile properties are
    // keyed by the number inside the set: 0 is gid 2, 2 is gid 4, and 3, gid 5, gets none.
    meta.firstGid = 2;
    meta.name = "meta";
    meta.image = "meta.png";
    meta.imageWidth = 240;
    meta.tileProperties[0] = {{"Collide", "true"}};
    meta.tileProperties[1] = {{"Collide", "True"}};
    meta.tileProperties[2] = {{"Collide", "1"}};
    m.tilesets = {ground, meta};
    fmt::TmxLayer bg;
    bg.name = "background";
    bg.width = kCols;
    bg.height = kRows;
    bg.gids.assign(kCols * kRows, 1);
    fmt::TmxLayer metaLayer = bg;
    metaLayer.name = "meta";
    // Gid 0 means an empty cell, so only the listed cells carry a meta tile.
    metaLayer.gids.assign(kCols * kRows, 0);
    // Cells are stored row by row: (9, 6) goes to 6 * 10 + 9 = 69, the last of the 70.
    for (auto [cell, gid] : metaTiles)
      metaLayer.gids[static_cast<size_t>(cell.y) * kCols + static_cast<size_t>(cell.x)] = gid;
    m.layers = {bg, metaLayer};
    fmt::TmxObjectGroup group;
    group.name = "objects";
    for (const MapObject& o : objects) {
      fmt::TmxObject t;
      t.x = o.x;
      t.y = o.y;
      if (o.type) t.properties = {{"type", o.type}};
      group.objects.push_back(t);
    }
    // Raw objects follow the plain ones, so a test can add a broken object after a good entrance
    // and target.
    group.objects.insert(group.objects.end(), raw.begin(), raw.end());
    m.objectGroups = {group};
    ASSERT_TRUE(fmt::writeTmx(fx->resourceRoot() + "map/" + name, m));
  }

  std::unique_ptr<engine::testing::HeadlessFixture> fx;
};

// One entrance at the left edge's row 4 and the target at tile (8, 3).
const std::vector<MapObject> kPlainObjects = {{"1", 0, 180}, {"2", 510, 210}};

TEST_F(GameMapTest, ConversionsAndOutOfGridCells) {
  writeMap("plain.tmx", {}, kPlainObjects);
  GameMap* map = GameMap::gameMapWithTMXFile("map/plain.tmx");
  ASSERT_NE(map, nullptr);
  struct Conv {
    bool toTile;
    Vec2 in, out;
  };
  // Rows count from the top while y counts from the bottom: the column is x / 60 and the row (420
  // - y) / 60, both cut to whole numbers. So (599, 1) gives column 9 and row 419 / 60 = 6. The way
  // back gives a tile's lower left corner, (9, 6) to (540, 0). Points on the right or bottom edge
  // give column 10 or row 7, which the grid does not have.
  const Conv table[] = {
      {true, {0, 419}, {0, 0}},    {true, {599, 1}, {9, 6}}, {true, {60, 360}, {1, 1}}, {true, {0, 180}, {0, 4}},
      {true, {600, 200}, {10, 3}}, {true, {300, 0}, {5, 7}}, {false, {0, 0}, {0, 360}}, {false, {9, 6}, {540, 0}},
  };
  for (const Conv& c : table) {
    Vec2 got = c.toTile ? map->tileCoordForPosition(c.in) : map->positionForTileCoord(c.in);
    EXPECT_EQ(got, c.out) << (c.toTile ? "tile of " : "position of ") << c.in.x << "," << c.in.y;
  }
  // Column 10 and row 7 are no cells: they read blocked and are never
  // aliased onto a neighbour ((0, 7) would be byte 7, cell (1, 0)).
  EXPECT_EQ(map->isBlockedPoint(1, 0), 0);
  EXPECT_EQ(map->isBlockedPoint(0, 7), 1);
  EXPECT_EQ(map->isBlockedPoint(10, 3), 1);
  // ~0u is what a column of -1 becomes as an unsigned number, so this covers the left side of the
  // grid.
  EXPECT_EQ(map->isBlockedPoint(~0u, 0), 1);
  uint8_t before[kMapCells];
  std::copy(std::begin(map->occupiedGrid), std::end(map->occupiedGrid), before);
  // A write outside the grid returns false and must leave all bytes as they were, which the
  // comparison with the copy shows.
  EXPECT_FALSE(setGridCell(map->occupiedGrid, 10, 3, 1));
  EXPECT_FALSE(setGridCell(map->occupiedGrid, 0, 7, 1));
  EXPECT_FALSE(setGridCell(map->occupiedGrid, -1, 0, 1));
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), map->occupiedGrid));
  EXPECT_EQ(gridCell(map->occupiedGrid, 0, 7), 1);
}

TEST_F(GameMapTest, ResetTakesOnlyTheExactCollideTrueAndClearsMarks) {
  writeMap("meta.tmx", {{{0, 0}, kTrue}, {{1, 0}, kTitle}, {{2, 0}, kOne}, {{3, 0}, kBare}, {{9, 6}, kTrue}},
           kPlainObjects);
  GameMap* map = GameMap::gameMapWithTMXFile("map/meta.tmx");
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->getmeta()->isVisible());
  EXPECT_EQ(map->getbarrier(), nullptr);
  // The ASSERTs leave only this lambda, so one wrong cell ends the check with a single message and
  // the test goes on.
  auto expectReset = [&] {
    for (int x = 0; x < kCols; ++x)
      for (int y = 0; y < kRows; ++y) {
        // Only the two cells with the exact text "true" count as walls. "True", "1" and a tile
        // without properties stay open.
        const uint8_t c = (x == 0 && y == 0) || (x == 9 && y == 6);
        const unsigned i = gridIndex(x, y);
        ASSERT_EQ(map->blockedGrid[i], c) << x << "," << y;
        ASSERT_EQ(map->occupiedGrid[i], c) << x << "," << y;
        ASSERT_EQ(map->noPlaceGrid[i], 0) << x << "," << y;
        ASSERT_EQ(map->propGrid[i], 0) << x << "," << y;
      }
  };
  // Loading already fills the grids, so the first check needs no call to initArray.
  expectReset();
  // A roadblock, a ground prop and placement marks, then a reset.
  map->blockedGrid[gridIndex(4, 4)] = map->occupiedGrid[gridIndex(4, 4)] = map->noPlaceGrid[gridIndex(4, 4)] = 1;
  // The marks lie on cells without a wall, so any mark that outlives the reset shows up as a
  // difference.
  map->propGrid[gridIndex(2, 2)] = map->occupiedGrid[gridIndex(2, 2)] = 1;
  map->initArray();
  expectReset();
}

TEST_F(GameMapTest, ObjectsGiveEntrancesInOrderAndTheLastTarget) {
  writeMap("objects.tmx", {},
           {{"1", 0, 180}, {nullptr, 30, 30}, {"3", 90, 90}, {"2", 510, 210}, {"1", 570, 390}, {"2", 270, 30}});
  GameMap* map = GameMap::gameMapWithTMXFile("map/objects.tmx");
  ASSERT_NE(map, nullptr);
  RetainedArray<Entry>* entries = map->getEntryArray();
  ASSERT_EQ(entries->count(), 2u);
  // An entry's position is the object's point moved 100 to the right, but its tile comes from the
  // point before the move. For (570, 390) the tile is (9, 0) and the position (670, 390); the
  // moved x would give column 11.
  EXPECT_EQ(entries->at(0)->position, Vec2(100, 180));
  EXPECT_EQ(entries->at(0)->tile, Vec2(0, 4));
  EXPECT_EQ(entries->at(1)->position, Vec2(670, 390));
  EXPECT_EQ(entries->at(1)->tile, Vec2(9, 0));
  ASSERT_NE(map->targetEntry, nullptr);
  // Of the two objects of type 2 the later one, at (270, 30), wins: column 270 / 60 = 4, row 390 /
  // 60 = 6.
  EXPECT_EQ(map->targetEntry->position, Vec2(370, 30));
  EXPECT_EQ(map->targetEntry->tile, Vec2(4, 6));
}

TEST_F(GameMapTest, UnreadableMapsGiveNullAndAreNotRegistered) {
  // Loading registers the map with this Game, so its gameMap shows whether a load got that far.
  Game stage;
  writeMap("notarget.tmx", {}, {{"1", 0, 180}});
  EXPECT_EQ(GameMap::gameMapWithTMXFile("map/missing.tmx"), nullptr);
  EXPECT_EQ(GameMap::gameMapWithTMXFile("map/notarget.tmx"), nullptr);
  EXPECT_EQ(stage.gameMap, nullptr);
  EXPECT_TRUE(fx->log().contains("no target"));

  writeMap("plain.tmx", {}, kPlainObjects);
  GameMap* map = GameMap::gameMapWithTMXFile("map/plain.tmx");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(stage.gameMap, map);
  // The test takes its own reference, because the step below drains the pool's. The release after
  // it is then the last one and destroys the map.
  map->retain();
  fx->step();  // drains the autorelease pool
  map->release();
  EXPECT_EQ(stage.gameMap, nullptr);  // the map cleared its registration
}

// Broken object fields: each row adds one object after a good entrance and
// target. A field of ours that is no number, out of range, or a position off
// the grid makes the whole map unreadable with one log line.
TEST_F(GameMapTest, BrokenObjectFieldsMakeTheMapUnreadable) {
  struct Case {
    const char* type;
    const char* x;       // as the object's text; null: the object's own 30
    const char* y;       // null: the object's own 30
    const char* logged;  // null: the map stays readable
  };
  // The long numbers do not fit a 32-bit int; -2147483649 is just one too low. 1e300 and -1e39 are
  // too large for a float and count as no numbers, while 1e30 fits and fails only as off the grid.
  // A y of 421 gives row -1 / 60, which would be cut to row 0, so the range has to be checked
  // before the cut. The point (599.5, 0.5) still lies in cell (9, 6).
  const Case table[] = {
      {"abc", nullptr, nullptr, "type \"abc\", not a whole number"},
      {"1x", nullptr, nullptr, "not a whole number"},
      {"", nullptr, nullptr, "not a whole number"},
      {"99999999999", nullptr, nullptr, "not a whole number"},
      {"-2147483649", nullptr, nullptr, "not a whole number"},
      {"0x1", nullptr, nullptr, "not a whole number"},
      {"bad\nline", nullptr, nullptr, "type \"bad"},
      {" 2 ", nullptr, nullptr, nullptr},
      {"3", "abc", "nan", nullptr},  // not ours: its fields are not read
      {"1", "abc", nullptr, "x \"abc\", y \"30\", not numbers"},
      {"1", "12px", nullptr, "not numbers"},
      {"1", "", nullptr, "not numbers"},
      {"2", nullptr, "nan", "not numbers"},
      {"1", "inf", nullptr, "not numbers"},
      {"1", "1e300", nullptr, "not numbers"},
      {"1", nullptr, "-1e39", "not numbers"},
      {"1", "600", nullptr, "outside the 10x7 grid"},  // the right edge is column 10
      {"1", "-1", nullptr, "outside the 10x7 grid"},   // would truncate onto column 0
      {"2", nullptr, "0", "outside the 10x7 grid"},    // the bottom edge is row 7
      {"2", nullptr, "421", "outside the 10x7 grid"},
      {"1", "1e30", "-1e30", "outside the 10x7 grid"},
      {"1", "599.5", "0.5", nullptr},
  };
  Game stage;
  for (const Case& c : table) {
    SCOPED_TRACE(::testing::Message() << "type \"" << c.type << "\" x " << (c.x ? c.x : "-") << " y "
                                      << (c.y ? c.y : "-"));
    fmt::TmxObject o;
    o.x = o.y = 30;
    o.properties = {{"type", c.type}};
    // A property named x or y takes the place of the object's own 30, which lets a row use text
    // that is no number.
    if (c.x) o.properties.push_back({"x", c.x});
    if (c.y) o.properties.push_back({"y", c.y});
    writeMap("broken.tmx", {}, kPlainObjects, {o});
    fx->step();  // lets the map of an earlier readable row go
    // The log is emptied for each row, so the counts below belong to this load alone.
    fx->log().clear();
    GameMap* map = GameMap::gameMapWithTMXFile("map/broken.tmx");
    if (!c.logged) {
      EXPECT_NE(map, nullptr);
      EXPECT_EQ(fx->log().count("unreadable"), 0u);
      continue;
    }
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(stage.gameMap, nullptr);
    EXPECT_EQ(fx->log().count("is unreadable"), 1u);
    EXPECT_TRUE(fx->log().contains(c.logged));
    // A type with a line break in it must not split the message, so no logged line may contain
    // one.
    for (const std::string& line : fx->log().lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

TEST_F(GameMapTest, PathFinderReadsTheMapWalls) {
  // Column 2 walled in rows 0..5 through "Collide" tiles.
  std::vector<std::pair<Vec2, uint32_t>> wall;
  // Row 6 of the column stays open as the only gap in the wall.
  for (int y = 0; y <= 5; ++y) wall.push_back({Vec2(2, y), kTrue});
  writeMap("wall.tmx", wall, kPlainObjects);
  GameMap* map = GameMap::gameMapWithTMXFile("map/wall.tmx");
  ASSERT_NE(map, nullptr);
  AStar finder;
  finder.setMapHandler(map);
  finder.setStartPoint(Vec2(0, 0));
  finder.setEndPoint(Vec2(4, 0));
  finder.startSearch();
  std::vector<Vec2> points;
  finder.getPathList(points);
  // The shortest way takes 2 steps across and 6 down to the gap, then 2 across and 6 up: 16 steps,
  // or 17 points with both ends. The gap comes after 8 steps, so it is point 8.
  EXPECT_EQ(points.size(), 17u);
  EXPECT_EQ(points.at(8), Vec2(2, 6));
}

}  // namespace

// Every map of the generated resource tree loads, and monsters can walk from
// the target to each entrance (the roadblock test's own search).
TEST_F(GameMapTest, ResourceTreeMapsLoadAndEveryEntranceReachesTheTarget) {
  const char* root = std::getenv("QV_TEST_ROOT");
  const std::string res = root ? std::string(root) + "/res/" : std::string();
  if (!root || !std::ifstream(res + "map/map1.tmx")) GTEST_SKIP() << "no generated resource tree";
  // Replaces the fixture's own folder, so maps now come from the generated tree.
  engine::FileUtils::instance().setResourceRoot(res);
  std::vector<int> levels;
  for (int level = 1; level <= 32; ++level) levels.push_back(level);
  levels.push_back(99);
  for (int level : levels) {
    const std::string file = "map/map" + std::to_string(level) + ".tmx";
    GameMap* map = GameMap::gameMapWithTMXFile(file);
    ASSERT_NE(map, nullptr) << file;
    // Level 1 needs at least three entrances, level 99 at least four, and the others at least one.
    ASSERT_GE(map->getEntryArray()->count(), level == 1 ? 3u : level == 99 ? 4u : 1u) << file;
    for (Entry* entry : *map->getEntryArray()) {
      AStar finder;
      finder.setMapHandler(map);
      // The search runs from the target to the entrance; an empty point list means that no way was
      // found.
      finder.setStartPoint(map->targetEntry->tile);
      finder.setEndPoint(entry->tile);
      finder.startSearch();
      std::vector<Vec2> points;
      finder.getPathList(points);
      EXPECT_FALSE(points.empty()) << file << " entrance " << entry->tile.x << "," << entry->tile.y;
    }
  }
}
