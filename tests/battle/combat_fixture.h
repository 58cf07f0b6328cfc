// A battle held in its countdown (nothing of it runs by itself) with monsters
// standing where a test puts them, for calling the combat, weapon and HUD
// rules one by one.
#pragma once

#include <gtest/gtest.h>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle_fixture.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "state/Global.h"
#include "state/Weapon.h"

namespace battle_testing {

class CombatFixture : public BattleFixture {
 protected:
  // Story level 1 (or the given battle), held: the update only counts down,
  // and not even that while isStopped.
  quvora::GameLogic* openHeld(int mode = 0, int level = 1, int weaponId = 0) {
    if (logic) {  // one battle at a time
      fx->scene()->removeAllChildren(true);
      fx->step();
      logic = nullptr;
    }
    if (!quvora::game->weapon)
      quvora::game->setWeapon(engine::RefPtr<quvora::Weapon>::adopt(new quvora::Weapon()).get());
    quvora::game->weapon->weaponId = weaponId;
    quvora::game->weapon->isSwinging = false;
    open(mode, level);
    logic->isStopped = false;
    return logic;
  }

  // A live monster of kind 0 whose body stands at `at`, not walking.
  quvora::Enemy* addMonster(engine::Vec2 at, float hitPoints = 1000, bool boss = false) {
    auto* enemy = new quvora::Enemy();
    enemy->logic = logic;
    enemy->isDead = false;
    enemy->isBoss = boss;
    enemy->hitPoints = hitPoints;
    enemy->initEnemy();
    enemy->body->setPosition(at);
    logic->addChild(enemy->body, 2);
    logic->enemyArray->append(enemy);
    enemy->release();
    return enemy;
  }

  // The swing's four cells at 0.06 s, the battle itself held.
  void land() {
    for (int i = 0; i < 4; ++i) logic->weaponAnimate(0.06f);
  }

  void hold() { logic->isStopped = true; }

  bool paused() { return fx->director().scheduler().isTargetPaused(logic); }

  quvora::Weapon* weapon() const { return quvora::game->weapon; }
};

}  // namespace battle_testing
