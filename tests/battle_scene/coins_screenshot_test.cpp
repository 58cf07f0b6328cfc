#include <gtest/gtest.h>

#include <memory>

#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/screen_capture.h"

using quvora::Enemy;
using quvora::Gold;

namespace {

using battle_testing::kFrame;

class CoinsScreenshotTest : public battle_testing::BattleFixture {};

// battle_coins.png in the build folder: endless round 10, the first monsters
// struck down, their coins in the air on the way to the gold counter.
TEST_F(CoinsScreenshotTest, CoinsFlyFromTheFallenToTheGoldCounter) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  open(1, 9);
  runCountdown();
  fx->step(600, kFrame);

  int killed = 0;
  for (Enemy* e : *logic->enemyArray)
    if (!e->isDead && e->body && killed < 3) {
      e->hitPoints = 0;
      e->isDead = true;
      ++killed;
    }
  ASSERT_GT(killed, 0);
  fx->step(30, kFrame);  // the coins rise and spread over the map
  int flying = 0;
  for (const auto& child : logic->getChildren())
    if (auto* drop = dynamic_cast<Gold*>(child.get())) flying += drop->isFlying() ? drop->pieceCount : 0;
  EXPECT_GE(flying, killed);

  const engine::formats::Image shot = capture.grab();
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(capture.write(shot, "battle_coins.png"));

  // The coins are what differs from the same frame without them.
  for (const auto& child : logic->getChildren())
    if (dynamic_cast<Gold*>(child.get())) child->setVisible(false);
  fx->step(1, 0);
  const engine::formats::Image bare = capture.grab();
  EXPECT_GT(qvtest::differingPixels(shot, bare), flying * 100) << "each coin covers a patch";
}

}  // namespace
