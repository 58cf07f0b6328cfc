// The loading screen: which textures it loads for a level, the hand-over to
// the battle only once every load has called back (a failed one too) and the
// bar is full, what it leaves in the caches, the tip, and a screenshot.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattlePrep.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/text/truetype_label.h"
#include "frontend/EntryLayer.h"
#include "frontend/FrontendScreens.h"
#include "frontend/LoadScene.h"
#include "state/Weapon.h"
#include "tests/frontend/frontend_fixture.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::game;
using quvora::GameScene;
using quvora::Loading;
using quvora::loadingTipTable;
using quvora::LoadScene;
using quvora::Weapon;

namespace {

using fetest::FrontendTest;
using fetest::StubScreen;
using Paths = std::vector<std::string>;

// The battle's shared textures, in loading order.
const Paths kBattleTextures = {
    "v3/game_texturePack.png", "v3/mallTexture.png", "v3/effect.png",     "v3/master.png",  "v3/game_desc_1.png",
    "v3/mallPage.png",         "v3/prop.png",        "v3/sweapon.png",    "v3/getProp.png", "v3/digtal.png",
    "v3/startGameLight.png",   "v3/flame2.png",      "v3/package.png",    "v3/flame.png",   "v3/sureOrcancel.png",
    "v3/game_force.png",       "v3/blood.png",       "map/meta_tiles.png"};

// The stub battle looks these lists up when it is built and adds one to listsAtBattle for each
// that is cached, so one battle with the full set gives 4.
const char* const kFrameLists[] = {"v3/game_texturePack.plist", "v3/propeffectcombin.plist", "v3/mallTexture.plist",
                                   "v3/effect.plist"};

class LoadingScreenTest : public FrontendTest {
 protected:
  // A load held back by the requester. It stays in the list after done has been called, so its
  // path can still be checked.
  struct Request {
    std::string path;
    Loading::TextureDone done;
  };

  void SetUp() override {
    FrontendTest::SetUp();
    fx->runScene();
    Loading::setTextureRequester([this](const std::string& path, Loading::TextureDone done) {
      if (immediate)
        done(engine::TextureCache::instance().load(path));
      else
        requests.push_back({path, std::move(done)});
    });
    quvora::qvScreens::install("GameScene", [this](const quvora::ScreenArgs& a) -> engine::Node* {
      ++battlesBuilt;
      screenIdAtBattle = game->screenId;
      atBattle = {game->gameMode, game->level, game->waveNumber, game->screenId};
      for (const char* list : kFrameLists) listsAtBattle += engine::SpriteFrameCache::instance().hasList(list);
      return StubScreen::create(a);
    });
  }
  void TearDown() override {
    Loading::setTextureRequester(nullptr);
    quvora::setTimeSource(nullptr);
    FrontendTest::TearDown();
  }

  void setWeapon(int id) {
    auto* weapon = new Weapon();
    weapon->weaponId = id;
    game->setWeapon(weapon);
    // Gives up the reference that new created; the test does not touch the weapon after this.
    weapon->release();
  }
  // Replaces whatever screen is current and runs one frame, after which the screen's requests are
  // in the list. The returned pointer is good only while the loading screen stays on stage.
  LoadScene* openLoading() {
    LoadScene* scene = LoadScene::create();
    stage->relpaceScene(stage->currentScene, scene);
    fx->step();
    return scene;
  }
  // Finds the layer among the direct children by its type; null when there is none.
  Loading* layerOf(LoadScene* scene) const {
    for (const auto& child : scene->getChildren())
      if (auto* l = dynamic_cast<Loading*>(child.get())) return l;
    return nullptr;
  }
  // Completes the held requests [from, to): with the texture, or null.
  void complete(std::size_t from, std::size_t to, bool fail = false) {
    // The range is cut at the number of held requests. Loading through the cache is what puts the
    // texture there, so a path completed with fail is not added by this call.
    for (std::size_t i = from; i < to && i < requests.size(); ++i)
      requests[i].done(fail ? nullptr : engine::TextureCache::instance().load(requests[i].path));
  }
  // Any StubScreen counts as the battle here, so a test that puts another stub on stage has to
  // look at battlesBuilt instead.
  bool onBattle() const { return dynamic_cast<StubScreen*>(stage->currentScene) != nullptr; }

