#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "battle/Enemy.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "state/Weapon.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/screen_capture.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Weapon;

namespace {

using battle_testing::kFrame;

class HudScreenshotTest : public battle_testing::BattleFixture {};

// battle_hud.png in the build folder: level 9 (second season) with its HUD,
// gold, prop counts, a rage gauge of 8 with four flames, and a monster
// struck with a heavy hit (its blood bar and the hit label), and a swing.
TEST_F(HudScreenshotTest, HudOverTheSecondSeason) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  engine::RefPtr<Weapon> weapon = engine::RefPtr<Weapon>::adopt(new Weapon());
  weapon->weaponId = 1;
  game->setWeapon(weapon.get());
  game->gold = 12345;
  for (int k = 0; k < 8; ++k) game->propCount[k] = k * 7;
  open(0, 9);
  fx->step(60 * 15, kFrame);
  ASSERT_FALSE(logic->countdownRunning);

  Enemy* target = nullptr;
  for (Enemy* e : *logic->enemyArray)
    if (!e->isDead && e->body && e->body->getPositionX() > 160) target = e;
  ASSERT_NE(target, nullptr) << "a monster walks the map";
  logic->rageGauge = 2.5f;  // a heavy hit: 151 of its 357
  const engine::Vec2 at = target->body->getPosition();
  target = logic->strikeAt(at);
  ASSERT_NE(target, nullptr);
  fx->step(8, kFrame);  // mid-swing
  EXPECT_TRUE(game->weapon->isSwinging);
  fx->step(12, kFrame);  // landed: the label jumps
  EXPECT_FALSE(game->weapon->isSwinging);
  logic->rageGauge = 8.0f;
  fx->step(2, kFrame);
  EXPECT_TRUE(target->bloodFrame->isVisible());
  EXPECT_EQ(logic->flameBatch->getChildrenCount() + logic->flame2Batch->getChildrenCount(), 4u);
  // A second swing, caught in its second cell.
  logic->strikeAt(engine::Vec2(250, 120));
  fx->step(6, kFrame);
  EXPECT_EQ(logic->weaponBatch->getChildrenCount(), 1u);

  const engine::formats::Image shot = capture.grab();
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(capture.write(shot, "battle_hud.png"));

  // The HUD's frame is what differs from the same frame without the logic.
  logic->setVisible(false);
  fx->step(1, 0);
  const engine::formats::Image bare = capture.grab();
  EXPECT_GT(qvtest::differingPixels(shot, bare), 800 * 95) << "the top plate at least";
}

// battle_paused.png: the in-place pause puts its own picture where the
// wave counter stood, and the picture says so: the word's dark rim fills
// the panel's inside, which an empty panel would leave light.
TEST_F(HudScreenshotTest, TheInPlacePauseSaysPausedWhereTheWaveStood) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  GameLogic::setTutorialEnabled(false);
  open(0, 3);
  fx->step(60 * 15, kFrame);
  ASSERT_FALSE(logic->countdownRunning);
  ASSERT_NE(logic->pauseButton, nullptr);
  const engine::Size s = logic->pauseButton->getContentSize();
  fx->tap(logic->pauseButton->toWorld(engine::Vec2(s.width / 2, s.height / 2)));
  fx->step(2, kFrame);
  ASSERT_TRUE(logic->isStopped);
  engine::Node* image = game->gameLayer->childWithTag(2200);
  ASSERT_NE(image, nullptr);
  const engine::formats::Image shot = capture.grab();
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(capture.write(shot, "battle_paused.png"));
  // The picture's inside, 8 px in from its edges, in the image's rows (top down).
  const engine::Size size = image->getContentSize();
  const int x0 = static_cast<int>(400 - size.width / 2) + 8, x1 = static_cast<int>(400 + size.width / 2) - 8;
  const int y0 = static_cast<int>(480 - 459 - size.height / 2) + 8,
            y1 = static_cast<int>(480 - 459 + size.height / 2) - 8;
  int dark = 0, light = 0;
  for (int y = std::max(0, y0); y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const engine::Rgba p = shot.pixel(x, y);
      const int lum = (p.r * 3 + p.g * 6 + p.b) / 10;
      dark += lum < 70;
      light += lum > 220;
    }
  EXPECT_GT(dark, 60) << "the word's rim";
  EXPECT_GT(light, 60) << "the word's white on the panel";
}

}  // namespace
