#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/Gold.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "framework/qvDevice.h"
#include "tests/battle/battle_fixture.h"
#include "widgets/SheetHelpers.h"

using quvora::createGridCellSprite;
using quvora::DropGood;
using quvora::game;
using quvora::GameRandomHooks;
using quvora::Global;
using quvora::Gold;
using quvora::kDropCoins;
using quvora::kDropProp;
using quvora::setGameRandomHooks;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

class CoinDropsTest : public battle_testing::BattleFixture {
 protected:
  // A drop as the end of battle makes it: the record's reference and the
  // battle node as parent.
  engine::RefPtr<Gold> drop(Vec2 start, Vec2 end, int value, DropGood kind) {
    auto* gold = new Gold();
    gold->init(start, end, value, kind);
    logic->addChild(gold, 1);
    engine::RefPtr<Gold> held(gold);
    gold->release();
    return held;
  }

  // The value of `key` as a fresh start of the game would read it.
  static int stored(const char* key) {
    engine::SettingsStore::reset();
    return engine::SettingsStore::instance().getInt(key, -1);
  }
};

TEST(CoinCount, ByAmountAndDevice) {
  struct Case {
    int amount;
    bool lowSpec;
    int coins;
  } cases[] = {{19, false, 1}, {20, false, 2}, {55, false, 5}, {500, false, 5}, {1, false, 1},
               {39, true, 1},  {40, true, 2},  {100, true, 5}, {79, true, 3}};
  for (const Case& c : cases) EXPECT_EQ(Gold::coinCount(c.amount, c.lowSpec), c.coins) << c.amount << " " << c.lowSpec;
}

// Five coins pay their amount once, with the fifth, and the gold is in the
// store at that moment; the drop is gone afterwards.
TEST_F(CoinDropsTest, GoldIsAddedOnceWhenTheLastCoinArrivesAndSaved) {
  open(1, 1);
  game->gold = 100;
  engine::RefPtr<Gold> coins = drop(Vec2(300, 200), Vec2(65, 460), 55, kDropCoins);
  ASSERT_EQ(coins->pieceCount, 5);
  std::vector<int> changes;
  int last = game->gold;
  for (int frame = 0; frame < 600 && coins->getParent(); ++frame) {
    fx->step(1, kFrame);
    if (game->gold != last) {
      changes.push_back(game->gold);
      EXPECT_EQ(coins->arrivedCount, 5) << "paid before the last coin";
      last = game->gold;
    }
  }
  EXPECT_EQ(changes, std::vector<int>{155});
  EXPECT_EQ(coins->getParent(), nullptr);
  EXPECT_TRUE(coins->getChildren().empty());
  EXPECT_FALSE(coins->isFlying());
  EXPECT_EQ(stored("gold"), 155);
}

TEST_F(CoinDropsTest, APropDropOfLightningShowsCellSixAndSavesItsCount) {
  open(1, 1);
  game->propCount[7] = 3;
  engine::RefPtr<Gold> prop = drop(Vec2(300, 200), Vec2(500, 30), 7, kDropProp);
  ASSERT_EQ(prop->pieces->count(), 1u);
  engine::Sprite* cell6 = createGridCellSprite(quvora::loadViewImage("prop.png"), 3, 3, 6);
  ASSERT_NE(cell6, nullptr);
  EXPECT_EQ(prop->pieces->at(0)->sprite->getTextureRect(), cell6->getTextureRect());
  EXPECT_EQ(Gold::propCell(6), 7);
  EXPECT_EQ(Gold::propCell(2), 2);
  for (int frame = 0; frame < 600 && prop->getParent(); ++frame) fx->step(1, kFrame);
  EXPECT_EQ(prop->getParent(), nullptr);
  EXPECT_EQ(game->propCount[7], 4);
  EXPECT_EQ(stored("prop7"), 4);
}

// Coins and prop drops that land on a full purse or count stop at the
// largest value instead of overflowing.
TEST_F(CoinDropsTest, DropsOnAFullPurseOrCountStopAtTheLargest) {
  open(1, 1);
  game->gold = 999999990;
  game->propCount[7] = 99999;
  engine::RefPtr<Gold> coins = drop(Vec2(300, 200), Vec2(65, 460), 55, kDropCoins);
  engine::RefPtr<Gold> prop = drop(Vec2(300, 200), Vec2(500, 30), 7, kDropProp);
  for (int frame = 0; frame < 600 && (coins->getParent() || prop->getParent()); ++frame) fx->step(1, kFrame);
  EXPECT_EQ(game->gold, 1000000000);
  EXPECT_EQ(game->propCount[7], 99999);
  EXPECT_EQ(stored("gold"), 1000000000);
  EXPECT_EQ(stored("prop7"), 99999);
}

