// The painter's look: by default no picture carries its file name or its
// captions, only the words that belong to it (button texts, titles,
// digits); with captions on, every picture names its file. And a preview
// of a battle screen put together from the generated tree.
#include "tools/resgen/painter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/WaveTables.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/ref.h"
#include "engine/formats/image.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tests/tools/generated_tree_fixture.h"
#include "tools/resgen/manifest.h"
#include "tools/resgen/paint_help.h"

using quvora::bossTypeTable;
using quvora::Global;
using quvora::kPropKinds;
using quvora::kWeaponCount;
using quvora::levelMonsterTypes;
using quvora::Weapon;
using quvora::weaponDamageTable;
using quvora::weaponPriceTable;
using quvora::weaponUnlockLevelTable;

namespace {

using resgen::Entry;
using resgen::Kind;

class Painter : public qvtest::ManifestFixture {
 protected:
  void SetUp() override {
    std::string font;
    int face = 0;
    // The font comes from the manifest: the path column names the file and the style column holds
    // the face index, where an empty style gives 0. With several such rows the last one wins.
    for (const Entry* f : manifest_.ofKind(Kind::SystemFont)) {
      font = f->path;
      face = std::atoi(f->style.c_str());
    }
    // Skipping in SetUp also keeps the test body from running, so no test meets a text painter
    // without a font.
    if (!text_.open(font, face)) GTEST_SKIP() << "no system font: " << text_.error();
    text_.setObserver([this](const std::string& s) { drawn_.push_back(s); });
  }

  // The pictures of the manifest: whole images, grids, tile sheets, frames.
  static std::vector<const Entry*> pictures() {
    // The pointers refer to elements of manifest_.entries, so they stay valid as long as nobody
    // changes that vector after the suite has loaded it.
    std::vector<const Entry*> out;
    for (const auto& e : manifest_.entries)
      if (e.kind == Kind::Image || e.kind == Kind::Grid || e.kind == Kind::Tileset || e.kind == Kind::Frame)
        out.push_back(&e);
    return out;
  }

  // The file name as the debugging look writes it.
  static std::string shortName(const Entry& e) {
    std::string n = e.kind == Kind::Frame ? e.frameName() : e.path;
    // "v3/main_bg.png" becomes "main_bg". Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole name is kept.
    n = n.substr(n.rfind('/') + 1);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) n.resize(n.size() - 4);
    return n;
  }

  // Paints one picture and returns the strings drawn for it. The list is cleared first, otherwise
  // the words of earlier pictures would be counted here too. The size check runs on every call, so
  // each test that paints also proves that the picture has its manifest size.
  std::vector<std::string> paint(const Entry& e, bool captions) {
    drawn_.clear();
    resgen::PaintOptions options;
    options.captions = captions;
    resgen::Image img = resgen::paintPicture(e, text_, options);
    EXPECT_EQ(img.width, e.width) << e.path;
    EXPECT_EQ(img.height, e.height) << e.path;
    return drawn_;
  }

  resgen::TextPainter text_;
  std::vector<std::string> drawn_;
};

TEST_F(Painter, ByDefaultPicturesCarryOnlyTheirOwnWords) {
  std::set<std::string> styles;
  for (const Entry* e : pictures()) {
    styles.insert(e->style);
    auto drawn = paint(*e, false);
    if (resgen::paint::isHelpPageName(shortName(*e))) continue;  // their words are the help (below)
    if (!resgen::styleShowsCaptions(e->style)) {
      EXPECT_TRUE(drawn.empty()) << e->path << " (" << e->style << ") draws \"" << drawn.front() << "\"";
      continue;
    }
    // Buttons, titles and digits draw their cells' words and nothing else.
    std::vector<std::string> caps = e->captions();
    std::set<std::string> allowed;
    for (std::string c : caps) {
      if (!c.empty() && c.back() == '*') c.pop_back();
      allowed.insert(c);
      // A caption of several words (a weapon's name, price and level) draws them one by one.
      std::stringstream words(c);
      for (std::string w; words >> w;) allowed.insert(w);
    }
    for (const auto& s : drawn) {
      EXPECT_TRUE(allowed.count(s)) << e->path << " draws \"" << s << "\"";
      EXPECT_EQ(s.find(shortName(*e)), std::string::npos) << e->path;
    }
  }
  // Every kind of picture was looked at.
  for (const char* s : {"monster", "boss", "groundtiles", "obstacles", "weaponicon", "weaponswing", "propicon", "veg",
                        "plot", "coin", "panel", "button", "banner", "burst", "flame", "season", "page"})
    EXPECT_TRUE(styles.count(s)) << s;
}

// A game text as the help pages write it: one line, the breaks dropped.
std::string oneLine(char* text) {
  std::string s = text;
  std::free(text);
  s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
  return s;
}

