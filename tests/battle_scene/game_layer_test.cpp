#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/Singleton.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "state/TipHosts.h"
#include "tests/support/stage_setup.h"

using quvora::BattleView;
using quvora::Entry;
using quvora::Game;
using quvora::game;
using quvora::GameLayer;
using quvora::GameScene;
using quvora::Global;
using quvora::RetainedArray;
using quvora::Singleton;
using quvora::TipBattle;
using quvora::TipBattleScreen;

using engine::Vec2;

namespace {

class GameLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = engine::RefPtr<Game>::adopt(new Game());
    fx.runScene();
  }
  void TearDown() override {
    fx.scene()->removeAllChildren(true);
    fx.step();
    quvora::qvScreens::clear();
  }
  // A layer without its battle: only the registration of the constructor.
  static engine::RefPtr<GameLayer> bareLayer() { return engine::RefPtr<GameLayer>::adopt(new GameLayer()); }

  engine::testing::HeadlessFixture fx;
  engine::RefPtr<Game> stage;
};

// The battle layer is the battle logic's view and the boxes' battle while it
// lives; a newer layer takes over, and the older one leaving does not clear it.
TEST_F(GameLayerTest, RegistersAsTheBattleWhileItLives) {
  EXPECT_EQ(BattleView::current(), nullptr);
  EXPECT_EQ(TipBattle::current(), nullptr);
  engine::RefPtr<GameLayer> first = bareLayer();
  EXPECT_EQ(BattleView::current(), first.get());
  EXPECT_EQ(TipBattle::current(), first.get());
  EXPECT_EQ(BattleView::current()->battleLayer(), first.get());

  engine::RefPtr<GameLayer> second = bareLayer();
  EXPECT_EQ(TipBattle::current(), second.get());
  first = nullptr;
  fx.step();  // the autorelease pool lets go as well
  EXPECT_EQ(BattleView::current(), second.get());
  EXPECT_EQ(TipBattle::current(), second.get());
  second = nullptr;
  fx.step();
  EXPECT_EQ(BattleView::current(), nullptr);
  EXPECT_EQ(TipBattle::current(), nullptr);
  EXPECT_EQ(game->gameLayer, nullptr);
}

// Before the battle logic node is added, the boxes' calls do nothing.
TEST_F(GameLayerTest, WithoutALogicNodeTheBattleIgnoresTheBoxes) {
  engine::RefPtr<GameLayer> layer = bareLayer();
  TipBattle* battle = layer.get();
  EXPECT_EQ(battle->logicNode(), nullptr);
  battle->setStopped(true);
  battle->setSavedStopped(true);
  EXPECT_FALSE(battle->isStopped());
  EXPECT_FALSE(battle->savedStopped());
  battle->setMenusEnabled(true);
  battle->purchaseProp();
  battle->purchaseWeapon();
  battle->useProp(3);
}

// The ground by level: season colour and tiles, and one map per level (99 in
// endless mode, named plainly, not under the view-size folder).
TEST(GameLayerTable, BackgroundAndMapByLevel) {
  struct Case {
    int mode, level;
    engine::Rgb colour;
    const char* ground;
    const char* map;
  } cases[] = {
      {0, 1, {148, 185, 15}, "game_bg_1.png", "map/map1.tmx"},
      {0, 8, {148, 185, 15}, "game_bg_1.png", "map/map8.tmx"},
      {0, 9, {113, 168, 11}, "game_bg_2.png", "map/map9.tmx"},
      {0, 17, {229, 167, 0}, "game_bg_3.png", "map/map17.tmx"},
      {0, 32, {204, 226, 241}, "game_bg_4.png", "map/map32.tmx"},
      {1, 37, {148, 185, 15}, "game_bg_1.png", "map/map99.tmx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameLayer::backgroundColor(c.mode, c.level), c.colour) << c.level;
    EXPECT_EQ(GameLayer::groundImage(c.mode, c.level), c.ground) << c.level;
    EXPECT_EQ(GameLayer::mapFile(c.mode, c.level), c.map) << c.level;
  }
}

// Battles built from the generated resource tree.
class BattleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = qvtest::engineOnTree("map/map1.tmx", res);
    if (!fx) GTEST_SKIP() << "no generated resource tree";
    fx->runScene();
  }
  void TearDown() override {
    if (!fx) return;
    fx->scene()->removeAllChildren(true);
    fx->step();
    fx.reset();
    quvora::qvScreens::clear();
    quvora::qvStage::destroy();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // The battle of a level as the loading screen opens it, standing in the
  // fixture's scene.
  GameScene* open(int mode, int level) {
    engine::Node* screen = quvora::openBattleStraight(mode, level);
    auto* battle = dynamic_cast<GameScene*>(screen);
    if (battle) fx->scene()->addChild(battle);
    return battle;
  }

  std::string res;
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
};