  bool immediate = false;
  std::vector<Request> requests;
  int battlesBuilt = 0;
  int screenIdAtBattle = -1;
  int listsAtBattle = 0;
  // The game's mode, level, wave and screen id as the battle is built.
  std::array<int, 4> atBattle = {-1, -1, -1, -1};
};

TEST_F(LoadingScreenTest, LoadsTheLevelsOwnTexturesThenTheBattlesInOrder) {
  struct Case {
    const char* what;
    bool lowSpec;
    int mode, level, weaponId;
    Paths own;  // before the battle's shared textures
  } cases[] = {
      {"level 8, weapon 3",
       false,
       0,
       8,
       3,
       {"v3/forcefire.png", "map/objects.png", "map/map_spring.png", "v3/game_bg_1.png", "v3/allweapon1.png",
        "v3/game_spring_sve.png", "v3/game_spring_vegetable.png"}},
      {"level 9, weapon 4",
       false,
       0,
       9,
       4,
       {"v3/forcefire.png", "map/objects.png", "map/map_summer.png", "v3/game_bg_2.png", "v3/allweapon2.png",
        "v3/game_summer_sve.png", "v3/game_summer_vegetable.png"}},
      {"level 16, weapon 7",
       false,
       0,
       16,
       7,
       {"v3/forcefire.png", "map/objects.png", "map/map_summer.png", "v3/game_bg_2.png", "v3/allweapon2.png",
        "v3/game_summer_sve.png", "v3/game_summer_vegetable.png"}},
      {"level 17, weapon 8",
       false,
       0,
       17,
       8,
       {"v3/forcefire.png", "map/object.png", "map/map_autumn.png", "v3/game_bg_3.png", "v3/allweapon3.png",
        "v3/game_autumn_sve.png", "v3/game_autumn_vegetable.png"}},
      {"level 32, weapon 10, low-spec",
       true,
       0,
       32,
       10,
       {"map/object.png", "map/map_winter.png", "v3/game_bg_4.png", "v3/allweapon3.png", "v3/game_winter_sve.png",
        "v3/game_winter_vegetable.png"}},
      {"endless round 1",
       false,
       1,
       1,
       0,
       {"v3/forcefire.png", "map/objects.png", "map/map_spring.png", "v3/game_bg_1.png", "v3/allweapon1.png",
        "v3/game_spring_sve.png", "v3/game_spring_vegetable.png"}},
      {"endless round 40, low-spec",
       true,
       1,
       40,
       2,
       {"map/object.png", "map/map_spring.png", "v3/game_bg_1.png", "v3/allweapon1.png", "v3/game_spring_sve.png",
        "v3/game_spring_vegetable.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    global->lowSpecDevice = c.lowSpec;
    game->gameMode = c.mode;
    game->level = c.level;
    setWeapon(c.weaponId);
    requests.clear();
    Loading* loading = layerOf(openLoading());
    ASSERT_NE(loading, nullptr);
    Paths expected = c.own;
    expected.insert(expected.end(), kBattleTextures.begin(), kBattleTextures.end());
    EXPECT_EQ(loading->pathList, expected);
    EXPECT_EQ(loading->textureCount, static_cast<int>(expected.size()));  // 25, or 24 on a low-spec device
    Paths requested;
    for (const Request& r : requests) requested.push_back(r.path);
    expected.push_back("v3/boss.png");  // after the list; the monsters' sheet is in it
    // Then what the battle builds with beyond the list: the prop effects'
    // frame-list picture, the HUD's and the countdown's (no lessons here).
    for (const char* more : {"v3/propeffectcombin.png", "v3/figure.png", "v3/game_setAndMall_btn.png",
                             "v3/game_menu.png", "v3/prop2.png", "v3/tollgate_lock.png", "v3/startGame.png"})
      expected.push_back(more);
    EXPECT_EQ(requested, expected);
  }
}

TEST_F(LoadingScreenTest, WaitsForEveryLoadIncludingAFailedOneThenHandsOverOnce) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  game->level = 3;
  openLoading();
  ASSERT_EQ(requests.size(), 33u);  // the list's 25, the boss sheet, then the battle's own seven
  complete(0, 20);
  fx->advance(6.0);  // the bar is full; six loads are still out
  EXPECT_FALSE(onBattle());
  complete(20, 24);
  fx->step(3);
  EXPECT_FALSE(onBattle());
  complete(24, 25, /*fail=*/true);  // the list's last one fails: it still counts
  fx->step(3);
  EXPECT_FALSE(onBattle()) << "the boss sheet is still out";
  complete(25, 26, /*fail=*/true);
  fx->step(3);
  EXPECT_FALSE(onBattle()) << "the battle's own pictures are still out";
  complete(26, 32);
  complete(32, 33, /*fail=*/true);
  EXPECT_FALSE(onBattle());
  fx->step();
  ASSERT_TRUE(onBattle());
  fx->step(30);
  EXPECT_EQ(battlesBuilt, 1);
  EXPECT_EQ(screenIdAtBattle, 1);
  EXPECT_EQ(listsAtBattle, 4);  // the frame lists are there when the battle is built
  EXPECT_EQ(screensOnStage(), 1u);

  // The loading screen's own images are gone; the battle's stay.
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const char* own : LoadScene::kOwnImages) EXPECT_FALSE(cache.contains(quvora::viewImagePath(own))) << own;
  for (std::size_t i = 0; i < 24; ++i) EXPECT_TRUE(cache.contains(requests[i].path)) << requests[i].path;
}

TEST_F(LoadingScreenTest, CachedTexturesStillWaitForTheFullBar) {
  // Every load is back as soon as it is asked for, which leaves the bar as the only thing to wait
  // for.
  immediate = true;
  game->level = 1;
  openLoading();
  fx->advance(Loading::kBarSeconds - 0.1);
  EXPECT_FALSE(onBattle());
  // Ends 0.05 s past the full bar (-0.1 + 0.15). The frame already run by openLoading() adds 1/64
  // s, well inside the 0.1 s margin of the check before.
  fx->advance(0.15);
  EXPECT_TRUE(onBattle());
  EXPECT_EQ(battlesBuilt, 1);
}

TEST_F(LoadingScreenTest, ALoadEndingAfterTheScreenWentIsDropped) {
  openLoading();
  ASSERT_FALSE(requests.empty());
  // Takes the loading screen off the stage with its requests unanswered; the callbacks held in the
  // list outlive it.
  stage->relpaceScene(stage->currentScene, StubScreen::create({}));
  fx->step(2);
  complete(0, requests.size());  // must not reach the freed layer
  fx->step();
  // The stub on stage was created directly and not through the registry, so it is not counted.
  EXPECT_EQ(battlesBuilt, 0);
}

TEST_F(LoadingScreenTest, WithoutABattleItGoesBackToTheMainMenu) {
  immediate = true;
  // An empty factory replaces the stub from SetUp, so asking for the battle yields nothing.
  quvora::qvScreens::install("GameScene", {});
  quvora::installFrontendScreens();
  openLoading();
  fx->advance(Loading::kBarSeconds + 0.1);
  EXPECT_NE(dynamic_cast<EntryScene*>(stage->currentScene), nullptr);
  EXPECT_TRUE(fx->log().contains("loading screen: the battle could not be built"));
}

TEST_F(LoadingScreenTest, TheBackKeyEndsTheApplication) {
  openLoading();
  fx->key(engine::Key::Back);
  fx->step();
  EXPECT_EQ(fx->bridge().exitRequests(), 1);
}

TEST_F(LoadingScreenTest, TheTipIsDrawnFromTheClock) {
  struct Case {
    long long seconds;
    int index;
  } cases[] = {{1700000000, 6}, {1700000002, 3}};
  for (const Case& c : cases) {
    // The clock gives milliseconds, hence the factor 1000. It is set before the screen opens
    // because the tip is chosen while the screen is built, and it captures the case by value
    // because it stays installed after the loop.
    quvora::setTimeSource([c] { return static_cast<int64_t>(c.seconds) * 1000; });
    Loading* loading = layerOf(openLoading());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->tipIndex, c.index);
    auto* label = dynamic_cast<engine::TrueTypeLabel*>(loading->childWithTag(Loading::kTagTip));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), loadingTipTable[c.index]);
    EXPECT_EQ(label->getPosition(), engine::Vec2(400, 120));
  }
}