TEST_F(Painter, HelpPagesSayWhatTheGameTablesHold) {
  auto page = [&](const std::string& name) {
    const Entry* e = manifest_.find("v3/" + name + ".png");
    EXPECT_NE(e, nullptr) << name;
    return e ? paint(*e, false) : std::vector<std::string>{};
  };
  auto has = [](const std::vector<std::string>& drawn, const std::string& text) {
    return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
  };
  auto hasPart = [](const std::vector<std::string>& drawn, const std::string& part) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& s) { return s.find(part) != s.npos; });
  };
  // Weapon page k stands beside weapon k - 1's icon: its name, damage, price and unlock level.
  for (int k = 1; k <= kWeaponCount; ++k) {
    const int id = k - 1;
    auto drawn = page("help_" + std::to_string(k));
    EXPECT_TRUE(has(drawn, oneLine(Weapon::getName(id)))) << k;
    EXPECT_TRUE(has(drawn, std::to_string(weaponDamageTable[id]))) << k;
    const int price = weaponPriceTable[id], level = weaponUnlockLevelTable[id];
    EXPECT_TRUE(has(drawn, price > 0 ? std::to_string(price) + "金币" : "免费")) << k;
    EXPECT_TRUE(has(drawn, level > 0 ? "通过第" + std::to_string(level) + "关" : "一开始就有")) << k;
  }
  // The ground props on the first prop page, the spells on the second.
  for (int kind = 0; kind < kPropKinds; ++kind) {
    auto drawn = page(kind < 4 ? "help_prop1" : "help_prop2");
    EXPECT_TRUE(has(drawn, oneLine(Global::getPropName(kind)))) << kind;
    EXPECT_GE(drawn.size(), 9u) << "a title, then a name and an effect per prop";
  }
  // Every monster kind and boss kind, with the level that first sends it.
  auto monsters = page("help_monster");
  EXPECT_EQ(monsters.size(), 1u + 24 + 8);
  // Level 1 sends the kinds of its table row and its boss first.
  EXPECT_EQ(std::count(monsters.begin(), monsters.end(), "第1关"), 3) << levelMonsterTypes[0][0];
  EXPECT_TRUE(has(monsters, "BOSS 第1关")) << bossTypeTable[0];
  // The introduction: the goal, the tap lesson's words, the rage lesson's, the stars.
  EXPECT_TRUE(hasPart(page("help_intro1"), "菜园"));
  EXPECT_TRUE(hasPart(page("help_intro2"), "点击怪物"));
  EXPECT_TRUE(hasPart(page("help_intro2"), "怒气"));
  EXPECT_TRUE(hasPart(page("help_intro3"), "三颗金星"));
}

TEST_F(Painter, WithCaptionsEveryPictureNamesItsFile) {
  // One picture of each kind names its file (or its cell's caption).
  struct Case {
    const char* path;
    const char* text;  // expected among the drawn texts
  } cases[] = {
      {"v3/tipWindow_new_bk.png", "tipWindow_new_bk"},
      {"v3/master.png", "M0 w0"},
      {"map/map_spring.png", "grass A"},
      {"map/objects.png", "rock"},
      {"v3/sweapon.png", "报纸卷"},
      {"v3/prop.png", "陷阱"},
      {"v3/sureOrcancel.png", "sureOrcancel#0"},
      {"v3/game_gold.png", "金"},
      {"v3/main_bg.png", "main_bg"},
  };
  // The text must equal one whole drawn string; a longer string that merely contains it does not
  // count. Sheets with captions of their own are expected to show those, as "M0 w0" for
  // master.png, while sureOrcancel.png shows its name with the cell number.
  for (const auto& c : cases) {
    const Entry* e = manifest_.find(c.path);
    ASSERT_NE(e, nullptr) << c.path;
    auto drawn = paint(*e, true);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.text), drawn.end()) << c.path << " lacks \"" << c.text << "\"";
  }
}

TEST_F(Painter, ButtonsKeepTheirWordsInBothLooks) {
  const Entry* e = manifest_.find("v3/sureOrcancel.png");
  ASSERT_NE(e, nullptr);
  // Captions add to the button words and must not replace them, so both words are looked for with
  // either setting.
  for (bool captions : {false, true}) {
    auto drawn = paint(*e, captions);
    for (const char* word : {"确定", "取消"})
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), word), drawn.end()) << word << " captions=" << captions;
  }
}

