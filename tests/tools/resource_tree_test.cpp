// The generated resource tree: every manifest entry loads through the
// engine's readers with no miss, and the frames, glyphs and maps the game
// relies on are there.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <set>
#include <string>

#include "engine/assets/plist_reader.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/ref.h"
#include "engine/formats/particle.h"
#include "engine/formats/tmx.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/sprite_frame.h"
#include "engine/text/bitmap_font.h"
#include "engine/tilemap/tmx_reader.h"
#include "tests/tools/generated_tree_fixture.h"
#include "tools/resgen/manifest.h"

namespace {

using resgen::Entry;
using resgen::Kind;

class ResourceTree : public qvtest::GeneratedTreeFixture {
 protected:
  void SetUp() override {
    GeneratedTreeFixture::SetUp();
    if (HasFatalFailure()) return;
    engine::TextureCache::reset();
    engine::SpriteFrameCache::reset();
  }

  void TearDown() override {
    engine::SpriteFrameCache::reset();
    engine::TextureCache::reset();
    engine::AutoreleasePool::current().drain();
    GeneratedTreeFixture::TearDown();
  }

  // Loads every frame list of the manifest into the frame cache; tests that look up frames must
  // call it first because SetUp leaves the cache empty. The assert returns from this helper alone,
  // so after a failed list the calling test goes on and reports the missing frames as well.
  static void addAllLists() {
    for (const Entry* list : manifest_.ofKind(Kind::SpriteFrames))
      ASSERT_TRUE(engine::SpriteFrameCache::instance().addList(list->path)) << list->path;
  }
};

TEST_F(ResourceTree, EveryFileOfTheManifestExists) {
  int files = 0;
  for (const auto& e : manifest_.entries) {
    if (!e.producesFile()) continue;
    ++files;
    EXPECT_TRUE(engine::FileUtils::instance().isFileExist(e.path)) << e.path;
  }
  // Pins the number of files, so a row lost from the manifest is noticed even though every
  // remaining file exists. Adding or removing a file means changing this number.
  EXPECT_EQ(files, 251);
}

TEST_F(ResourceTree, EveryPictureLoadsWithItsManifestSize) {
  auto& cache = engine::TextureCache::instance();
  for (const auto& e : manifest_.entries) {
    // The kinds whose own file is a picture. Frames are not among them, because they lie inside an
    // atlas page; the next test checks them.
    bool picture = e.kind == Kind::Image || e.kind == Kind::Grid || e.kind == Kind::Tileset ||
                   e.kind == Kind::AtlasPage || e.kind == Kind::FontPage;
    if (!picture) continue;
    engine::Texture* t = cache.load(e.path);
    ASSERT_NE(t, nullptr) << e.path;
    EXPECT_EQ(t->pixelsWide(), e.width) << e.path;
    EXPECT_EQ(t->pixelsHigh(), e.height) << e.path;
  }
  // The cache also has a placeholder texture, so the miss count is the firmer proof that each
  // picture really came from its file.
  EXPECT_EQ(cache.missCount(), 0u);
}

TEST_F(ResourceTree, EveryFrameIsUntrimmedWithItsManifestSize) {
  addAllLists();
  auto& frames = engine::SpriteFrameCache::instance();
  for (const Entry* e : manifest_.ofKind(Kind::Frame)) {
    // Frames are looked up by bare frame name, while the messages print the entry's path, which
    // names the list too.
    engine::SpriteFrame* f = frames.find(e->frameName());
    ASSERT_NE(f, nullptr) << e->path;
    EXPECT_FALSE(f->isRotated()) << e->path;
    // The rectangle on the page and the original size must both equal the manifest size. If a
    // packer had cut off transparent borders, the rectangle would be the smaller of the two.
    EXPECT_EQ(f->getRect().size.width, e->width) << e->path;
    EXPECT_EQ(f->getRect().size.height, e->height) << e->path;
    EXPECT_EQ(f->getOriginalSize().width, e->width) << e->path;
    EXPECT_EQ(f->getOriginalSize().height, e->height) << e->path;
    // The page is named after its list: taking the 6 characters of ".plist" off
    // "v3/game_texturePack.plist" and adding ".png" gives "v3/game_texturePack.png".
    EXPECT_EQ(f->getTexture()->key(), e->frameList().substr(0, e->frameList().size() - 6) + ".png") << e->path;
    // Inside the page.
    EXPECT_LE(f->getRect().origin.x + f->getRect().size.width, f->getTexture()->pixelsWide()) << e->path;
    EXPECT_LE(f->getRect().origin.y + f->getRect().size.height, f->getTexture()->pixelsHigh()) << e->path;
  }
  EXPECT_EQ(engine::TextureCache::instance().missCount(), 0u);
}

// The frames the game takes from the frame cache by name.
TEST_F(ResourceTree, EveryFrameTheGameNamesIsInSomeList) {
  addAllLists();
  // The names are compared as exact strings, so odd spellings such as "brrierUp.png" and the space
  // in "experience propsLight.png" have to stay as they are.
  std::vector<std::string> names = {"game_up.png",
                                    "game_plate.png",
                                    "game_forceglass.png",
                                    "game_veNum_bg.png",
                                    "game_money_icon.png",
                                    "game_prop_bg.png",
                                    "game_figure_bg.png",
                                    "game_weaponFrame.png",
                                    "game_prop_up.png",
                                    "game_prop_tip.png",
                                    "game_ns.png",
                                    "brrierUp.png",
                                    "brrierDown.png",
                                    "game_gameBg.png",
                                    "game_sheng.png",
                                    "game_li.png",
                                    "game_shi.png",
                                    "game_bai.png",
                                    "game_btn.png",
                                    "propSelect.png",
                                    "stabEffect.png",
                                    "bombEffect.png",
                                    "bombAnimateNew.png",
                                    "game_delayBD_new.png",
                                    "hit_light.png",
                                    "hit_strength.png",
                                    "hit_kill.png",
                                    "fog.png",
                                    "entryEffect.png",
                                    "boss_coming.png",
                                    "waveMonsters.png",
                                    "experienceprops.png",
                                    "experience propsLight.png"};
  // The numbered series include both ends: 4 dresses from 1, 7 hail frames from 0 and 12 fire
  // frames from 0.
  for (int i = 1; i <= 4; ++i) names.push_back("game_dress_" + std::to_string(i) + ".png");
  for (int i = 0; i <= 6; ++i) names.push_back("hailnew" + std::to_string(i) + ".png");
  for (int i = 0; i <= 11; ++i) names.push_back("rainOfFireNew" + std::to_string(i) + ".png");
  for (const auto& n : names) EXPECT_NE(engine::SpriteFrameCache::instance().find(n), nullptr) << n;

  // The mall takes its frames from its own list only.
  engine::SpriteFrameCache::reset();
  // With the cache emptied and this single list loaded, a name that is found cannot have come from
  // one of the battle's lists.
  ASSERT_TRUE(engine::SpriteFrameCache::instance().addList("v3/mallTexture.plist"));
  for (const char* n : {"title_mall.png", "title_child_mall.png", "p_bg.png", "p_name.png", "getX.png", "w_bg.png",
                        "w_name.png", "w_attack.png"})
    EXPECT_NE(engine::SpriteFrameCache::instance().find(n), nullptr) << n;
}

TEST_F(ResourceTree, GridsInsideFramesAndSheetsCutIntoWholeCells) {
  // Cell sizes the game's code fixes.
  struct Fixed {
    const char* path;
    int cellW, cellH;
  } fixed[] = {{"v3/sweapon.png", 150, 150},       {"v3/weapon_name.png", 118, 30},
               {"v3/tollgate_lock.png", 112, 134}, {"v3/master.png", 67, 67},
               {"v3/boss.png", 127, 127},          {"v3/allweapon1.png", 200, 200},
               {"v3/allweapon2.png", 200, 200},    {"v3/allweapon3.png", 200, 200},
               {"map/map_spring.png", 60, 60},     {"v3/game_texturePack.plist:game_btn.png", 117, 40},
               {"v3/game_bg_1.png", 60, 60}};
  // Checks the cell size computed from the manifest row, without opening a picture; the size tests
  // above tie the files to those rows. A frame is found by its list and its name joined with a
  // colon, as for game_btn.png.
  for (const auto& f : fixed) {
    const Entry* e = manifest_.find(f.path);
    ASSERT_NE(e, nullptr) << f.path;
    EXPECT_EQ(e->cellWidth(), f.cellW) << f.path;
    EXPECT_EQ(e->cellHeight(), f.cellH) << f.path;
  }
}

TEST_F(ResourceTree, EveryBitmapFontHasEveryCharacterOfItsTexts) {
  for (const Entry* e : manifest_.ofKind(Kind::BitmapFont)) {
    engine::BitmapFont* font = engine::BitmapFont::load(e->path);
    ASSERT_NE(font, nullptr) << e->path;
    // Exactly one page is expected, because the checks below look at page 0 alone.
    ASSERT_EQ(font->desc().pages.size(), 1u) << e->path;
    // The page lies beside the font under the same name, with ".png" in place of the
    // four-character extension.
    EXPECT_EQ(font->pageKey(0), e->path.substr(0, e->path.size() - 4) + ".png");
    engine::Texture* page = font->pageTexture(0);
    ASSERT_NE(page, nullptr);
    // A page that could not be read may still give a texture, so it is compared with the
    // placeholder as well as with null.
    EXPECT_NE(page, engine::TextureCache::instance().placeholder()) << e->path;
    // The text table is keyed by the path of the font, so a font without a row of texts fails
    // here.
    auto texts = texts_.find(e->path);
    ASSERT_NE(texts, texts_.end()) << e->path;
    // codePointsOfText turns a number format into all ten digits, so a font used for "%d" must
    // have every digit and not just those seen in some sample. Line breaks need no glyph.
    for (const auto& text : texts->second)
      for (uint32_t cp : resgen::codePointsOfText(text))
        EXPECT_NE(font->glyph(cp), nullptr) << e->path << " lacks U+" << std::hex << cp << " of " << text;
    // Space is asked for on its own, because the texts of a font need not contain one.
    EXPECT_NE(font->glyph(' '), nullptr) << e->path;
  }
  EXPECT_EQ(engine::TextureCache::instance().missCount(), 0u);
}

// Reads each map the way the battle does: "Collide" tiles of the layer
// "meta" are walls, objects of type 1 are entrances and type 2 the target,
// tile = (trunc(x / 60), trunc((7 * 60 - y) / 60)); every entrance must reach
// the target through free cells.
TEST_F(ResourceTree, EveryMapIsPlayableAsTheBattleReadsIt) {
  auto& cache = engine::TextureCache::instance();
  int maps = 0;
  for (const Entry* e : manifest_.ofKind(Kind::Map)) {
    ++maps;
    auto xml = engine::FileUtils::instance().getStringFromFile(e->path);
    ASSERT_TRUE(xml) << e->path;
    engine::formats::TmxMap map;
    std::string why;
    ASSERT_TRUE(engine::parseTmx(*xml, map, &why)) << e->path << ": " << why;
    // The size is asserted and not merely expected, since the index arithmetic below is written
    // with the plain numbers 10, 7 and 60.
    ASSERT_EQ(map.width, 10);
    ASSERT_EQ(map.height, 7);
    ASSERT_EQ(map.tileWidth, 60);
    // Holds the gids that block the way. Tile properties are stored under ids local to a tileset,
    // so firstGid is added: id 1 in a tileset starting at 5 is gid 6.
    std::set<uint32_t> collide;
    for (const auto& ts : map.tilesets) {
      // The texture is not used here; loading it lets the miss count at the end show a tileset
      // image that is absent. The image name is resolved against the path of the map.
      cache.load(engine::derivedKey(e->path, ts.image));
      for (const auto& [id, props] : ts.tileProperties)
        for (const auto& [k, v] : props)
          if (k == "Collide" && v == "true") collide.insert(static_cast<uint32_t>(ts.firstGid + id));
    }
    const engine::formats::TmxLayer* meta = nullptr;
    bool background = false;
    for (const auto& l : map.layers) {
      if (l.name == "meta") meta = &l;
      if (l.name == "background") background = true;
    }
    ASSERT_TRUE(background) << e->path;
    ASSERT_NE(meta, nullptr) << e->path;
    // Gids are stored row by row from the top, so cell (9,4) is entry 49. There is no range check
    // here, so callers must pass a cell inside the map.
    auto wall = [&](int c, int r) { return collide.count(meta->gids[static_cast<std::size_t>(r * 10 + c)]) != 0; };
    const engine::formats::TmxObjectGroup* group = nullptr;
    for (const auto& g : map.objectGroups)
      if (g.name == "objects") group = &g;
    ASSERT_NE(group, nullptr) << e->path;
    std::vector<std::pair<int, int>> entrances;
    // -1 means that no target was found; this is checked before the pair is used as an index.
    std::pair<int, int> target{-1, -1};
    for (const auto& o : group->objects) {
      std::string type;
      for (const auto& [k, v] : o.properties)
        if (k == "type") type = v;
      // Object y grows upwards while rows count downwards, hence the subtraction from the map
      // height of 420. An object at (200, 90) gives 3.33 and 5.5, which are cut to the cell (3,5).
      auto tile = std::make_pair(static_cast<int>(o.x / 60), static_cast<int>((7 * 60 - o.y) / 60));
      if (type == "1") entrances.push_back(tile);
      if (type == "2") target = tile;
    }
    ASSERT_GE(target.first, 0) << e->path;
    ASSERT_FALSE(entrances.empty()) << e->path;
    // Flood from the target.
    std::vector<char> seen(70, 0);
    std::deque<std::pair<int, int>> queue{target};
    seen[static_cast<std::size_t>(target.second * 10 + target.first)] = 1;
    while (!queue.empty()) {
      auto [c, r] = queue.front();
      queue.pop_front();
      const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        int nc = c + dc[k], nr = r + dr[k];
        // The bounds come before wall(), which would otherwise index outside the layer.
        if (nc < 0 || nr < 0 || nc >= 10 || nr >= 7 || wall(nc, nr)) continue;
        std::size_t i = static_cast<std::size_t>(nr * 10 + nc);
        if (!seen[i]) {
          // A cell is marked when it is queued and not when it is taken out, so it enters the
          // queue at most once and the loop ends after at most 70 rounds.
          seen[i] = 1;
          queue.push_back({nc, nr});
        }
      }
    }
    for (const auto& [c, r] : entrances) {
      // The flood never steps onto a wall, so a blocked entrance would usually fail the next check
      // too; this one tells the reason apart from a plain lack of a path.
      EXPECT_FALSE(wall(c, r)) << e->path;
      EXPECT_TRUE(seen[static_cast<std::size_t>(r * 10 + c)]) << e->path << " entrance (" << c << "," << r << ")";
    }
    if (e->path == "map/map1.tmx") {
      EXPECT_GE(entrances.size(), 3u);
    }
    // The same minimum of four entrances that the layout rules demand of level 99, here checked on
    // the finished file.
    if (e->path == "map/map99.tmx") {
      EXPECT_GE(entrances.size(), 4u);
    }
  }
  // Without the count the loop would pass on a manifest that has lost its maps.
  EXPECT_EQ(maps, 33);
  EXPECT_EQ(cache.missCount(), 0u);
}