TEST_F(BattleSceneTest, CreateSetsTheBattleFieldsAndBuildsTheLayer) {
  game->battleStatus = 3;
  GameScene* battle = open(0, 9);
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->keepTextures, 0);
  EXPECT_EQ(game->inBattle, 1);
  EXPECT_TRUE(game->battleActive);
  EXPECT_EQ(game->screenId, 1);
  EXPECT_EQ(game->battleStatus, 0);
  ASSERT_EQ(battle->getChildrenCount(), 1u);
  auto* layer = dynamic_cast<GameLayer*>(battle->getChildren()[0].get());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(game->gameLayer, layer);
  EXPECT_FALSE(layer->isTouchEnabled()) << "the countdown keeps the battle's touch off";
  EXPECT_EQ(layer->getTouchPriority(), 1);
  EXPECT_TRUE(layer->getIsTouchSwallows());

  // The map at (100, 0), tag 0, z 0; the logic at z 1 with the map's entrances.
  ASSERT_NE(layer->gameMap, nullptr);
  EXPECT_EQ(layer->childWithTag(0), layer->gameMap);
  EXPECT_EQ(layer->gameMap->getPosition(), Vec2(100, 0));
  ASSERT_NE(layer->gameLogic, nullptr);
  EXPECT_EQ(layer->gameLogic->getZOrder(), 1);
  EXPECT_EQ(layer->gameLogic->entryArray, layer->gameMap->getEntryArray());
  EXPECT_EQ(layer->gameLogic->retainCount(), 1u) << "the layer's child reference is the only owner";

  // The season colour under 70 tiles of the season's ground, one a map cell.
  const engine::Texture* ground = engine::TextureCache::instance().find("v3/game_bg_2.png");
  ASSERT_NE(ground, nullptr);
  int tiles = 0;
  bool colourFound = false;
  std::set<std::pair<int, int>> cells;
  for (const auto& child : layer->getChildren()) {
    if (auto* colour = dynamic_cast<engine::ColorLayer*>(child.get())) {
      colourFound = colour->getColor() == engine::Rgb{113, 168, 11};
      EXPECT_EQ(colour->getZOrder(), 0);
    }
    auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
    if (sprite && sprite->getTexture() == ground) {
      ++tiles;
      cells.insert({static_cast<int>(sprite->getPositionX()), static_cast<int>(sprite->getPositionY())});
    }
  }
  EXPECT_TRUE(colourFound);
  EXPECT_EQ(tiles, 70);
  EXPECT_EQ(cells.size(), 70u);
  EXPECT_TRUE(cells.count({100, 0}) && cells.count({640, 360}));
}

// Each entrance gets a portal on its tile's centre, cycling five cells of
// 0.32 s: 1.6 s a round.
TEST_F(BattleSceneTest, PortalsStandOnTheEntrancesAndCycleFiveCells) {
  GameScene* battle = open(0, 1);
  ASSERT_NE(battle, nullptr);
  GameLayer* layer = game->gameLayer;
  RetainedArray<Entry>* entrances = layer->gameMap->getEntryArray();
  ASSERT_EQ(entrances->count(), 3u) << "the level-1 map has three entrances";

  engine::SpriteFrame* sheet = engine::SpriteFrameCache::instance().find("entryEffect.png");
  ASSERT_NE(sheet, nullptr);
  std::vector<engine::Sprite*> portals;
  for (const auto& child : layer->getChildren()) {
    auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
    if (sprite && sprite->getTexture() == sheet->getTexture() && sprite->numberOfRunningActions() == 1)
      portals.push_back(sprite);
  }
  ASSERT_EQ(portals.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec2 corner = layer->gameMap->positionForTileCoord(entrances->at(i)->tile);
    EXPECT_EQ(portals[i]->getPosition(), corner + Vec2(130, 30)) << i;
    EXPECT_EQ(portals[i]->getAnchorPoint(), Vec2(0.5f, 0.5f));
  }

  // Sampled mid-cell: five different cells, then the first again.
  std::vector<engine::Rect> shown;
  fx->step(8, 0.02f);
  for (int k = 0; k < 6; ++k) {
    shown.push_back(portals[0]->getTextureRect());
    fx->step(16, 0.02f);
  }
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) EXPECT_FALSE(shown[a] == shown[b]) << a << " " << b;
  EXPECT_TRUE(shown[5] == shown[0]) << "a round takes 1.6 s";
}