// The hand-over and a straight start set the battle up alike: whatever the
// last battle left in the game, the battle is built on the mode, the level,
// the first wave, the battle screen id and the four frame lists.
TEST_F(LoadingScreenTest, HandsOverWithTheSameSetUpAsAStraightStart) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  struct Case {
    const char* what;
    int mode, level;
  } cases[] = {{"story level 3", 0, 3}, {"story level 32", 0, 32}, {"endless round 4", 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SpriteFrameCache::instance().removeAll();
    game->gameMode = c.mode;
    game->level = c.level;
    game->waveNumber = 6;  // where the last battle ended
    game->screenId = 0;
    immediate = true;
    listsAtBattle = 0;
    openLoading();
    fx->advance(6.0);
    fx->step(2);
    ASSERT_TRUE(onBattle());
    EXPECT_EQ(listsAtBattle, 4);

    // A straight start into the same battle, from the same leftovers.
    const std::array<int, 4> handedOver = atBattle;
    engine::SpriteFrameCache::instance().removeAll();
    game->waveNumber = 6;
    game->screenId = 0;
    quvora::prepareBattle(c.mode, c.level);
    EXPECT_EQ(handedOver, (std::array<int, 4>{c.mode, c.level, game->waveNumber, game->screenId}));
    EXPECT_EQ(handedOver, (std::array<int, 4>{c.mode, c.level, 1, 1}));
    for (const char* list : kFrameLists) EXPECT_TRUE(engine::SpriteFrameCache::instance().hasList(list)) << list;
  }
}

