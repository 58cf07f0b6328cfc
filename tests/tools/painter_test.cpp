// The painter's look: by default no picture carries its file name or its
// captions, only the words that belong to it (button texts, titles,
// digits); with captions on, every picture names its file. And a preview
// of a battle screen put together from the generated tree.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/ref.h"
#include "engine/formats/image.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "tools/resgen/manifest.h"
#include "tools/resgen/painter.h"

namespace {

using resgen::Entry;
using resgen::Kind;

class Painter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> errors;
    resgen::loadManifest(QV_RES_MANIFEST, manifest_, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
  }

  void SetUp() override {
    std::string font;
    int face = 0;
    for (const Entry* f : manifest_.ofKind(Kind::SystemFont)) {
      font = f->path;
      face = std::atoi(f->style.c_str());
    }
    if (!text_.open(font, face)) GTEST_SKIP() << "no system font: " << text_.error();
    text_.setObserver([this](const std::string& s) { drawn_.push_back(s); });
  }

  // The pictures of the manifest: whole images, grids, tile sheets, frames.
  static std::vector<const Entry*> pictures() {
    std::vector<const Entry*> out;
    for (const auto& e : manifest_.entries)
      if (e.kind == Kind::Image || e.kind == Kind::Grid || e.kind == Kind::Tileset || e.kind == Kind::Frame)
        out.push_back(&e);
    return out;
  }

  // The file name as the debugging look writes it.
  static std::string shortName(const Entry& e) {
    std::string n = e.kind == Kind::Frame ? e.frameName() : e.path;
    n = n.substr(n.rfind('/') + 1);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) n.resize(n.size() - 4);
    return n;
  }

  std::vector<std::string> paint(const Entry& e, bool captions) {
    drawn_.clear();
    resgen::PaintOptions options;
    options.captions = captions;
    resgen::Image img = resgen::paintPicture(e, text_, options);
    EXPECT_EQ(img.width, e.width) << e.path;
    EXPECT_EQ(img.height, e.height) << e.path;
    return drawn_;
  }

  static resgen::Manifest manifest_;
  resgen::TextPainter text_;
  std::vector<std::string> drawn_;
};

resgen::Manifest Painter::manifest_;

TEST_F(Painter, ByDefaultPicturesCarryOnlyTheirOwnWords) {
  std::set<std::string> styles;
  for (const Entry* e : pictures()) {
    styles.insert(e->style);
    auto drawn = paint(*e, false);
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
  for (bool captions : {false, true}) {
    auto drawn = paint(*e, captions);
    for (const char* word : {"确定", "取消"})
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), word), drawn.end()) << word << " captions=" << captions;
  }
}

// art_battle.png in the build folder: level 1's map with the battle frame,
// plots, monsters, a boss, props and buttons where the battle puts them.
TEST(PainterPreview, BattleScreenshot) {
  const char* out = std::getenv("QV_TEST_ROOT");
  std::string res = std::string(QV_RES_DIR) + "/";
  if (!out) GTEST_SKIP() << "no test root";
  if (!std::ifstream(res + "map/map1.tmx")) GTEST_SKIP() << "no generated resource tree";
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
  scene->addChild(engine::ColorLayer::create(engine::Rgba(40, 60, 40, 255)), -2);
  // The map's two visible layers, cell by cell from the file's CSV data
  // (ground gids 1-4, obstacle gids 5-8), at (100, 0).
  auto tmx = resgen::readFile(res + "map/map1.tmx");
  ASSERT_TRUE(tmx);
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
      const char* sheet = layer == 0 ? "map/map_spring.png" : "map/objects.png";
      add(cell(sheet, 4, 1, (g - 1) % 4), 100 + (k % 10) * 60.f, 420 - (k / 10 + 1) * 60.f, {0, 0}, -1);
    }
  }
  // Frame of the battle.
  add(engine::Sprite::createWithFrameName("game_plate.png"), 0, 0);
  add(engine::Sprite::createWithFrameName("game_plate.png"), 705, 0);
  add(engine::Sprite::createWithFrameName("game_dress_1.png"), 72, 0);
  add(engine::Sprite::createWithFrameName("game_dress_1.png"), 681, 0);
  add(engine::Sprite::createWithFrameName("game_up.png"), 0, 385);
  add(engine::Sprite::createWithFrameName("game_forceglass.png"), 11, 418, {0, 0}, 1);
  add(engine::Sprite::create("v3/game_desc_1.png"), 400, 459, {0.5f, 0.5f}, 1);
  add(cell("v3/game_setAndMall_btn.png", 2, 1, 0), 570, 437);
  add(cell("v3/game_menu.png", 3, 1, 0), 652, 437);
  add(engine::Sprite::createWithFrameName("game_weaponFrame.png"), 7, 480 - 82 - 80);
  add(cell("v3/sweapon.png", 6, 2, 4), 43, 360, {0.5f, 0.5f}, 1, 0.4f);
  for (int k = 0; k < 4; ++k) {
    add(engine::Sprite::createWithFrameName("game_prop_bg.png"), 16, 20 + k * 70);
    add(cell("v3/prop2.png", 3, 3, k), 48, 52 + k * 70, {0.5f, 0.5f}, 1);
  }
  // Level 1's garden at cell (3, 5), rows counted from the top: three plots.
  const float gardenX = 100 + 3 * 60 + 30, gardenY = 420 - 6 * 60;
  for (int p = 0; p < 3; ++p)
    add(cell("v3/game_spring_vegetable.png", 5, 3, p * 5 + (p == 2 ? 3 : 0)), gardenX - 60 + p * 60, gardenY,
        {0.5f, 0}, 2);
  // Monsters on their way, a boss, a hit one.
  struct Walker {
    int kind, frame;
    float x, y;
  } walkers[] = {{0, 0, 160, 330}, {5, 1, 420, 330}, {9, 0, 600, 200}, {14, 2, 520, 100}, {20, 1, 300, 230}};
  for (const auto& w : walkers) {
    int col = (w.kind >= 12 ? 3 : 0) + w.frame, row = w.kind % 12;
    add(cell("v3/master.png", 6, 12, row * 6 + col), w.x, w.y, {0.5f, 0.2f}, 3);
  }
  add(cell("v3/boss.png", 6, 4, 1), 630, 300, {0.5f, 0.2f}, 3);
  add(engine::Sprite::createWithFrameName("hit_strength.png"), 520, 160, {0.5f, 0.5f}, 4);
  add(cell("v3/flame.png", 5, 1, 2), 470, 402, {0.5f, 0.5f}, 2);
  add(cell("v3/allweapon2.png", 4, 4, 2), 560, 120, {0.5f, 0.5f}, 4, 0.5f);
  fx.step(2);
  engine::formats::Image frame;
  frame.rgba = backend->readPixels(&frame.width, &frame.height);
  ASSERT_TRUE(frame.valid());
  EXPECT_TRUE(engine::formats::writePng(std::string(out) + "/art_battle.png", frame));
  fx.director().setBackend(&fx.backend());
  engine::SpriteFrameCache::reset();
  engine::TextureCache::reset();
}

}  // namespace
