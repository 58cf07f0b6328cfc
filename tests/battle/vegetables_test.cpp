#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/Enemy.h"
#include "engine/scene/sprite.h"
#include "framework/qvDevice.h"
#include "tests/battle/battle_fixture.h"
#include "widgets/SheetHelpers.h"

using quvora::createGridCellSprite;
using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

class VegetablesTest : public battle_testing::BattleFixture {
 protected:
  // Builds a throwaway sprite for the cell and reads its rectangle, so expected values need no
  // pixel sizes. Without a sprite the result is an empty rectangle.
  static engine::Rect cellOf(const std::string& sheet, int cols, int rows, int cell) {
    engine::Sprite* s = createGridCellSprite(quvora::loadViewImage(sheet), cols, rows, cell);
    return s ? s->getTextureRect() : engine::Rect();
  }
};

// The plot pictures by count and season: the cell, the spot and the depth.
TEST_F(VegetablesTest, PlotPictureByCountAndSeason) {
  struct Case {
    int mode, level;
    const char* sheet;
    // When set, the middle plot stands 30 higher and plot 0, not plot 1, has depth 1.
    bool raised;
  } cases[] = {{0, 1, "game_spring_vegetable.png", false},
               {0, 20, "game_autumn_vegetable.png", true},
               {0, 28, "game_winter_vegetable.png", false},
               {1, 20, "game_spring_vegetable.png", false}};
  for (const Case& c : cases) {
    open(c.mode, c.level);
    // Counting down leaves pictures from count 1 on the battle, so the pass at 0 shows that they
    // are taken away.
    for (int count : {2, 1, 0}) {
      for (int p = 0; p < 3; ++p) logic->plotCounts[p] = count;
      logic->drawVegetableAnimate();
      logic->deleteVegetable();
      for (int p = 0; p < 3; ++p) {
        engine::Node* plot = logic->childWithTag(GameLogic::kTagPlot + p);
        const std::string where = std::to_string(c.level) + "/" + std::to_string(count) + "/" + std::to_string(p);
        if (count == 0) {
          EXPECT_EQ(plot, nullptr) << where;
          continue;
        }
        ASSERT_NE(plot, nullptr) << where;
        auto* sprite = dynamic_cast<engine::Sprite*>(plot);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), quvora::loadViewImage(c.sheet)) << where;
        // Each plot has five cells, of which the first is for count 2 and the fourth for count 1.
        // Plot 2 with count 1 gives 5 * 2 + 3 = 13.
        EXPECT_EQ(sprite->getTextureRect(), cellOf(c.sheet, 5, 3, 5 * p + (count == 2 ? 0 : 3))) << where;
        const Vec2 q = logic->plotPoints[p];
        const float up = c.raised && p == 1 ? 30.0f : 0.0f;
        // The offset is added before truncation and the raise after it: y 50.5 gives 98.5, then
        // 98, then 128 for a raised plot.
        EXPECT_EQ(plot->getPosition(), Vec2(std::trunc(q.x + 10), std::trunc(q.y + 48) + up)) << where;
        const int z = c.raised ? (p == 0 ? 1 : 0) : (p == 1 ? 1 : 0);
        EXPECT_EQ(plot->getZOrder(), z) << where;
      }
    }
  }
}

// The badge digit follows a theft in the same frame; the picture only at the
// next redraw; an emptied plot loses its picture the next frame.
TEST_F(VegetablesTest, BadgesFollowTheCountsAtOnceThePicturesLater) {
  open(1, 1);
  runCountdown();
  fx->step(1, kFrame);
  // Keeps new monsters out while the counts are written by hand.
  logic->spawnEnabled = false;
  engine::Node* left = logic->childWithTag(GameLogic::kTagPlot);
  ASSERT_NE(left, nullptr);
  const engine::Rect full = dynamic_cast<engine::Sprite*>(left)->getTextureRect();
  logic->plotCounts[0] = 1;
  logic->plotCounts[2] = 0;
  fx->step(1, kFrame);
  // The digit is a child of its badge, tagged with the plot index, and is looked up afresh on each
  // call.
  auto digit = [&](int p) {
    auto* d = dynamic_cast<engine::Sprite*>(logic->childWithTag(GameLogic::kTagPlotBadge + p)->childWithTag(p));
    return d ? d->getTextureRect() : engine::Rect();
  };
  EXPECT_EQ(digit(0), cellOf("figure.png", 13, 1, 1));
  EXPECT_EQ(digit(1), cellOf("figure.png", 13, 1, 2));
  EXPECT_EQ(digit(2), cellOf("figure.png", 13, 1, 0));
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(logic->childWithTag(GameLogic::kTagPlot))->getTextureRect(), full);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagPlot + 2), nullptr);
  // Only this explicit redraw moves plot 0 to cell 3, the picture for count 1.
  logic->drawVegetableAnimate();
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(logic->childWithTag(GameLogic::kTagPlot))->getTextureRect(),
            cellOf("game_spring_vegetable.png", 5, 3, 3));
}

