#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "battle/Enemy.h"
#include "battle/Prop.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/screen_capture.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::Prop;

namespace {

using battle_testing::kFrame;
using engine::Vec2;

class PropsScreenshotTest : public battle_testing::BattleFixture {
 protected:
  // What the battle touch does on a free cell with the prop selected.
  void place(int kind, Vec2 tile) {
    game->propCount[kind] += 1;
    logic->pressProp(kind);
    ASSERT_EQ(logic->selectedProp, kind);
    logic->initProp(tile);
    logic->drawPropInMap(map->positionForTileCoord(tile) + Vec2(130, 30));
    logic->selectedProp = -1;
  }
};

// battle_props.png in the build folder: level 2 with a trap, ground spikes,
// a bomb and two roadblocks on the map, the spikes selected with their
// hints, while hail, rain of fire and lightning fall on the first wave.
TEST_F(PropsScreenshotTest, PropsPlacedAndSpellsFalling) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  Global::instance()->passInfos[1].unlocked = 1;  // no locks over the spells
  open(0, 2);
  for (int& count : game->propCount) count = 1;
  fx->step(60 * 12, kFrame);  // countdown, then the first monsters walk in

  place(0, Vec2(6, 1));
  place(1, Vec2(7, 4));
  place(2, Vec2(4, 5));
  place(3, Vec2(5, 2));
  place(3, Vec2(5, 4));
  logic->pressProp(6);
  logic->pressProp(5);
  fx->step(45, kFrame);
  logic->pressProp(1);  // the spikes selected: marker and hints
  fx->step(60, kFrame);
  logic->markLightning();  // the strikes as a press starts them, the selection kept
  fx->step(15, kFrame);

  int frozen = 0, struck = 0;
  for (const Enemy* e : *logic->enemyArray) {
    if (e->isDead || !e->body) continue;
    frozen += e->body->childWithTag(GameLogic::kTagIce) != nullptr;
    for (int i = 0; i < 12; ++i) struck += e->body->childWithTag(GameLogic::kTagLightning + i) != nullptr;
  }
  EXPECT_GT(frozen, 0) << "the hail has landed";
  EXPECT_GT(struck, 0) << "the lightning strikes";
  EXPECT_TRUE(logic->rainRunning || logic->hailRunning);
  EXPECT_NE(logic->childWithTag(GameLogic::kTagSelectMarker), nullptr);

  const engine::formats::Image shot = capture.grab();
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(capture.write(shot, "battle_props.png"));

  // The trap and the spikes centred where the taps put them (the bomb may
  // have gone off by now).
  std::map<int, Vec2> placedAt = {{0, Vec2(6, 1)}, {1, Vec2(7, 4)}, {2, Vec2(4, 5)}};
  int shown = 0;
  for (const Prop* prop : *logic->propArray) {
    ASSERT_EQ(placedAt.count(prop->kind), 1u) << prop->kind;
    if (!prop->sprite) continue;
    capture.expectPlaced({{"a prop",
                           prop->sprite,
                           map->positionForTileCoord(placedAt[prop->kind]) + Vec2(130, 30),
                           {0.5f, 0.5f},
                           0.1f}});
    shown += prop->kind != 2;
  }
  EXPECT_EQ(shown, 2) << "the trap and the spikes show";

  // The bar's buttons: ground props up the left, spells down the right, a
  // frame of b + 15 points apart; the padlocks cover some of the spells.
  engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().find("game_prop_bg.png");
  ASSERT_NE(frame, nullptr);
  const float b = frame->getOriginalSize().height, h = 33;
  engine::Node* bar = logic->childWithTag(GameLogic::kTagPropBarMenu);
  ASSERT_NE(bar, nullptr);
  const int leftTags[4] = {2, 1, 0, 3}, rightTags[4] = {4, 5, 7, 6};
  for (int i = 0; i < 4; ++i) {
    const Vec2 left(10 + h - 3, 480 - 89 - b - (4 - i) * (b + 15) + h);
    const Vec2 right(724 + h - 3.5f, 480 - 165 - b - i * (b + 15) + h);
    capture.expectPlaced({{"a ground prop's button", bar->childWithTag(leftTags[i]), left, {0.5f, 0.5f}},
                          {"a spell's button", bar->childWithTag(rightTags[i]), right, {0.5f, 0.5f}, 0.1f}});
  }
}

}  // namespace