// From the main menu, endless mode reaches the battle through the loading
// screen, with the real screens and the texture cache's own loader.
TEST_F(LoadingScreenTest, EndlessFromTheMainMenuReachesTheBattle) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  Loading::setTextureRequester(nullptr);
  // Also drops the stub battle from SetUp, so that the name GameScene leads to the real screen
  // installed below.
  quvora::qvScreens::clear();
  quvora::installFrontendScreens();
  quvora::installBattleScreens();
  // On a first visit the menu has no endless button, so the visit is marked as a later one.
  store().setBool("firstEntryScene", false);
  openMainMenu();
  engine::Node* endless =
      game->entryLayer->childWithTag(EntryLayer::kTagModeMenu)->childWithTag(EntryLayer::kTagEndless);
  ASSERT_NE(endless, nullptr);
  const engine::Size s = endless->getContentSize();
  // The centre is given in the button's own space and turned into world coordinates for the tap.
  fx->tap(endless->toWorld(engine::Vec2(s.width / 2, s.height / 2)));
  fx->step();
  ASSERT_NE(dynamic_cast<LoadScene*>(stage->currentScene), nullptr);
  // At 1/64 s a frame, 400 frames are 6.25 s, enough for a bar that is half full after 2.5 s.
  // Waiting for the loader before each frame keeps the outcome from depending on how fast the disk
  // is.
  for (int i = 0; i < 400 && !dynamic_cast<GameScene*>(stage->currentScene); ++i) {
    engine::TextureCache::instance().waitForLoader();
    fx->step();
  }
  ASSERT_NE(dynamic_cast<GameScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->gameMode, 1);
  EXPECT_EQ(game->screenId, 1);
  fx->step(10);
  EXPECT_EQ(screensOnStage(), 1u);
}

TEST_F(LoadingScreenTest, Screenshot) {
  qvtest::ScreenCapture capture(fx, !tree.empty());
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  game->level = 12;
  Loading* loading = layerOf(openLoading());
  fx->advance(2.5);  // the bar half full, the tomato in the air
  const engine::formats::Image frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  EXPECT_NE(frame.pixel(400, 240), engine::Rgba(0, 0, 0, 255));
  EXPECT_TRUE(capture.write(frame, "frontend_loading.png"));

  // The white tip reads: round its letters the panel is dark.
  engine::Node* tip = loading->childWithTag(Loading::kTagTip);
  ASSERT_NE(tip, nullptr);
  const engine::Size ts = tip->getContentSize();
  const engine::Vec2 t0 = tip->toWorld(engine::Vec2(0, 0)), t1 = tip->toWorld(engine::Vec2(ts.width, ts.height));
  int white = 0, dark = 0, total = 0;
  for (int y = static_cast<int>(t0.y); y < static_cast<int>(t1.y); ++y)
    for (int x = static_cast<int>(t0.x); x < static_cast<int>(t1.x); ++x) {
      const engine::Rgba p = frame.pixel(x, 479 - y);
      const int lum = (p.r * 3 + p.g * 6 + p.b) / 10;
      white += lum > 230;
      dark += lum < 110;
      ++total;
    }
  EXPECT_GT(white, total / 20) << "the letters";
  EXPECT_GT(dark, total / 2) << "the panel behind them";
}

}  // namespace
