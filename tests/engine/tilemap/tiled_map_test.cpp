/*
 * Loads tile maps written by the tests themselves and checks tiles, properties, objects, drawing
 * and refusal of bad files. battleMap builds one description in memory, write turns it into a map
 * file beside the tileset images, and TiledMap reads that file back, so expected values come from
 * the same description. The tests for bad input change single pieces of the generated XML. Rows
 * count from the top of the map, while object and drawing positions have y growing upwards.
 */
#include "engine/tilemap/tiled_map.h"

#include <limits>
#include <vector>

#include "engine/tilemap/tmx_reader.h"
#include "tests/engine/assets/assets_fixture.h"

using namespace engine;
using formats::TmxEncoding;

namespace {

constexpr int kCols = 10, kRows = 7;

// GID of the background at (col, row): tiles 1 and 2 of the spring tileset
// in a pattern no transposition or flip of rows can keep.
uint32_t backgroundGid(int col, int row) { return (col * 3 + row * 7) % 5 == 0 ? 2 : 1; }

class MapTest : public assets_test::AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    // At 60 px a tile this image holds two tiles, GIDs 1 and 2, and the next one holds a single
    // tile, GID 3.
    png("map/map_spring.png", 120, 60, {0, 128, 0, 255});
    png("map/meta_tiles.png", 60, 60, {255, 0, 0, 255});
  }

  // The 10 × 7 map of the battle, with everything the game reads.
  static formats::TmxMap battleMap() {
    formats::TmxMap m;
    m.width = kCols;
    m.height = kRows;
    m.tileWidth = m.tileHeight = 60;
    formats::TmxTileset spring;
    spring.firstGid = 1;
    spring.name = "spring";
    spring.tileWidth = spring.tileHeight = 60;
    spring.image = "map_spring.png";
    spring.imageWidth = 120;
    spring.imageHeight = 60;
    // Copied for the tile and image height. Everything that differs, the first GID above all, has
    // to be set again below.
    formats::TmxTileset meta = spring;
    meta.firstGid = 3;
    meta.name = "meta";
    meta.image = "meta_tiles.png";
    meta.imageWidth = 60;
    // The key is the tile's number within its own tileset, so 0 here is GID 3 + 0 = 3 in the map.
    meta.tileProperties[0] = {{"Collide", "true"}};
    m.tilesets = {spring, meta};

    formats::TmxLayer bg;
    bg.name = "background";
    bg.width = kCols;
    bg.height = kRows;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) bg.gids.push_back(backgroundGid(col, row));
    // The top bit of a GID is a flag and not part of the number. This cell, (1, 0), is written as
    // 0x80000000 + 1 = 2147483649 and must be read back as tile 1.
    bg.gids[1] |= 0x80000000u;  // flipped horizontally in the editor
    formats::TmxLayer metaLayer = bg;
    metaLayer.name = "meta";
    // Empties the layer copied from the background, flipped cell included. 0 means no tile.
    metaLayer.gids.assign(kCols * kRows, 0);
    metaLayer.gids[0] = 3;              // top-left corner blocks
    // Index 6 × 10 + 9 = 69, the last of the 70 cells, so a reader that loses or shifts cells is
    // noticed.
    metaLayer.gids[6 * kCols + 9] = 3;  // and the bottom-right one
    m.layers = {bg, metaLayer};

    formats::TmxObjectGroup g;
    g.name = "objects";
    formats::TmxObject entrance;
    entrance.name = "in";
    entrance.type = "1";
    entrance.x = 0;
    entrance.y = 180;  // engine y; the file holds 420 − 180 = 240
    formats::TmxObject target;
    target.name = "out";
    target.type = "2";
    target.x = 540;
    target.y = 60;
    target.width = 60;
    target.height = 60;
    // The name here differs from the object's own name, "out", so a test can see which of the two
    // is kept.
    target.properties = {{"type", "2"}, {"name", "goal"}, {"speed", "1.5"}};
    // Has neither a name nor a type, for the check that a missing type stays missing.
    formats::TmxObject untyped;
    untyped.x = 10;
    g.objects = {entrance, target, untyped};
    m.objectGroups = {g};
    return m;
  }

  // Writes plain CSV unless told otherwise, as only some tests care about the encoding.
  void write(const std::string& name, const formats::TmxMap& m, TmxEncoding e = TmxEncoding::Csv) {
    ASSERT_TRUE(formats::writeTmx(res(name), m, e));
  }
};

}  // namespace

