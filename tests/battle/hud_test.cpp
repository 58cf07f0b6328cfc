#include <gtest/gtest.h>

#include <string>

#include "combat_fixture.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/scene/layer.h"
#include "framework/qvDevice.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "widgets/SheetHelpers.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::gridCellRect;

using engine::Vec2;

namespace {

class HudTest : public battle_testing::CombatFixture {
 protected:
  void TearDown() override {
    // The mall test installs a factory that captures one of its local variables by reference. An
    // empty one replaces it here, so no later test can call into a stack frame that is gone.
    quvora::qvScreens::install("Mall", {});
    CombatFixture::TearDown();
  }
  // The digit cell a number sprite shows (cell width 24 in "digtal.png").
  static int digitOf(const engine::Node* node) {
    // A dynamic_cast of null gives null, so a missing child reads as -1 and fails the comparison
    // instead of crashing. A cell starting at x = 168 reads as digit 7.
    auto* s = dynamic_cast<const engine::Sprite*>(node);
    return s ? static_cast<int>(s->getTextureRect().origin.x / 24) : -1;
  }
  // Finds which grid cell a sprite shows by matching its texture rect exactly against each cell's;
  // -1 means the sprite shows none of them.
  static int cellOf(const engine::Sprite* s, const char* image, int cols, int rows) {
    for (int i = 0; i < cols * rows; ++i) {
      engine::Rect r;
      if (gridCellRect(quvora::loadViewImage(image), cols, rows, i, r) && r == s->getTextureRect()) return i;
    }
    return -1;
  }
};

// Flames by the gauge, on normal and low-spec devices.
TEST_F(HudTest, FlamesAndFullRageFireFollowTheGauge) {
  // At a full gauge of 12 a normal device swaps both pairs of flames for one fire sprite, while a
  // low-spec one has no fire batch and keeps the flames.
  struct Case {
    bool lowSpec;
    float gauge;
    std::size_t flames, flames2, fire;
  } cases[] = {
      {false, 0.5f, 0, 0, 0}, {false, 3, 2, 0, 0}, {false, 8, 2, 2, 0}, {false, 12, 0, 0, 1},
      {true, 0.5f, 0, 0, 0},  {true, 3, 2, 0, 0},  {true, 8, 2, 2, 0},  {true, 12, 2, 2, 0},
  };
  for (const Case& c : cases) {
    // Must be set before the battle opens: whether forceFireBatch exists is already settled when
    // openHeld returns.
    Global::instance()->lowSpecDevice = c.lowSpec;
    openHeld();
    EXPECT_EQ(logic->forceFireBatch == nullptr, c.lowSpec);
    logic->rageGauge = c.gauge;
    logic->drawFireSys(0.01f);
    logic->drawFireSys(0.01f);  // refilled, not piled up
    EXPECT_EQ(logic->flameBatch->getChildrenCount(), c.flames) << c.lowSpec << " " << c.gauge;
    EXPECT_EQ(logic->flame2Batch->getChildrenCount(), c.flames2) << c.lowSpec << " " << c.gauge;
    if (logic->forceFireBatch) {
      EXPECT_EQ(logic->forceFireBatch->getChildrenCount(), c.fire) << c.gauge;
    }
  }
  Global::instance()->lowSpecDevice = false;
}

// Each flame cycles its five cells at 0.1 s; the full-rage row every 0.1 s.
TEST_F(HudTest, FlamesCycleTheirCellsAndTheFireItsRows) {
  openHeld();
  logic->rageGauge = 1;
  const float cell = logic->flameBatch->getTexture()->contentSize().width / 5;
  std::vector<int> frames;
  for (int i = 0; i < 12; ++i) {
    logic->drawFireSys(0.05f);
    // Fetched again on each pass because drawFireSys refills the batch, so a pointer kept from the
    // last pass could be stale.
    auto* s = dynamic_cast<engine::Sprite*>(logic->flameBatch->getChildren()[0].get());
    frames.push_back(static_cast<int>(s->getTextureRect().origin.x / cell));
    EXPECT_EQ(s->getPosition(), Global::instance()->flamePoints[0]);
  }
  // Two draws of 0.05 s make up one cell's 0.1 s, so ten draws show the five cells and the
  // eleventh wraps to cell 0.
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0}));

  logic->rageGauge = 12;
  logic->rageBarSize = engine::Size(765, 18);
  std::vector<float> rows;
  for (int i = 0; i < 4; ++i) {
    logic->drawFireSys(0.1f);
    rows.push_back(logic->fullRageSprite->getTextureRect().origin.y);
    EXPECT_EQ(logic->fullRageSprite->getPosition(), Vec2(11, 410));
  }
  const float third = logic->forceFireSize.height / 3;
  // Unlike the flames, the first 0.1 s draw already shows the second row; the third draw wraps to
  // the top.
  EXPECT_EQ(rows, (std::vector<float>{third, 2 * third, 0, third}));
}