TEST_F(Painter, KindsAndFramesOfASheetAllLookDifferent) {
  // Monsters and bosses differ by kind and by walk and hit frame, plots by
  // vegetable and idle frame, swings by weapon and swing step, flames by frame.
  for (const char* path : {"v3/master.png", "v3/boss.png", "v3/game_spring_vegetable.png", "v3/allweapon1.png",
                           "v3/allweapon3.png", "v3/flame.png", "v3/sweapon.png", "v3/prop.png", "map/objects.png"}) {
    const Entry* e = manifest_.find(path);
    ASSERT_NE(e, nullptr) << path;
    // Maps the pixels of a cell to the number of the first cell that had them, so a duplicate is
    // found by one lookup and the message can name both cells.
    std::map<std::vector<uint8_t>, int> seen;
    auto caps = e->captions();
    for (int k = 0; k < e->cellCount(); ++k) {
      // A cell captioned "-" is left out of the comparison. The caption list may be shorter than
      // the cell count, so the index is tested before it is used.
      if (k < static_cast<int>(caps.size()) && caps[static_cast<std::size_t>(k)] == "-") continue;
      resgen::Image cell(e->cellWidth(), e->cellHeight());
      // The cell is painted alone into an image of its own size, so neighbouring cells cannot make
      // two equal drawings look different.
      resgen::paintCell(*e, k, cell, text_);
      // Blank means that every byte is zero, alpha included.
      bool blank = std::all_of(cell.rgba.begin(), cell.rgba.end(), [](uint8_t b) { return b == 0; });
      EXPECT_FALSE(blank) << path << " cell " << k;
      // emplace keeps an entry that is already there, so on a duplicate it->second is the earlier
      // cell.
      auto [it, fresh] = seen.emplace(cell.rgba, k);
      EXPECT_TRUE(fresh) << path << ": cell " << k << " looks like cell " << it->second;
    }
  }
}

// art_battle.png in the build folder: the first map of each season (levels
// 1, 9, 17, 25) with the battle frame, plots, monsters, a boss, props and
// buttons where the battle puts them.
using PainterPreview = qvtest::ManifestFixture;

