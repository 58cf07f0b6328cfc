// The end of a battle through the real application on level 3: coins still
// flying to the HUD when a button takes the battle away (the pause dialog's
// leave and restart, the loss and win overlays' buttons pressed at once, the
// application's end) are paid into the gold and the store, and the win's
// record holds them.
#include <gtest/gtest.h>

#include <string>

#include "battle/Enemy.h"
#include "battle/Gold.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tests/app/battle_run_fixture.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::Gold;
using quvora::Weapon;

namespace {

using engine::Vec2;

class BattleEndRunTest : public qvtest::BattleRunFixture {
 protected:
  BattleEndRunTest() { firstLevel = 3; }

  // Level 3 past its countdown, with no monster but the test's own.
  void reachQuietBattle() {
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    for (int i = 0; i < 600 && logic() && logic()->countdownRunning; ++i) fx->step(1, kFrame);
    ASSERT_NE(logic(), nullptr);
    fx->step(1, kFrame);
    logic()->spawnEnabled = false;
    for (Enemy* e : *logic()->enemyArray)
      if (e->body) e->body->removeFromParent(true);
    logic()->enemyArray->removeAll();
    // Straight into a battle there is no weapon choice: the first weapon.
    if (!game->weapon) game->setWeapon(engine::makeAutoreleased<Weapon>());
    game->weapon->isSwinging = false;
  }

  // A monster struck by a tap and felled as the swing lands: its coins fly.
  Gold* coinsInFlight() {
    auto* e = engine::makeAutoreleased<Enemy>();
    e->logic = logic();
    e->initEnemy();
    e->body->setPosition(Vec2(400, 250));
    logic()->addChild(e->body, 2);
    e->isDead = false;
    e->hitPoints = 10;
    logic()->enemyArray->append(e);
    fx->tap(Vec2(400, 250));
    EXPECT_TRUE(e->isTapped);
    e->hitPoints = 0;
    e->isDead = true;
    fx->step(1, kFrame);
    Gold* drop = dynamic_cast<Gold*>(e->goldDrop.get());
    EXPECT_TRUE(drop && drop->isFlying());
    return drop;
  }

  static int storedGold() {
    engine::SaveWriter::instance().waitAll();  // what was handed over is on the disk
    engine::SettingsStore::reset();            // read back from the file
    return engine::SettingsStore::instance().getInt("gold", -1);
  }
};

TEST_F(BattleEndRunTest, CoinsInFlightArePaidWhenAButtonEndsTheBattleAtOnce) {
  enum Way { kLeave, kRestart, kLossRetry, kWinLevelSelect };
  struct Case {
    const char* name;
    Way way;
  };
  const Case cases[] = {{"pause dialog's leave", kLeave},
                        {"pause dialog's restart", kRestart},
                        {"loss overlay's retry", kLossRetry},
                        {"win overlay's level select", kWinLevelSelect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reachQuietBattle();
    if (HasFatalFailure()) return;
    Gold* drop = coinsInFlight();
    ASSERT_NE(drop, nullptr);
    const int owed = game->gold + drop->amount;
    ASSERT_GT(drop->amount, 0);
    switch (c.way) {
      case kLeave:
      case kRestart: {
        ASSERT_TRUE(logic()->hudMenuTap(centreOf(logic()->menuButton)));
        GameMenu* dialog = game->gameMenu;
        ASSERT_NE(dialog, nullptr);
        dialog->menuCallback(item(dialog, c.way == kLeave ? GameMenu::kLeave : GameMenu::kRestart));
        break;
      }
      case kLossRetry:
      case kWinLevelSelect: {
        if (c.way == kLossRetry) {
          logic()->waveState = 1;  // the vegetables are gone: the next frame loses
        } else {
          game->waveNumber = 7;  // the boss wave is over: the next wave start wins
          logic()->waveState = 0;
        }
        fx->step(1, kFrame);
        GameSOfFScene* overlay = game->resultLayer;
        ASSERT_NE(overlay, nullptr);
        const int button = c.way == kLossRetry ? static_cast<int>(GameSOfFScene::kRetry) : GameSOfFScene::kLevelSelect;
        overlay->menuCallback(item(overlay, button));
        if (c.way == kWinLevelSelect) {
          EXPECT_EQ(Global::instance()->passInfos[3].unlocked, 1);
          EXPECT_EQ(Global::instance()->passInfos[3].unlockGold, owed) << "the win's record holds the coins";
        }
        break;
      }
    }
    fx->step(2, kFrame);
    EXPECT_EQ(game->gold, owed);
    EXPECT_EQ(storedGold(), owed);
    // The next battle of the table, as the level grid would open it.
    if (!current<GameScene>() || !logic()) {
      quvora::qvScene* next = quvora::openBattleStraight(0, 3);
      ASSERT_NE(next, nullptr);
      game->relpaceScene(game->currentScene, next);
    }
  }
}

// The application ended mid-battle, as at the end of a process, with coins
// still flying to the HUD: they are in the gold the settings file holds.
TEST_F(BattleEndRunTest, CoinsInFlightArePaidWhenTheApplicationEnds) {
  reachQuietBattle();
  if (HasFatalFailure()) return;
  Gold* drop = coinsInFlight();
  ASSERT_NE(drop, nullptr);
  ASSERT_GT(drop->amount, 0);
  const int owed = game->gold + drop->amount;
  ASSERT_NE(storedGold(), owed) << "not paid before the end";

  // The end of the process: the game's shutdown hook, then the application
  // and the scenes go.
  shutdown();
  engine::Director::reset();
  EXPECT_EQ(storedGold(), owed);

  // The next process reads it.
  engine::host::ensureView(800, 480);
  engine::Director::instance().setClock(&fx->clock());
  engine::SettingsStore::reset();
  boot();
  ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
  EXPECT_EQ(store().getInt("gold", -1), owed);
}

}  // namespace
