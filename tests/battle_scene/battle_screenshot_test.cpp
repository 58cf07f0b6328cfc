#include <gtest/gtest.h>

#include <memory>

#include "battle/Enemy.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/screen_capture.h"

using quvora::Enemy;
using quvora::GameLogic;

namespace {

using battle_testing::kFrame;

class BattleScreenshotTest : public battle_testing::BattleFixture {};

// battle_level1.png in the build folder: level 1, fifteen seconds in, the
// first wave's monsters on their way between entrance 2 and the garden.
TEST_F(BattleScreenshotTest, MonstersOnTheFirstLevel) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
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

  const engine::formats::Image shot = capture.grab();
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(capture.write(shot, "battle_level1.png"));

  // The monsters are what differs from the same frame without them.
  for (const Enemy* e : *logic->enemyArray)
    if (e->body) e->body->setVisible(false);
  fx->step(1, 0);
  const engine::formats::Image bare = capture.grab();
  ASSERT_TRUE(bare.valid());
  EXPECT_GT(qvtest::differingPixels(shot, bare), onMap * 500) << "each monster covers a patch of the map";
}

}  // namespace
