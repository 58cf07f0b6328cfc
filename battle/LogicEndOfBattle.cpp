// End of battle: what the dead leave behind (puff, score, prop and coin drops,
// a thief's vegetable), wave and round clears, the story win with its stars
// and unlock, the loss, and the endless scores.
#include <cstdint>
#include <ctime>

#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "battle/Gold.h"
#include "battle/WaveTables.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvTexts.h"
#include "online/qvSingleGame.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/TipLayerSingle.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

// Where dropped coins fly to; passed to Gold::init as the end point.
const engine::Vec2 kGoldCounter(65, 460);
// Both the round after which an endless run is won and the row count that endlessRow clamps to.
constexpr int kLastRound = 100;

void saveGold() {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt("gold", game->gold);
  store.flush();
}

void setBattleTouch(bool on) {
  if (BattleView* view = BattleView::current()) view->battleLayer()->setTouchEnabled(on);
}

// Forces an index into 0..n-1 for a positive n: with n = 32, -1 gives 0 and 40 gives 31.
int clampIndex(int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }

const float* storyRow() {
  return storyWaveTable[clampIndex(game->level - 1, quvora::kStoryLevels)][clampIndex(game->waveNumber - 1, 6)];
}

const float* endlessRow() { return endlessRoundTable[clampIndex(game->level - 1, kLastRound)]; }

// A placed prop taken off the map between rounds. Its picture goes with the
// prop's own hold on it, or the picture and its texture outlive the battle.
void destroyProp(Prop* prop) {
  prop->destroy();
  prop->isRemoved = true;
}

}  // namespace

const int GameLogic::propDropGateTable[quvora::kPropKindCount] = {2, 2, 2, 0, 2, 1, 1, 2};

int GameLogic::propBarSlot(int kind) {
  static const int slots[quvora::kPropKindCount] = {2, 1, 0, -1, 7, 6, 4, 5};
  return kind >= 0 && kind < quvora::kPropKindCount ? slots[kind] : -1;
}

// The first threshold not below the roll wins, so a row has to rise to give each slot a chance.
// With {10, 15, 20}, a roll of 12 gives slot 1, 20 gives slot 2, and 21 gives -1, no drop.
int GameLogic::dropSlotForRoll(const int* thresholds, int slots, int roll) {
  for (int s = 0; s < slots; ++s)
    if (roll <= thresholds[s]) return s;
  return -1;
}

// isEndGame compares this with waveSpawned for equality, so it has to match what the spawner
// really sends. The fixed counts, 1 from wave 6 on and 5 for the first two waves of level 1, win
// over the table.
int GameLogic::expectedWaveSpawns() const {
  if (game->gameMode != 0) return static_cast<int>(endlessRow()[kWaveCount]);
  if (game->waveNumber >= 6) return 1;
  if (game->level == 1 && (game->waveNumber == 1 || game->waveNumber == 2)) return 5;
  return static_cast<int>(storyRow()[kWaveCount]);
}