TEST_F(MapTest, EveryEncodingGivesTheSameGidsWithRowZeroAtTheTop) {
  for (TmxEncoding e : {TmxEncoding::Csv, TmxEncoding::Base64, TmxEncoding::Base64Zlib, TmxEncoding::Base64Gzip}) {
    SCOPED_TRACE(static_cast<int>(e));
    write("map/map1.tmx", battleMap(), e);
    RefPtr<TiledMap> map = TiledMap::create("map/map1.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->mapSize(), Size(10, 7));
    EXPECT_EQ(map->tileSize(), Size(60, 60));
    EXPECT_EQ(map->getContentSize(), Size(600, 420));
    TileLayer* bg = map->layer("background");
    ASSERT_NE(bg, nullptr);
    // Counted over the whole layer so that a wrong map gives one failure and not up to 70.
    int mismatches = 0;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) mismatches += bg->tileIdAt(col, row) != backgroundGid(col, row);
    EXPECT_EQ(mismatches, 0);  // including (1,0), whose flip bit is stripped
    EXPECT_EQ(map->layer("meta")->tileIdAt(0, 0), 3u);
    EXPECT_EQ(map->layer("meta")->tileIdAt(9, 6), 3u);
    EXPECT_EQ(map->layer("meta")->tileIdAt(10, 0), 0u);  // outside
    EXPECT_EQ(map->layer("nothing"), nullptr);
  }
}

TEST_F(MapTest, TilePropertiesAndObjectsInEngineCoordinates) {
  write("map/map1.tmx", battleMap());
  RefPtr<TiledMap> map = TiledMap::create("map/map1.tmx");
  ASSERT_TRUE(map);
  const TextDict* p = map->tileProperties(map->layer("meta")->tileIdAt(0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->at("Collide"), "true");
  // GID 1 belongs to the spring tileset, which has no tile properties, and GID 0 is an empty cell.
  // Both give null, so callers must test the pointer before using it.
  EXPECT_EQ(map->tileProperties(1), nullptr);
  EXPECT_EQ(map->tileProperties(0), nullptr);

  const ObjectGroup* g = map->objectGroup("objects");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->objects.size(), 3u);
  EXPECT_EQ(g->objects[0].at("type"), "1");
  EXPECT_EQ(g->objects[0].at("x"), "0");
  EXPECT_EQ(g->objects[0].at("y"), "180");  // tile (0, 4) of the game's example
  EXPECT_EQ(g->objects[1].at("y"), "60");
  EXPECT_EQ(g->objects[1].at("name"), "goal");  // the property wins
  EXPECT_EQ(g->objects[1].at("speed"), "1.5");
  // The key is absent, not present with an empty text, so at("type") would throw for this object.
  EXPECT_EQ(g->objects[2].count("type"), 0u);
  // Objects are found by the name after the property has replaced it, and the result points into
  // the group itself, so it is no longer valid once the map is gone.
  EXPECT_EQ(g->objectNamed("goal"), &g->objects[1]);
  EXPECT_EQ(map->objectGroup("none"), nullptr);
}