// An unreadable map (or one without entrances or a garden) builds no battle.
TEST_F(BattleSceneTest, AnUnplayableMapGivesNoScene) {
  game->gameMode = 0;
  game->level = 40;  // no such map
  EXPECT_EQ(GameScene::create(), nullptr);
  EXPECT_EQ(game->gameLayer, nullptr);
  EXPECT_EQ(game->inBattle, 0);
  quvora::installBattleScreens();
  EXPECT_EQ(quvora::qvScreens::create<quvora::qvScene>("GameScene"), nullptr);
}

// A map without entrances has nowhere for the monsters to come from.
TEST_F(BattleSceneTest, AMapWithoutEntrancesGivesNoScene) {
  std::ifstream in(res + "map/map1.tmx");
  std::string tmx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = tmx.find("type=\"1\""); at != std::string::npos; at = tmx.find("type=\"1\"", at))
    tmx.replace(at, 8, "type=\"7\"");
  const std::string root = fx->resourceRoot();
  std::filesystem::create_directories(root + "map");
  std::ofstream(root + "map/map1.tmx") << tmx;
  engine::FileUtils::instance().setResourceRoot(root);
  game->gameMode = 0;
  game->level = 1;
  EXPECT_EQ(GameScene::create(), nullptr);
  EXPECT_TRUE(fx->log().contains("cannot be played"));
}

// "GameScene" from the registry is the battle screen, which a box hands over
// from with its texture choice.
TEST_F(BattleSceneTest, BattleScreenComesFromTheRegistry) {
  quvora::installBattleScreens();
  ASSERT_NE(quvora::openBattleStraight(0, 2), nullptr);
  engine::RefPtr<quvora::qvScene> screen(quvora::qvScreens::create<quvora::qvScene>("GameScene"));
  auto* battle = dynamic_cast<GameScene*>(screen.get());
  ASSERT_NE(battle, nullptr);
  auto* handover = dynamic_cast<TipBattleScreen*>(screen.get());
  ASSERT_NE(handover, nullptr);
  handover->setKeepTextures(1);
  EXPECT_EQ(battle->keepTextures, 1);
}

std::set<std::string> cachedKeys() {
  const std::vector<std::string> keys = engine::TextureCache::instance().keys();
  return {keys.begin(), keys.end()};
}

// A battle that gives way to another battle keeps every image; one that
// gives way to any other screen takes every battle image with it (the other
// seasons' too) and leaves the rest of the cache alone.
TEST_F(BattleSceneTest, DestructorReleasesTheBattleImagesUnlessKept) {
  engine::TextureCache& cache = engine::TextureCache::instance();
  cache.load("v3/main_bg.png");    // the main menu's, not the battle's
  cache.load("v3/game_bg_4.png");  // another season's ground
  const std::set<std::string> before = cachedKeys();

  for (int keep : {1, 0}) {
    GameScene* battle = open(0, 17);
    ASSERT_NE(battle, nullptr);
    fx->step(6 * 60, 1.0f / 60);  // the countdown and the first monsters
    const std::set<std::string> during = cachedKeys();
    ASSERT_FALSE(engine::SpriteFrameCache::instance().find("entryEffect.png") == nullptr);
    battle->keepTextures = keep;
    fx->scene()->removeChild(battle);
    fx->step();

    if (keep) {
      EXPECT_EQ(cachedKeys(), during) << "kept for the next battle";
      continue;
    }
    const std::set<std::string> after = cachedKeys();
    for (const std::string& key : GameScene::releasedTextureKeys()) EXPECT_EQ(after.count(key), 0u) << key;
    EXPECT_EQ(after.count("v3/main_bg.png"), 1u);
    EXPECT_EQ(after.count("v3/game_bg_4.png"), 0u);
    std::set<std::string> loadedByBattles;
    for (const std::string& key : during)
      if (!before.count(key)) loadedByBattles.insert(key);
    for (const std::string& key : loadedByBattles) EXPECT_EQ(after.count(key), 0u) << key << " stays cached";
    for (const char* list : {"game_veNum_bg.png", "entryEffect.png", "boss_coming.png"})
      EXPECT_EQ(engine::SpriteFrameCache::instance().find(list), nullptr) << list;
  }
}

}  // namespace