// Gold capped, prop counts capped at 99 in their places, the wave or round.
TEST_F(HudTest, NumbersAreCappedAndPlaced) {
  openHeld(0, 1);
  // Above the cap, yet still within a 32-bit int.
  game->gold = 1500000000;
  game->propCount[6] = 150;
  game->propCount[2] = 7;
  game->waveNumber = 6;
  logic->drawTopFrameInfo();
  logic->drawPropDigtal();
  const float h = quvora::loadViewImage("digtal.png")->contentSize().height;
  // Tags count up from the units, so the capped 1,000,000,000 has its 1 at 2009 and zeros below.
  // The ASSERT also stops the test before a missing digit is dereferenced.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(digitOf(logic->childWithTag(2000 + i)), i == 9 ? 1 : 0) << i;
  EXPECT_EQ(logic->childWithTag(2010), nullptr);
  EXPECT_EQ(logic->childWithTag(2009)->getPosition(), Vec2(85, 470 - h));
  // Rain of fire: 99 at (767, 25), tens first, 10 px apart at scale 0.4.
  EXPECT_EQ(digitOf(logic->childWithTag(1040)), 9);
  EXPECT_EQ(digitOf(logic->childWithTag(1041)), 9);
  // Both digits are 9, so only the positions show that 1041 is the tens and 1040 the units to its
  // right.
  EXPECT_EQ(logic->childWithTag(1041)->getPosition(), Vec2(767, 25));
  EXPECT_EQ(logic->childWithTag(1040)->getPosition(), Vec2(777, 25));
  EXPECT_FLOAT_EQ(logic->childWithTag(1040)->getScale(), 0.4f);
  EXPECT_EQ(digitOf(logic->childWithTag(1000)), 7) << "bomb, bottom left";
  EXPECT_EQ(logic->childWithTag(1000)->getPosition(), Vec2(53, 25));
  EXPECT_EQ(logic->childWithTag(1001), nullptr);
  // Level 1's boss wave shows 5 beside the total 5.
  ASSERT_NE(logic->descPanel, nullptr);
  EXPECT_EQ(digitOf(logic->descPanel->childWithTag(2200)), 5);
  EXPECT_EQ(logic->descPanel->childWithTag(2200)->getPosition(), Vec2(35, 3));

  // The same wave number on level 2 shows 6, so the reduction to 5 above belongs to level 1.
  openHeld(0, 2);
  game->waveNumber = 6;
  logic->drawTopFrameInfo();
  EXPECT_EQ(digitOf(logic->descPanel->childWithTag(2200)), 6);
  int total = -1;
  for (const auto& child : logic->descPanel->getChildren())
    if (child->getPosition() == Vec2(97, 13)) total = digitOf(child.get());
  EXPECT_EQ(total, 6);

  // The highest-tagged digit moves 11 points left for each digit added: 60, then 49, then 38.
  struct Round {
    int round;
    float x;
  } rounds[] = {{9, 60}, {10, 49}, {100, 38}};
  for (const Round& r : rounds) {
    openHeld(1, 1);
    // In endless mode the panel takes its round from `level`.
    game->level = r.round;
    logic->drawTopFrameInfo();
    int digits = 0;
    while (logic->descPanel->childWithTag(2100 + digits)) ++digits;
    EXPECT_EQ(logic->descPanel->childWithTag(2100 + digits - 1)->getPosition(), Vec2(r.x, 3)) << r.round;
    EXPECT_EQ(logic->descPanel->getChildrenCount(), static_cast<std::size_t>(digits)) << "no wave total in endless";
  }
}

TEST_F(HudTest, GaugeFillIsItsShareOfTheBar) {
  openHeld();
  logic->rageBar = engine::Sprite::createWithTexture(quvora::loadViewImage("game_force.png"));
  logic->addChild(logic->rageBar);
  logic->rageBarSize = logic->rageBar->getContentSize();
  // The fill is made by cropping the texture's width: a gauge of 3 out of 12 leaves a quarter of
  // it, at full height.
  for (float g : {0.0f, 3.0f, 12.0f}) {
    logic->rageGauge = g;
    logic->drawForceSys();
    EXPECT_FLOAT_EQ(logic->rageBar->getTextureRect().size.width, g / 12 * logic->rageBarSize.width);
    EXPECT_FLOAT_EQ(logic->rageBar->getTextureRect().size.height, logic->rageBarSize.height);
  }
}

// Side plates: the season's decoration, 3 in endless mode.
TEST_F(HudTest, SeasonDecorationByLevel) {
  struct Case {
    int mode, level, dress;
  } cases[] = {{0, 1, 3}, {0, 9, 4}, {0, 17, 1}, {0, 32, 2}, {1, 40, 3}};
  for (const Case& c : cases) {
    openHeld(c.mode, c.level);
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::instance().find("game_dress_" + std::to_string(c.dress) + ".png");
    ASSERT_NE(frame, nullptr);
    std::vector<Vec2> at;
    for (const auto& child : logic->getChildren()) {
      auto* s = dynamic_cast<engine::Sprite*>(child.get());
      if (s && s->isFrameDisplayed(frame)) at.push_back(s->getPosition());
    }
    // Comparing the whole list also catches a plate that is missing, doubled or added in the wrong
    // order.
    EXPECT_EQ(at, (std::vector<Vec2>{{72, 0}, {681, 0}})) << c.mode << " " << c.level;
  }
}