TEST_F(MapTest, LayersDrawTheirTilesAndHiddenOnesNothing) {
  formats::TmxMap m = battleMap();
  // The leading "./" must disappear from the texture's key, or the same image could be loaded
  // twice under two names.
  m.tilesets[0].image = "./map_spring.png";
  write("map/map1.tmx", m);
  RefPtr<TiledMap> map = TiledMap::create("map/map1.tmx");
  ASSERT_TRUE(map);
  map->layer("meta")->setVisible(false);
  map->setPosition(100, 0);
  scene()->addChild(map);
  fx->step();
  const auto& cmds = fx->backend().lastFrame().commands();
  // 10 × 7 background tiles. The meta layer has two tiles, which would make 72 if it were not
  // hidden.
  ASSERT_EQ(cmds.size(), 70u);
  EXPECT_EQ(cmds[0].texture->key(), "map/map_spring.png");  // the map's folder + the image
  // Row 0 is the top row: its first tile's cell is (100, 360)–(160, 420).
  EXPECT_EQ(cmds[0].bounds(), Rect(100, 360, 60, 60));
  // (0,0) is tile 2: the right half of the tileset image.
  EXPECT_EQ(cmds[0].uv[2], Vec2(60, 0));
  // Hiding a layer stops its drawing only: its tileset image was loaded with the map.
  EXPECT_TRUE(textures().contains("map/meta_tiles.png"));

  // The setting is made on the map but arrives at the shared texture in the cache.
  map->setAntiAlias(false);
  EXPECT_FALSE(textures().find("map/map_spring.png")->isAntiAlias());
}

TEST_F(MapTest, MalformedMapsAreRefusedCleanly) {
  const std::string good = formats::tmxToXml(battleMap(), TmxEncoding::Base64Zlib);
  // Changes the first match in the good map. If the text is not found, the test fails here,
  // because the unchanged map would load and the case would check nothing.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  formats::TmxMap shortLayer = battleMap();
  // One GID short, so 69 cells stand against a declared 10 × 7.
  shortLayer.layers[0].gids.pop_back();
  formats::TmxMap noImage = battleMap();
  noImage.tilesets[1].image = "missing_tiles.png";
  struct Case {
    const char* what;
    std::string text;
  };
  // Each entry spoils one thing in a map that otherwise loads. Some numbers are one past a limit:
  // 4294967296 needs 33 bits, and tile 536870909 in a tileset starting at 3 makes 536870912, which
  // is 2^29 and runs into the three flag bits on top of a GID.
  std::vector<Case> cases = {
      {"bad XML", good.substr(0, good.size() / 2)},
      {"bad base64", replaced("<data encoding=\"base64\" compression=\"zlib\">\n   ",
                              "<data encoding=\"base64\" compression=\"zlib\">*")},
      {"corrupt zlib", replaced("<data encoding=\"base64\" compression=\"zlib\">\n   ",
                                "<data encoding=\"base64\" compression=\"zlib\">AAAA")},
      {"wrong length (CSV)", formats::tmxToXml(shortLayer, TmxEncoding::Csv)},
      {"wrong length (zlib)", formats::tmxToXml(shortLayer, TmxEncoding::Base64Zlib)},
      {"wrong length (plain)", formats::tmxToXml(shortLayer, TmxEncoding::Base64)},
      {"absurd size", replaced("width=\"10\" height=\"7\"", "width=\"100000\" height=\"100000\"")},
      {"zero tile size", replaced("tilewidth=\"60\"", "tilewidth=\"0\"")},
      {"missing tileset image", formats::tmxToXml(noImage)},
      {"not a map", "<plist/>"},
      // Numbers that do not fit what they are read into.
      {"object x not a number", replaced("x=\"540\"", "x=\"nan\"")},
      {"object x past float", replaced("x=\"540\"", "x=\"1e300\"")},
      {"object y infinite", replaced("y=\"240\"", "y=\"-inf\"")},
      {"object gid past 32 bits", replaced("x=\"540\"", "gid=\"4294967296\" x=\"540\"")},
      {"tile id past the last GID", replaced("<tile id=\"0\">", "<tile id=\"536870909\">")},
      {"negative tile id", replaced("<tile id=\"0\">", "<tile id=\"-2\">")},
      {"firstgid past long", replaced("firstgid=\"3\"", "firstgid=\"99999999999999999999\"")},
      {"layer of 4096 × 4096", replaced("<layer name=\"meta\" width=\"10\" height=\"7\"",
                                        "<layer name=\"meta\" width=\"4096\" height=\"4096\"")},
      {"CSV GID past 32 bits",
       [] {
         std::string s = formats::tmxToXml(battleMap(), TmxEncoding::Csv);
         // 2147483649 is the flipped cell of the background. Both numbers have 10 digits, so
         // nothing else in the file moves.
         s.replace(s.find("2147483649"), 10, "4294967296");
         return s;
       }()},
  };
  for (const Case& c : cases) {
    // Every case uses the same file name, so an earlier message would satisfy the check below.
    fx->log().clear();
    ASSERT_TRUE(formats::writeFile(res("map/bad.tmx"), c.text));
    TiledMap* map = TiledMap::create("map/bad.tmx");
    EXPECT_EQ(map, nullptr) << c.what;
    EXPECT_TRUE(fx->log().contains("TiledMap: cannot load \"map/bad.tmx\"")) << c.what;
  }
  EXPECT_EQ(TiledMap::create("map/none.tmx"), nullptr);
}