void GameLogic::removeEnemy() {
  noteStep("removeEnemy");
  Global* global = Global::instance();
  for (std::size_t i = 0; i < enemyArray->count(); ++i) {
    Enemy* enemy = enemyArray->at(i);
    if (!enemy->isDead || !enemy->body) continue;
    const engine::Vec2 at = enemy->body->getPosition();

    if (!enemy->escaped) {
      Global::playMonsterEffect(enemy->kind + 1, enemy->isBoss);

      engine::Sprite* puff = Game::create();
      puff->setPosition(at);
      addChild(puff);
      puff->runAction(
          engine::Sequence::create({engine::Animate::create(createFrameGridAnimation("fog.png", 2, 4, 0.1f)),
                                    engine::CallFuncN::create(this, &GameLogic::boomCallback)}));

      if (game->gameMode != 0) {
        game->score += enemy->isBoss ? 200 : 20;
        saveScore();
      } else if (game->level >= 1 && game->level <= quvora::kStoryLevels) {
        const int slots = quvora::seasonOf(game->level) == 0 ? 3 : 7;
        const int slot = dropSlotForRoll(global->dropChanceTable[game->level - 1], slots, enemy->dropRoll);
        if (slot >= 0) {
          const int kind = Global::propProId(slot);
          const int barSlot = propBarSlot(kind);
          if (barSlot >= 0 && global->passInfos && global->passInfos[propDropGateTable[kind]].opened) {
            const int h = global->hudCellSize / 2;
            auto drop = engine::RefPtr<Gold>::adopt(new Gold());  // the monster record's reference
            drop->init(at, propButtonPoints[barSlot] + engine::Vec2(static_cast<float>(h), static_cast<float>(h)), kind,
                       kDropProp);
            addChild(drop, 1);
            enemy->propDrop = drop.get();
          }
        }
      }

      const int amount = static_cast<int>(game->gameMode != 0 ? endlessRow()[kWaveGold] : storyRow()[kWaveGold]);

      if (game->gameMode != 0 && game->level % 5 == 0) {
        engine::Texture* back = quvora::loadViewImage("bossgoldback.png");
        engine::Sprite* panel = back ? engine::Sprite::createWithTexture(back) : engine::Sprite::create();
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(engine::Vec2(400, 240));
        addChild(panel, 10, kTagBossGold);
        const float x = amount <= 99 ? 205.0f : amount <= 999 ? 185.0f : 170.0f;
        Global::showFigure(panel, quvora::loadViewImage("bossgoldnum.png"), engine::Vec2(x, 33), 10, amount, 4, 100,
                           2000, true, 1.0f, 1);
        panel->runAction(engine::Sequence::create(
            {engine::DelayTime::create(2.0f), engine::CallFunc::create(this, &GameLogic::removebossgold)}));
      }

      engine::AudioEngine::instance().playEffect("tone/gold.mp3");
      auto coins = engine::RefPtr<Gold>::adopt(new Gold());  // the monster record's reference
      coins->init(at, kGoldCounter, amount, kDropCoins);
      addChild(coins, 1);
      enemy->goldDrop = coins.get();

      // A thief killed on its way out: its vegetable flies home.
      if (enemy->returning && enemy->carrying && enemy->vegetableIcon) {
        enemy->returning = 0;
        enemy->carrying = false;
        enemy->vegetableIcon->stopActionWithTag(0);
        const int plot = clampIndex(enemy->stolenPlot, 3);
        if (plotKeptCounts[plot] != 2) plotKeptCounts[plot] += 1;
        engine::Vec2 home;
        if (game->gameMap && game->gameMap->targetEntry) {
          const engine::Vec2 t = game->gameMap->positionForTileCoord(game->gameMap->targetEntry->tile);
          const float half = static_cast<float>(global->tileSize / 2);
          home = engine::Vec2(t.x + quvora::kMapOffsetX + half, t.y + half);
        }
        Global::moveToObject2(this, enemy->vegetableIcon, &GameLogic::veMoveCallback,
                              reinterpret_cast<void*>(static_cast<std::intptr_t>(plot)), 0.5f,
                              enemy->vegetableIcon->getPosition(), home);
      }
    } else if (enemy->vegetableIcon) {
      // Gone with the vegetable.
      enemy->returning = 0;
      enemy->carrying = false;
      enemy->vegetableIcon->removeFromParent(true);
      enemy->vegetableIcon = nullptr;
    }

    enemy->dead();

    if (enemy->trapPropIndex != -1) {
      const auto trap = static_cast<std::size_t>(enemy->trapPropIndex);
      if (trap < propArray->count()) propArray->at(trap)->isConsumed = true;
      enemy->isTrapped = false;
      enemy->isTapped = false;
      enemy->isStunned = false;
      enemy->trapTime = 0;
      enemy->trapPropIndex = -1;
    }
  }
}

