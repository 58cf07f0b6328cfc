#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "battle/Enemy.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_testing::kFrame;

class BattleScreenshotTest : public battle_testing::BattleFixture {};

// battle_level1.png in the build folder: level 1, fifteen seconds in, the
// first wave's monsters on their way between entrance 2 and the garden.
TEST_F(BattleScreenshotTest, MonstersOnTheFirstLevel) {
  std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
  if (!backend) GTEST_SKIP() << "no headless renderer";
  fx->director().setBackend(backend.get());
  GameLogic::setTutorialEnabled(false);  // the first level's steps would halt the wave
  open(0, 1);
  fx->step(900, kFrame);

  int onMap = 0;
  for (const Enemy* e : *logic->enemyArray) {
    if (e->isDead || !e->body) continue;
    const engine::Vec2 p = e->body->getPosition();
    if (p.x >= 100 && p.x <= 700 && p.y >= 0 && p.y <= 480) ++onMap;
  }
  EXPECT_GE(onMap, 3) << "the first wave walks the map";

  engine::formats::Image shot;
  shot.rgba = backend->readPixels(&shot.width, &shot.height);
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(engine::formats::writePng(std::string(std::getenv("QV_TEST_ROOT")) + "/battle_level1.png", shot));

  // The monsters are what differs from the same frame without them.
  for (const Enemy* e : *logic->enemyArray)
    if (e->body) e->body->setVisible(false);
  fx->step(1, 0);
  engine::formats::Image bare;
  bare.rgba = backend->readPixels(&bare.width, &bare.height);
  ASSERT_TRUE(bare.valid());
  int differing = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) differing += shot.pixel(x, y) != bare.pixel(x, y);
  EXPECT_GT(differing, onMap * 500) << "each monster covers a patch of the map";
  fx->director().setBackend(&fx->backend());
}

}  // namespace