TEST_F(PainterPreview, BattleScreenshotOfEverySeason) {
  const char* out = std::getenv("QV_TEST_ROOT");
  const std::string res = qvtest::generatedTreeRoot();
  if (!out) GTEST_SKIP() << "no test root";
  if (!qvtest::generatedTreeBuilt()) GTEST_SKIP() << "no generated resource tree";
  const resgen::Manifest& manifest = manifest_;
  engine::testing::HeadlessFixture fx;
  engine::FileUtils::instance().setResourceRoot(res);
  engine::Scene* scene = fx.runScene();
  std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
  if (!backend) GTEST_SKIP() << "no headless renderer";
  fx.director().setBackend(backend.get());
  auto& frames = engine::SpriteFrameCache::instance();
  for (const char* list : {"v3/game_texturePack.plist", "v3/effect.plist", "v3/propeffectcombin.plist"})
    ASSERT_TRUE(frames.addList(list)) << list;

  auto add = [&](engine::Sprite* s, float x, float y, engine::Vec2 anchor = {0, 0}, int z = 0, float scale = 1) {
    ASSERT_NE(s, nullptr);
    s->setScale(scale);
    s->setAnchorPoint(anchor);
    s->setPosition(x, y);
    scene->addChild(s, z);
  };
  auto cell = [&](const std::string& file, int cols, int rows, int k) {
    engine::Texture* t = engine::TextureCache::instance().load(file);
    if (!t) return static_cast<engine::Sprite*>(nullptr);
    float cw = static_cast<float>(t->pixelsWide()) / cols, ch = static_cast<float>(t->pixelsHigh()) / rows;
    return engine::Sprite::createWithTexture(t, engine::Rect((k % cols) * cw, (k / cols) * ch, cw, ch));
  };

  const char* seasons[] = {"spring", "summer", "autumn", "winter"};
  engine::formats::Image sheet(1600, 960);
  for (int s = 0; s < 4; ++s) {
    const int level = 1 + 8 * s;
    const std::string file = "map/map" + std::to_string(level) + ".tmx";
    const Entry* row = manifest.find(file);
    ASSERT_NE(row, nullptr) << file;
    resgen::MapLayout layout;
    std::string why;
    ASSERT_TRUE(resgen::parseMapLayout(row->data, layout, why)) << why;
    std::vector<std::string> sheets;
    std::stringstream names(row->style);
    for (std::string n; std::getline(names, n, '+');) sheets.push_back("map/" + n);
    ASSERT_EQ(sheets.size(), 3u);

    scene->removeAllChildren();
    scene->addChild(engine::ColorLayer::create(engine::Rgba(40, 60, 40, 255)), -2);
    // The map's two visible layers, cell by cell from the file's CSV data
    // (ground gids 1-4, obstacle gids 5-8), at (100, 0).
    auto tmx = resgen::readFile(res + file);
    ASSERT_TRUE(tmx) << file;
    std::size_t at = 0;
    for (int layer = 0; layer < 2; ++layer) {
      at = tmx->find("<data encoding=\"csv\">", at);
      ASSERT_NE(at, std::string::npos);
      at += 22;
      std::stringstream csv(tmx->substr(at, tmx->find("</data>", at) - at));
      std::string gid;
      for (int k = 0; k < 70 && std::getline(csv, gid, ','); ++k) {
        int g = std::atoi(gid.c_str());
        if (g == 0) continue;
        add(cell(sheets[static_cast<std::size_t>(layer)], 4, 1, (g - 1) % 4), 100 + (k % 10) * 60.f,
            420 - (k / 10 + 1) * 60.f, {0, 0}, -1);
      }
    }
    // Frame of the battle.
    const std::string dress = "game_dress_" + std::to_string(s + 1) + ".png";
    add(engine::Sprite::createWithFrameName("game_plate.png"), 0, 0);
    add(engine::Sprite::createWithFrameName("game_plate.png"), 705, 0);
    add(engine::Sprite::createWithFrameName(dress), 72, 0);
    add(engine::Sprite::createWithFrameName(dress), 681, 0);
    add(engine::Sprite::createWithFrameName("game_up.png"), 0, 385);
    add(engine::Sprite::createWithFrameName("game_forceglass.png"), 11, 418, {0, 0}, 1);
    add(engine::Sprite::create("v3/game_desc_1.png"), 400, 459, {0.5f, 0.5f}, 1);
    add(cell("v3/game_setAndMall_btn.png", 2, 1, 0), 570, 437, {0, 0}, 0, 41.f / 52);
    add(cell("v3/game_menu.png", 3, 1, 0), 652, 437);
    add(engine::Sprite::createWithFrameName("game_weaponFrame.png"), 7, 480 - 82 - 80);
    add(cell("v3/sweapon.png", 6, 2, 4 + s), 43, 360, {0.5f, 0.5f}, 1, 0.4f);
    for (int k = 0; k < 4; ++k) {
      add(engine::Sprite::createWithFrameName("game_prop_bg.png"), 16, 20 + k * 70);
      add(cell("v3/prop2.png", 3, 3, k + 4 * (s % 2)), 48, 52 + k * 70, {0.5f, 0.5f}, 1, 0.9f);
    }
    // Three plots on the garden cell, the right one half eaten.
    const std::string plots = std::string("v3/game_") + seasons[s] + "_vegetable.png";
    const float gardenX = 100 + layout.target.c * 60 + 30, gardenY = 420 - (layout.target.r + 1) * 60;
    for (int p = 0; p < 3; ++p)
      add(cell(plots, 5, 3, p * 5 + (p == 2 ? 3 : 0)), gardenX - 60 + p * 60, gardenY, {0.5f, 0}, 2);
    // Monsters walking in from the entrances, a hit one, a boss.
    int n = 0;
    for (const auto& e : layout.entrances) {
      int kind = (s * 6 + n * 5) % 24, frame = n % 2;
      int col = (kind >= 12 ? 3 : 0) + frame;
      add(cell("v3/master.png", 6, 12, (kind % 12) * 6 + col), 130 + e.c * 60.f, 420 - e.r * 60.f - 50, {0.5f, 0.2f},
          3);
      ++n;
    }
    add(cell("v3/master.png", 6, 12, (s * 3 % 12) * 6 + 2), 520, 100, {0.5f, 0.2f}, 3);
    add(engine::Sprite::createWithFrameName("hit_strength.png"), 520, 160, {0.5f, 0.5f}, 4);
    add(cell("v3/allweapon2.png", 4, 4, s * 4 + 2), 560, 120, {0.5f, 0.5f}, 4, 0.5f);
    add(cell("v3/boss.png", 6, 4, s * 6 + 1), 630, 300, {0.5f, 0.2f}, 3);
    add(cell("v3/flame.png", 5, 1, 2), 470, 402, {0.5f, 0.5f}, 2);
    fx.step(2);
    engine::formats::Image frame;
    frame.rgba = backend->readPixels(&frame.width, &frame.height);
    ASSERT_TRUE(frame.valid());
    // The map shows: the middle of the screen is not the backdrop.
    EXPECT_NE(frame.pixel(400, 240), engine::Rgba(40, 60, 40, 255)) << file;
    sheet.blit(frame, (s % 2) * 800, (s / 2) * 480);
  }
  EXPECT_TRUE(engine::formats::writePng(std::string(out) + "/art_battle.png", sheet));
  fx.director().setBackend(&fx.backend());
  engine::SpriteFrameCache::reset();
  engine::TextureCache::reset();
}

}  // namespace