TEST_F(ResourceTree, ParticleDefinitionReadsWithItsTexture) {
  engine::formats::PlistValue root;
  ASSERT_TRUE(engine::loadPlistFile("v3/p0.plist", root));
  engine::formats::ParticleDesc d;
  ASSERT_TRUE(engine::formats::particleFromPlist(root, d));
  EXPECT_EQ(d.maxParticles, 30);
  EXPECT_EQ(d.duration, -1);
  // The definition names its texture relative to its own folder, so the key is built from the path
  // of the plist.
  EXPECT_EQ(engine::derivedKey("v3/p0.plist", d.textureFileName), "v3/particleTexture.png");
  // The returned texture is ignored; a file that cannot be found shows up in the miss count on the
  // next line.
  engine::TextureCache::instance().load(engine::derivedKey("v3/p0.plist", d.textureFileName));
  EXPECT_EQ(engine::TextureCache::instance().missCount(), 0u);
}

TEST_F(ResourceTree, EverySoundDecodes) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  Mix_Init(MIX_INIT_MP3);
  // The device has to be open before the first load, because SDL_mixer converts a sound effect to
  // the device's format while loading it.
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  for (const auto& e : manifest_.entries) {
    // SDL_mixer opens files by itself and knows nothing of the engine's resource root, so it is
    // given the full path.
    std::string full = std::string(QV_RES_DIR) + "/" + e.path;
    if (e.kind == Kind::Effect) {
      Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
      EXPECT_NE(chunk, nullptr) << e.path << ": " << Mix_GetError();
      if (chunk) {
        // A file can decode without error and still hold no samples, which this length in bytes
        // rules out.
        EXPECT_GT(chunk->alen, 0u) << e.path;
        // Every chunk and piece of music is freed inside the loop, while the mixer is still open.
        Mix_FreeChunk(chunk);
      }
    } else if (e.kind == Kind::Music) {
      Mix_Music* music = Mix_LoadMUS(full.c_str());
      EXPECT_NE(music, nullptr) << e.path << ": " << Mix_GetError();
      if (music) Mix_FreeMusic(music);
    }
  }
  // Shut down in the reverse order of the start: the device, the decoders, then SDL's audio
  // subsystem.
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