int GameLogic::isEndGame() {
  noteStep("isEndGame");
  const int expected = expectedWaveSpawns();
  bool allDead = true;
  for (const Enemy* enemy : *enemyArray) allDead = allDead && enemy->isDead;
  const int kept = plotKeptCounts[0] + plotKeptCounts[1] + plotKeptCounts[2];

  if (vegetablesLeft < 1 && kept == 0 && game->level != 1) {
    waveState = 1.0f;  // the frame update shows the loss next frame
    return 2;
  }
  if (kept < 1 || waveSpawned != expected || !allDead) return 0;

  if (game->gameMode != 0) {
    compute_integral();
    saveScore();
    if (game->level % 10 == 0) quvora::qvSingleGame::sendGSPGameProgress(3, game->level, 0);
    game->level += 1;
    if (game->level > kLastRound) {
      // The run is won. Its gold is kept now: the box leads to the main
      // menu, which reads "gold" back from the store.
      payDropsInFlight();
      saveGold();
      engine::AudioEngine::instance().playEffect("tone/success.mp3");
      TipLayerSingle::showInBattle(14, quvora::texts::kYouAreGreat);
      return 1;  // waveState stays 10: no round 101
    }
    saveGold();
    if (game->gameMap) game->gameMap->initArray();
    initArray();
    for (Prop* prop : *propArray)
      if (!prop->isConsumed) destroyProp(prop);
    if (propBatch) propBatch->removeAllChildren(true);
    propArray->removeAll();
    waveState = 0;
    return 1;
  }

  guideWaveEndStep();  // the tutorial's table says whether a lesson comes now
  game->waveNumber += 1;
  saveGold();
  waveState = 0;
  return 1;
}

void GameLogic::storyModelSucc() {
  noteStep("storyModelSucc");
  // The result below is saved once, with every coin of the battle in it.
  payDropsInFlight();
  spawnEnabled = false;
  isStopped = true;
  disEnableMenu();
  setBattleTouch(false);
  Global* global = Global::instance();
  if (game->level >= 1 && game->level <= quvora::kStoryLevels) {
    if (global->passInfos) {
      playerGetGold();
      if (game->level <= 31) {
        PassInfo& next = global->passInfos[game->level];
        if (next.unlocked == 0) {
          next.unlocked = 1;
          next.unlockGold = game->gold;
        }
      }
      FileUtil::instance()->savePassInfo(FileUtil::kPassFile, global->passInfos, kPassCount);
    } else {
      engine::log("battle: no level records; the win of level %d is not recorded", game->level);
    }
  }
  game->battleStatus = 1;
  if (BattleView* view = BattleView::current()) view->switchScene();
}

void GameLogic::storyModelFail() { noteStep("storyModelFail"); }

void GameLogic::playerGetGold() {
  Global* global = Global::instance();
  if (!global->passInfos || game->level < 1 || game->level > quvora::kStoryLevels) return;
  PassInfo& record = global->passInfos[game->level - 1];
  const int stars = vegetablesLeft / 2;
  if (stars > record.stars) record.stars = stars;
}

// The round bonus is 100 plus 20 per dead monster and 200 per dead boss, escaped ones left out: 8
// monsters and 1 boss add 460.
void GameLogic::compute_integral() {
  int monsters = 0;
  int bosses = 0;
  for (const Enemy* enemy : *enemyArray) {
    if (!enemy->isDead || enemy->escaped) continue;
    if (enemy->isBoss)
      ++bosses;
    else
      ++monsters;
  }
  game->score += 100 + 20 * monsters + 200 * bosses;
}

void GameLogic::saveScore() {
  Global* global = Global::instance();
  if (!global->scoreInfos) {
    engine::log("battle: no score records; the endless score %d is not recorded", game->score);
    return;
  }
  const time_t now = gameTime();
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  global->sort(global->scoreInfos, game->score, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  FileUtil::instance()->saveScoreInfo(FileUtil::kScoreFile, global->scoreInfos, kScoreCount);
}

void GameLogic::removebossgold() {
  if (childWithTag(kTagBossGold)) removeChildWithTag(kTagBossGold);
}

}  // namespace quvora