// The pause toggle halts and resumes in place; the menu button asks for the
// pause dialog; the prop bar's menu is switched by tag 11000.
TEST_F(HudTest, PauseToggleMenuButtonAndMenuSwitch) {
  openHeld(0, 3);
  EXPECT_EQ(cellOf(logic->pauseButton, "game_menu.png", 3, 1), 2);
  EXPECT_EQ(logic->pauseButton->getPosition(), Vec2(728, 480 - 43));
  EXPECT_EQ(logic->menuButton->getPosition(), Vec2(652, 480 - 43));
  // The two boxes may touch but not overlap, or one tap could fall on both buttons.
  EXPECT_LE(logic->menuButton->boundingBox().maxX(), logic->pauseButton->boundingBox().minX());
  Enemy* e = addMonster(Vec2(300, 200));
  // Set by hand so that resuming has a stun to clear.
  e->isStunned = true;
  const Vec2 toggle = logic->pauseButton->getPosition() + Vec2(5, 5);

  EXPECT_TRUE(logic->hudPauseTap(toggle));
  EXPECT_TRUE(logic->isStopped);
  EXPECT_EQ(logic->descPanel, nullptr);
  // The parent matters: on descPanel the tag 2200 is the wave digit, but here it is looked up on
  // the game layer, which has it only while the battle is halted.
  EXPECT_NE(game->gameLayer->childWithTag(2200), nullptr);
  EXPECT_EQ(cellOf(logic->pauseButton, "game_menu.png", 3, 1), 1);
  // Resumes through hudTouch rather than hudPauseTap, so the general touch route is covered too.
  logic->hudTouch(toggle);
  EXPECT_FALSE(logic->isStopped);
  EXPECT_FALSE(e->isStunned);
  EXPECT_NE(logic->descPanel, nullptr);
  EXPECT_EQ(game->gameLayer->childWithTag(2200), nullptr);
  EXPECT_EQ(cellOf(logic->pauseButton, "game_menu.png", 3, 1), 2);
  EXPECT_FALSE(logic->hudPauseTap(Vec2(300, 200)));

  EXPECT_TRUE(logic->hudMenuTap(logic->menuButton->getPosition() + Vec2(5, 5)));
  EXPECT_EQ(game->battleStatus, 3);
  EXPECT_TRUE(logic->isStopped);
  // The battle was running before the menu tap, so this stays false although isStopped is now
  // true.
  EXPECT_FALSE(logic->savedStopped);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());

  auto* menu = engine::Layer::create();
  logic->addChild(menu, 0, GameLogic::kTagPropBarMenu);
  menu->setTouchEnabled(true);
  logic->disEnableMenu();
  EXPECT_FALSE(menu->isTouchEnabled());
  logic->enableMenu();
  EXPECT_TRUE(menu->isTouchEnabled());
}

// The mall button opens the registry's mall over the battle under code 1,
// and the battle takes control back when it closes.
TEST_F(HudTest, MallOpensOverTheBattleAndGivesControlBack) {
  int code = -1;
  quvora::qvScreens::install("Mall", [&](const quvora::ScreenArgs& a) -> engine::Node* {
    code = a.code;
    return engine::Node::create();
  });
  openHeld(0, 3);
  logic->countdownRunning = false;  // the HUD's buttons take taps after it
  game->gameLayer->setTouchEnabled(true);
  EXPECT_FALSE(logic->hudMallTap(Vec2(300, 200)));
  EXPECT_TRUE(logic->hudMallTap(logic->mallButton->getPosition() + Vec2(5, 5)));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(game->screenId, 1);
  EXPECT_TRUE(paused());
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  bool onLayer = false;
  for (const auto& child : game->gameLayer->getChildren()) onLayer |= child->getZOrder() == 2;
  EXPECT_TRUE(onLayer);

  quvora::qvMenuHost* host = quvora::qvMenuHost::forCode(1);
  ASSERT_NE(host, nullptr);
  host->enableMenu();
  EXPECT_FALSE(paused());
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());

  // Without a mall to open, the battle goes on at once.
  quvora::qvScreens::install("Mall", {});
  EXPECT_TRUE(logic->hudMallTap(logic->mallButton->getPosition() + Vec2(5, 5)));
  EXPECT_FALSE(paused());
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());

  fx->scene()->removeAllChildren(true);
  fx->step();
  logic = nullptr;
  EXPECT_EQ(quvora::qvMenuHost::forCode(1), nullptr) << "the battle's registration goes with it";
}

}  // namespace
