#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/assets/texture_cache.h"
#include "engine/scene/sprite.h"
#include "selection/TollScene.h"
#include "state/TipLayerProp.h"
#include "state/Weapon.h"
#include "tests/state/tip_fixture.h"
#include "widgets/SheetHelpers.h"

using quvora::game;
using quvora::GameScene;
using quvora::gridCellRect;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;
using quvora::TollScene;
using quvora::Weapon;

namespace {

using engine::RefPtr;
using engine::Vec2;
using tiptest::TipTest;

class TipLayerPropTest : public TipTest {
 protected:
  // The callers' side: the battle paused, the prop bar and the touch off,
  // the box on the battle layer at z 1.
  TipLayerProp* openInBattle(int level, int wave) {
    startBattle(level);
    game->waveNumber = wave;
    logic->pauseNode();
    logic->disEnableMenu();
    layer->setTouchEnabled(false);
    TipLayerProp* box = TipLayerProp::create();
    layer->addChild(box, 1);
    fx->step();
    return box;
  }
  void pressOk(TipLayerProp* box) { press(button(box, 0)); }
};

// The prop index: 0 for the first wave of level 1, otherwise the level; the
// tables end at index 7.
TEST_F(TipLayerPropTest, ShowsThePropOfTheLevel) {
  struct Case {
    int level;
    int wave;
    int cell;  // of "prop.png", -1 for none
    const char* name;
  } cases[] = {
      {1, 1, 3, "路障"}, {1, 6, 7, "火雨"}, {7, 6, 4, "怒气药水"}, {8, 6, -1, nullptr}, {9, 6, -1, nullptr},
  };
  engine::Texture* sheet = engine::TextureCache::instance().load("v3/prop.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " wave " << c.wave);
    game->level = c.level;
    game->waveNumber = c.wave;
    RefPtr<TipLayerProp> box = TipLayerProp::create();
    ASSERT_TRUE(box);
    std::vector<std::string> expected{"恭喜您已经解锁了"};
    if (c.name) expected.push_back(c.name);
    EXPECT_EQ(tiptest::labelTexts(box.get()), expected);
    engine::Sprite* picture = nullptr;
    for (engine::Sprite* s : tiptest::all<engine::Sprite>(box.get()))
      if (s->getZOrder() == 2) picture = s;
    if (c.cell < 0) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_NE(picture, nullptr);
    engine::Rect cell;
    ASSERT_TRUE(gridCellRect(sheet, 3, 3, c.cell, cell));
    EXPECT_EQ(picture->getTextureRect(), cell);
    EXPECT_EQ(picture->getPosition(), Vec2(400, 255));
    EXPECT_EQ(buttons(box.get()).size(), 1u);
  }
}

// The first-wave tip only lets the battle run again.
TEST_F(TipLayerPropTest, FirstWaveTipResumesTheBattle) {
  RefPtr<TipLayerProp> box = openInBattle(1, 1);
  // The tip comes as the countdown ends; the logic's actions show whether
  // the node runs.
  logic->runAction(engine::MoveBy::create(10, engine::Vec2(100, 0)));
  const float before = logic->getPosition().x;
  fx->step(4);
  EXPECT_EQ(logic->getPosition().x, before) << "paused under the box";
  pressOk(box.get());
  EXPECT_EQ(box->getParent(), nullptr);
  EXPECT_TRUE(played("playEffect tone/btn.mp3"));
  EXPECT_TRUE(propBar->isTouchEnabled());
  EXPECT_TRUE(layer->isTouchEnabled());
  fx->step(4);
  EXPECT_GT(logic->getPosition().x, before);
  EXPECT_EQ(game->tipLayer, nullptr) << "no further box";
  EXPECT_EQ(stage->currentScene, battle.get());
}

// After winning level 1 the box hands over to the weapon-unlock box, once.
TEST_F(TipLayerPropTest, LevelOneWinHandsOverToTheWeaponUnlockBox) {
  TipLayerProp* box = openInBattle(1, 6);
  game->battleStatus = 1;
  game->resultChoice = 1;
  pressOk(box);
  TipLayerSingle* unlock = game->tipLayer;
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->getParent(), layer);
  EXPECT_EQ(unlock->getZOrder(), 1);
  EXPECT_EQ(global->tipKind, 7);
  EXPECT_EQ(global->tipParam, 1);
  EXPECT_NE(layer->childWithTag(TipLayerSingle::kTagBattleDim), nullptr);
  EXPECT_TRUE(game->tollTip[0]);
  EXPECT_TRUE(engine::SettingsStore::instance().getBool("tollTip0", false));
  char* name = Weapon::getName(1);
  EXPECT_EQ(tiptest::labelTexts(unlock), std::vector<std::string>{std::string("恭喜您已经解锁了\n新武器：") + name});
  free(name);
  EXPECT_GT(unlock->getPositionY(), 0) << "slides in from above";
  settle();
  EXPECT_EQ(unlock->getPosition(), Vec2(0, 0));
}

// With the tip already given, the win screen's choice goes on at once.
TEST_F(TipLayerPropTest, UnlockTipAlreadyGivenGoesOnAtOnce) {
  engine::SettingsStore::instance().setBool("tollTip0", true);
  TipLayerProp* box = openInBattle(1, 6);
  game->battleStatus = 1;
  game->resultChoice = 1;
  pressOk(box);
  EXPECT_TRUE(game->tollTip[0]);
  EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 2);
}

// No weapon unlocks at level 2: the choice goes on although no message box
// was ever made in this process.
TEST_F(TipLayerPropTest, LevelWithoutAWeaponGoesOnWithoutAnyMessageBox) {
  TipLayerProp* box = openInBattle(2, 6);
  game->battleStatus = 1;
  game->resultChoice = 0;
  ASSERT_EQ(game->tipLayer, nullptr);
  pressOk(box);
  fx->step();
  auto* replay = dynamic_cast<GameScene*>(stage->currentScene);
  ASSERT_NE(replay, nullptr);
  EXPECT_NE(replay, battle.get());
  EXPECT_EQ(battle->keepTextures, 1);
  EXPECT_EQ(battle->getChildrenCount(), 0u);
}

}  // namespace