// Tile positions come from touches and map objects; one past the layer, or
// not a number at all, is no tile.
TEST_F(MapTest, TilePositionsPastTheLayerHoldNoTile) {
  write("map/map1.tmx", battleMap());
  RefPtr<TiledMap> map = TiledMap::create("map/map1.tmx");
  ASSERT_TRUE(map);
  // The meta layer is used because its first and last corners hold GID 3: a position wrongly
  // pulled back onto the map would give 3 and not 0.
  const TileLayer* meta = map->layer("meta");
  ASSERT_NE(meta, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    Vec2 tile;
    uint32_t gid;
  };
  // Fractions belong to the tile they lie in, so (9.5, 6.5) is (9, 6). −0.5 has to be rounded down
  // or refused, since plain truncation would make it column 0. Values such as 3e9 do not fit an
  // int, and converting them is undefined, so the range must be tested while they are still
  // floats.
  for (const Case& c : std::vector<Case>{{{0, 0}, 3},
                                         {{0.9f, 0.9f}, 3},
                                         {{9.5f, 6.5f}, 3},
                                         {{-0.5f, 0}, 0},
                                         {{10, 6}, 0},
                                         {{9, 7}, 0},
                                         {{nan, 0}, 0},
                                         {{0, nan}, 0},
                                         {{inf, 0}, 0},
                                         {{0, -inf}, 0},
                                         {{3e9f, 0}, 0},
                                         {{0, -3e9f}, 0},
                                         {{1e38f, 1e38f}, 0}})
    EXPECT_EQ(meta->tileIdAt(c.tile), c.gid) << c.tile.x << ", " << c.tile.y;
}

TEST_F(MapTest, SubclassesExtendLoading) {
  struct GameMap : TiledMap {
    // The base class loads first, because the layers do not exist until it has succeeded. A
    // failure is passed on before any layer is touched.
    bool load(const std::string& path) override {
      if (!TiledMap::load(path)) return false;
      layer("meta")->setVisible(false);
      return true;
    }
  };
  write("map/map1.tmx", battleMap());
  // adopt takes over the reference that new starts with, so the map is freed when the pointer
  // goes.
  RefPtr<GameMap> map = RefPtr<GameMap>::adopt(new GameMap());
  // The same object is used again after a failed load.
  EXPECT_FALSE(map->load("map/none.tmx"));
  ASSERT_TRUE(map->load("map/map1.tmx"));
  EXPECT_FALSE(map->layer("meta")->isVisible());
  // One child for each of the two layers, so the failed attempt left nothing behind.
  EXPECT_EQ(map->getChildrenCount(), 2u);
}