// A vegetable coming home fills its plot up to two and takes the help
// pointer away.
TEST_F(VegetablesTest, AVegetableHomeFillsItsPlotUpToTwo) {
  open(0, 5);
  logic->addChild(engine::Sprite::create(), 3, GameLogic::kTagHintHand);
  logic->addChild(engine::Sprite::create(), 3, GameLogic::kTagHintGlow);
  logic->plotCounts[1] = 0;
  // Clears the picture of plot 1, so the one found at the end must come from the callback.
  logic->deleteVegetable();
  for (int expected : {1, 2, 2}) {
    engine::Sprite* icon = engine::Sprite::create();
    logic->addChild(icon, 2);
    // The plot index travels as the value of the pointer argument, here plot 1; nothing is pointed
    // to.
    logic->veMoveCallback(icon, reinterpret_cast<void*>(std::intptr_t{1}));
    EXPECT_EQ(icon->getParent(), nullptr);
    EXPECT_EQ(logic->plotCounts[1], expected);
  }
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(logic->childWithTag(GameLogic::kTagPlot + 1))->getTextureRect(),
            cellOf("game_spring_vegetable.png", 5, 3, 5));
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagHintHand), nullptr);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagHintGlow), nullptr);
}

// The help offer opens once per wave when the plots are empty, outside
// story levels 1 and 2, and comes back with the next wave.
TEST_F(VegetablesTest, TheHelpOfferOpensOncePerWave) {
  // Level 5 comes last because the rest of the test runs in that battle, where the block starts at
  // 0.
  for (int level : {2, 5}) {
    open(0, level);
    runCountdown();
    fx->step(1, kFrame);  // the first wave starts
    EXPECT_EQ(game->weaponHintBlock, level == 2 ? 3 : 0) << level;
  }
  for (int p = 0; p < 3; ++p) logic->plotCounts[p] = 0;
  logic->decide_vegetable();
  EXPECT_TRUE(game->weaponHintShown);
  EXPECT_EQ(game->weaponHintBlock, 3);
  game->weaponHintShown = false;  // even then the block holds until the wave ends
  logic->decide_vegetable();
  EXPECT_FALSE(game->weaponHintShown);
  // Lifts the block as the end of a wave does. The next call, with one vegetable left, must not
  // use up the offer, since the last call still opens it.
  logic->decide_ve();
  logic->plotCounts[0] = 1;
  logic->decide_vegetable();
  EXPECT_FALSE(game->weaponHintShown) << "not while a vegetable is left";
  logic->plotCounts[0] = 0;
  logic->decide_vegetable();
  EXPECT_TRUE(game->weaponHintShown);
}

// The carried vegetable: cell 2p of the season's icon sheet, made once,
// following the body at (-10, 30) or, for a boss, (-10, 60).
TEST_F(VegetablesTest, TheCarriedVegetableFollowsItsCarrier) {
  open(0, 12);
  for (bool boss : {false, true}) {
    logic->enemyArray->removeAll();
    auto* e = engine::makeAutoreleased<Enemy>();
    e->isBoss = boss;
    e->initEnemy();
    logic->addChild(e->body, 2);
    e->body->setPosition(Vec2(300, 200));
    e->isDead = false;
    e->carrying = true;
    e->stolenPlot = 2;
    logic->enemyArray->append(e);
    logic->drawVeIcon();
    engine::Sprite* icon = e->vegetableIcon;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureRect(), cellOf("game_summer_sve.png", 2, 3, 4));
    EXPECT_NE(icon->actionWithTag(0), nullptr);
    // A boss at (300, 200) has its icon at (290, 260), any other carrier at (290, 230).
    const Vec2 offset(-10, boss ? 60.0f : 30.0f);
    EXPECT_EQ(icon->getPosition(), Vec2(300, 200) + offset);
    e->body->setPosition(Vec2(360, 150));
    logic->drawVeIcon();
    EXPECT_EQ(e->vegetableIcon, icon) << "made once";
    EXPECT_EQ(icon->getPosition(), Vec2(360, 150) + offset);
    // Both rounds share one battle, so the icon is removed before the next carrier is set up.
    icon->removeFromParent(true);
  }
}

}  // namespace