// A coin lands in its 42nd frame at scale 0.82, a prop in its 16th; coins
// leave 0.07 s apart.
TEST_F(CoinDropsTest, FrameTiming) {
  open(1, 1);
  engine::RefPtr<Gold> coins = drop(Vec2(300, 200), Vec2(65, 460), 20, kDropCoins);
  engine::RefPtr<Gold> prop = drop(Vec2(300, 200), Vec2(500, 30), 0, kDropProp);
  ASSERT_EQ(coins->pieceCount, 2);
  int coinLanded = 0, propLanded = 0, secondLaunched = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    fx->step(1, kFrame);
    if (!coinLanded && coins->pieces->at(0)->landed) {
      coinLanded = frame;
      EXPECT_NEAR(coins->pieces->at(0)->scale, 0.82f, 1e-5);
    }
    if (!propLanded && prop->pieces->at(0)->landed) propLanded = frame;
    if (!secondLaunched && coins->launchedIndex == 1) secondLaunched = frame;
  }
  EXPECT_EQ(coinLanded, 42);
  EXPECT_EQ(propLanded, 16);
  // Five frames of 1/60 s are the first to reach 0.07 s.
  EXPECT_EQ(secondLaunched, 5);
}

// Draws scripted for the parabola test; then zeros.
std::vector<long> scripted;
std::size_t scriptedAt = 0;
long scriptedDraw() { return scriptedAt < scripted.size() ? scripted[scriptedAt++] : 0; }
void noSeed(long) {}

TEST_F(CoinDropsTest, TheArcRunsThroughStartAndLandingAndNeverStandsStraightUp) {
  open(1, 1);
  for (int index = 0; index < 6; ++index) {
    auto* piece = engine::makeAutoreleased<Gold::GoldOne>();
    piece->init(Vec2(320, 180), index);
    EXPECT_NEAR(piece->heightAt(piece->start.x), piece->start.y, 0.5f) << index;
    EXPECT_NEAR(piece->heightAt(piece->landing.x), piece->landing.y, 0.5f) << index;
    EXPECT_NE(piece->step, 0.0f) << index;
  }

  // Offset 0's x: C[9] = 50, 20 mod 50 = 20, minus A[0] = 20 gives 0.
  scripted = {9, 20, 0};
  scriptedAt = 0;
  const GameRandomHooks previous = setGameRandomHooks({scriptedDraw, noSeed, nullptr});
  auto* piece = engine::makeAutoreleased<Gold::GoldOne>();
  piece->init(Vec2(320, 180), 0);
  setGameRandomHooks(previous);
  EXPECT_EQ(Global::instance()->goldScatter[0].x, 0.0f);
  EXPECT_FLOAT_EQ(piece->landing.x, 321.0f) << "nudged one pixel right";
  EXPECT_TRUE(std::isfinite(piece->a) && std::isfinite(piece->b) && std::isfinite(piece->c));
  EXPECT_GT(piece->step, 0.0f);
  for (int k = 0; k <= 42; ++k) EXPECT_TRUE(std::isfinite(piece->heightAt(320 + piece->step * k)));
}

// The monster record lets its drops go when the next wave starts, long
// before they arrive: they still finish, pay, and leave nothing behind. A
// drop cut short with the battle lets its pieces go too.
TEST_F(CoinDropsTest, DropsOutliveTheirMonsterRecord) {
  open(1, 1);
  game->gold = 0;
  auto* coins = new Gold();
  coins->init(Vec2(300, 200), Vec2(65, 460), 30, kDropCoins);
  logic->addChild(coins, 1);
  auto* cut = new Gold();
  cut->init(Vec2(300, 200), Vec2(65, 460), 30, kDropCoins);
  logic->addChild(cut, 1);
  fx->step(10, kFrame);
  coins->release();  // the record goes; the battle node holds the last reference
  cut->release();
  fx->step(30, kFrame);
  cut->removeFromParent(true);  // freed in mid-flight
  for (int frame = 0; frame < 600 && game->gold == 0; ++frame) fx->step(1, kFrame);
  fx->step(2, kFrame);
  EXPECT_EQ(game->gold, 30);
}

}  // namespace
