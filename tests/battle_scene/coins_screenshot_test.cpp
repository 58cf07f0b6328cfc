#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_testing::kFrame;

class CoinsScreenshotTest : public battle_testing::BattleFixture {};

// battle_coins.png in the build folder: endless round 10, the first monsters
// struck down, their coins in the air on the way to the gold counter.
TEST_F(CoinsScreenshotTest, CoinsFlyFromTheFallenToTheGoldCounter) {
  std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
  if (!backend) GTEST_SKIP() << "no headless renderer";
  fx->director().setBackend(backend.get());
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

  engine::formats::Image shot;
  shot.rgba = backend->readPixels(&shot.width, &shot.height);
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(engine::formats::writePng(std::string(std::getenv("QV_TEST_ROOT")) + "/battle_coins.png", shot));

  // The coins are what differs from the same frame without them.
  for (const auto& child : logic->getChildren())
    if (dynamic_cast<Gold*>(child.get())) child->setVisible(false);
  fx->step(1, 0);
  engine::formats::Image bare;
  bare.rgba = backend->readPixels(&bare.width, &bare.height);
  int differing = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) differing += shot.pixel(x, y) != bare.pixel(x, y);
  EXPECT_GT(differing, flying * 100) << "each coin covers a patch";
  fx->director().setBackend(&fx->backend());
}

}  // namespace
