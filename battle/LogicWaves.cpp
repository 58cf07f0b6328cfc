// Waves and spawning: story waves, endless rounds, the spawn of one monster
// and the boss banners.
#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "battle/WaveTables.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "online/qvSingleGame.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

// A slanted banner in the middle of the map: it swings in, pulses twice,
// swings out, and then `done` runs.
void addSwingingBanner(engine::Node* parent, const char* frame, int tag, engine::FiniteTimeAction* done) {
  engine::Sprite* banner = engine::Sprite::createWithFrameName(frame);
  banner->setScale(1.2f);
  // Starts at -45 degrees; the first turn by 45 brings it level and the second leaves it at 45.
  banner->setRotation(-45);
  banner->setOpacity(128);
  banner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  banner->setPosition(engine::Vec2(400, 240));
  parent->addChild(banner, 4, tag);
  // The steps run one after another and the parts of a Spawn together: 0.25 + 0.1 + 0.1 + 1.1 +
  // 0.1 + 0.1 + 0.25 gives 2 seconds before done runs. The banner does not remove itself; done has
  // to see to that.
  banner->runAction(engine::Sequence::create({
      engine::Spawn::create(
          {engine::RotateBy::create(0.25f, 45), engine::ScaleTo::create(0.25f, 1), engine::FadeIn::create(0.25f)}),
      engine::ScaleTo::create(0.1f, 1, 1.1f),
      engine::ScaleTo::create(0.1f, 1),
      engine::DelayTime::create(1.1f),
      engine::ScaleTo::create(0.1f, 1, 1.1f),
      engine::ScaleTo::create(0.1f, 1),
      engine::Spawn::create(
          {engine::RotateBy::create(0.25f, 45), engine::ScaleTo::create(0.25f, 0.5f), engine::FadeOut::create(0.25f)}),
      done,
  }));
}

constexpr int kTagStoryBossBanner = 3330;
// waveMonsterback finds the banner by this tag, since its callback is not handed the node.
constexpr int kTagDemonstrationBanner = 5500;
constexpr int kTagDemonstrationLight = 5501;

engine::RefPtr<EnInfo> makeEntry(int kind, const float* row, bool boss) {
  auto entry = engine::RefPtr<EnInfo>::adopt(new EnInfo());
  entry->kind = kind;
  entry->hitPoints = static_cast<int>(row[kWaveHitPoints]);
  entry->interval = row[kWaveInterval];
  entry->speed = static_cast<int>(static_cast<double>(row[kWaveSpeed]) * 60.0);
  entry->quantity = 1;
  entry->isBoss = boss;
  return entry;
}

void appendEntry(RetainedArray<EnInfo>* entries, int kind, const float* row, bool boss) {
  entries->append(makeEntry(kind, row, boss));
}

// Does not look at the tutorial switch; guideSpawnStep makes that test itself.
bool onStoryLevel(int level) { return game->gameMode == 0 && game->level == level; }

}  // namespace

// spawnIndex is the current entry, entrySpawned the monsters already made from it, and waveSpawned
// those of the whole wave. They must go back to 0 whenever the entries are refilled, or
// randCreateEntry would start in the middle of the new list or past its end.
void GameLogic::resetSpawnCounters() {
  waveSpawned = 0;
  spawnIndex = 0;
  entrySpawned = 0;
}

void GameLogic::initStoryMonster() {
  noteStep("initStoryMonster");
  const int level = game->level;
  const int waveNo = game->waveNumber;
  if (level < 1 || level > quvora::kStoryLevels) {
    engine::log("battle: story level %d has no waves; nothing spawns", level);
    return;
  }

  if (waveNo >= 1 && waveNo <= 5) {
    deleteArrayOfObject();
    const float* row = storyWaveTable[level - 1][waveNo - 1];
    const int count = level == 1 && waveNo <= 2 ? 5 : static_cast<int>(row[kWaveCount]);
    for (int i = 0; i < count; ++i) {
      const int drawn = level == quvora::kStoryLevels ? lastLevelMonsterTypes[gameRandom() % 4]
                                                      : levelMonsterTypes[level - 1][gameRandom() % 3];
      appendEntry(wave->entries, drawn - 1, row, false);
    }
    resetSpawnCounters();
    spawnEnabled = true;
  } else if (waveNo == 6) {
    deleteArrayOfObject();
    appendEntry(wave->entries, bossTypeTable[level - 1] - 1, storyWaveTable[level - 1][5], true);
    resetSpawnCounters();
    // An empty fifth wave leaves spawning on; the boss waits for its banner.
    spawnEnabled = false;

    addSwingingBanner(this, "boss_coming.png", kTagStoryBossBanner,
                      engine::CallFuncN::create(this, &GameLogic::bossLeaveCallback2));
  } else if (waveNo > 6) {
    quvora::qvSingleGame::sendGSPGameProgress(2, level, 0);
    if (level == 1) {
      // Winning the first level gives the second weapon, owned or not.
      if (game->weapon) game->weapon->weaponId = 1;
      Global* global = Global::instance();
      if (global->weaponInfos) {
        global->weaponInfos[1].owned = 1;
        FileUtil::instance()->saveWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount);
      }
      engine::SettingsStore& store = engine::SettingsStore::instance();
      store.setInt("weaponId", 1);
      store.flush();
    }
    game->waveNumber = 6;
    waveSpawned = 0;
    storyModelSucc();
  }
}

// In endless mode game->level holds the round. Rounds up to 20 use one entrance, up to 50 two, and
// later ones all four; the entrances are fixed here and randCreateEntry draws among them for each
// monster.
void GameLogic::initLessMonster() {
  noteStep("initLessMonster");
  int round = game->level;
  if (round < 1) {
    engine::log("battle: endless round %d read as round 1", round);
    // The corrected round is written back to game->level so that both agree.
    round = game->level = 1;
  }

  if (round > 100) {
    // Rounds past 100 repeat round 100, the last one the table is read for. As 100 divides by 5,
    // each of them is a boss round.
    round = game->level = 100;
    endlessEntranceCount = 4;
    for (int i = 0; i < 4; ++i) endlessEntrances[i] = i;
  } else if (round <= 20) {
    gameSeed(static_cast<long>(gameTime()));
    endlessEntranceCount = 1;
    endlessEntrances[0] = static_cast<int>(gameRandom() % 4);
  } else if (round <= 50) {
    gameSeed(static_cast<long>(gameTime()));
    endlessEntranceCount = 2;
    const int first = static_cast<int>(gameRandom() % 4);
    int others[4] = {0, 1, 2, 3};
    // Moves the first entrance to the last slot, so a draw from slots 0 to 2 cannot pick it again.
    // With first = 1 the list becomes 0, 3, 2, 1 and the second entrance is 0, 3 or 2.
    std::swap(others[first], others[3]);
    endlessEntrances[0] = first;
    endlessEntrances[1] = others[gameRandom() % 3];
  } else {
    endlessEntranceCount = 4;
    for (int i = 0; i < 4; ++i) endlessEntrances[i] = i;
  }

  const float* row = endlessRoundTable[round - 1];
  const int count = static_cast<int>(row[kWaveCount]);
  deleteArrayOfObject();
  resetSpawnCounters();
  if (round % 5 == 0) {
    // Every fifth round is made of bosses, whose kinds run through 0 to 7: round 5 gives kind 4,
    // round 10 gives kind 1.
    for (int i = 0; i < count; ++i) appendEntry(wave->entries, (round - 1) % 8, row, true);
    spawnEnabled = false;
    if (isStopped) {
      // No banner over a stopped battle, and nothing would switch spawning
      // on: the round starts at once.
      spawnEnabled = true;
      return;
    }
    engine::Sprite* banner = engine::Sprite::createWithFrameName("boss_coming.png");
    const engine::Size size = banner->getContentSize();
    const engine::Size win = engine::Director::instance().winSize();
    banner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(banner, 6);
    // Starts just above the screen and drops to its middle: at a height of 480 and a banner of 100
    // it goes from 530 down by 290 to 240. The callbacks then hand it on from arrival to swing to
    // exit, and the last one switches spawning on.
    Global::moveObject(this, banner, &GameLogic::bossArriveCallback, 0.3f,
                       engine::Vec2(win.width / 2, win.height + size.height / 2),
                       engine::Vec2(0, -(size.height / 2 + win.height / 2)));
  } else {
    // Kinds run through 0 to 23: round 1 gives kind 1, round 24 gives 0, round 26 gives 2.
    for (int i = 0; i < count; ++i) appendEntry(wave->entries, round % 24, row, false);
    spawnEnabled = true;
  }
}

void GameLogic::bossArriveCallback(engine::Node* node) {
  Global::swingObject(this, node, &GameLogic::bossLeaveCallback, 0.2f, node->getPosition(),
                      engine::Vec2(0, -node->getContentSize().height / 2));
}

// From mid-screen the offset takes the banner down until its top edge meets the bottom of the
// screen.
void GameLogic::bossLeaveCallback(engine::Node* node) {
  const engine::Size win = engine::Director::instance().winSize();
  Global::moveObject(this, node, &GameLogic::bossLeaveCallback2, 0.2f, node->getPosition(),
                     engine::Vec2(0, -(win.height / 2 + node->getContentSize().height / 2)));
}

// The common end of the story banner and the endless banner. Boss rounds that show a banner wait
// for this call, so cutting the banner's actions short would leave spawning off. The node may be
// gone after the last line.
void GameLogic::bossLeaveCallback2(engine::Node* node) {
  spawnEnabled = true;
  node->stopAllActions();
  node->removeFromParent(true);
}

// Stops the action with tag 1 and nothing else; the walk loop has tag 0 and goes on. Monsters are
// made in randCreateEntry.
void GameLogic::createMonster(engine::Node* node) { node->stopActionWithTag(1); }

void GameLogic::randCreateEntry(float /*scale*/) {
  noteStep("randCreateEntry");
  const std::size_t count = wave->entries->count();
  if (spawnIndex < 0 || static_cast<std::size_t>(spawnIndex) >= count) return;  // past the last entry
  EnInfo* entry = wave->entries->at(static_cast<std::size_t>(spawnIndex));
  if (entrySpawned >= entry->quantity) return;
  GameMap* map = game->gameMap;
  if (!map || !map->targetEntry || !entryArray || entryArray->empty()) {
    engine::log("battle: no map entrances; the monster does not spawn");
    return;
  }

  const auto enemy = engine::RefPtr<Enemy>::adopt(new Enemy());
  enemy->logic = this;
  enemy->dropRoll = static_cast<int>(gameRandom() % 10000);
  enemy->isBoss = entry->isBoss;
  enemy->kind = entry->kind;
  enemy->speed = entry->speed;
  enemy->hitPoints = static_cast<float>(entry->hitPoints);
  enemy->isDead = false;

  const int waveNo = game->waveNumber;
  const unsigned entrances = static_cast<unsigned>(entryArray->count());
  int entrance = 0;
  if (game->gameMode == 0) {
    if (game->level == 1 && (waveNo == 1 || waveNo == 2))
      entrance = 2;
    else if (game->level == 2 && waveNo == 2 && spawnIndex <= 5)
      entrance = 0;
    else
      entrance = static_cast<int>(static_cast<unsigned long>(gameRandom()) % entrances);
  } else {
    const int drawn = endlessEntranceCount > 0 ? static_cast<int>(gameRandom() % endlessEntranceCount) : 0;
    entrance = endlessEntrances[drawn];
  }
  if (entrance < 0 || static_cast<unsigned>(entrance) >= entrances) {
    engine::log("battle: the map has no entrance %d (%u entrances); entrance 0 is used", entrance, entrances);
    entrance = 0;
  }
  enemy->entrance = entrance;

  enemy->initEnemy();
  const int first = enemy->firstCell();
  engine::Animation* walk = createGridAnimation(quvora::loadViewImage(enemy->isBoss ? "boss.png" : "master.png"), 6,
                                                enemy->isBoss ? 4 : 12, first, first + 1, 0.2f);
  if (walk) {
    enemy->walkAnimate = walk;
    engine::Action* forever = engine::RepeatForever::create(engine::Animate::create(walk));
    forever->setTag(0);
    enemy->body->runAction(forever);
  }
  addChild(enemy->body, 2);
  enemyArray->append(enemy);

  enemy->getPath(entryArray->at(static_cast<std::size_t>(entrance))->tile, map->targetEntry->tile);

  guideSpawnStep();  // the tutorial's table says whether a lesson comes now
  if (onStoryLevel(2) && waveNo == 2 && spawnIndex == 6) quvora::qvSingleGame::sendGSPGameProgress(1, 3, 0);

  enemy->talkIndex = waveSpawned;
  entrySpawned += 1;
  waveSpawned += 1;
  if (entrySpawned >= entry->quantity) {
    entrySpawned = 0;
    spawnIndex += 1;
    if (static_cast<std::size_t>(spawnIndex) >= count) spawnEnabled = false;
  }
}

// The level-1 wave-3 demonstration: a banner as the story boss's, the
// "experience props" title with its light, then props falling onto the map.
void GameLogic::showWaveDemonstration() {
  noteStep("showWaveDemonstration");
  addSwingingBanner(this, "waveMonsters.png", kTagDemonstrationBanner,
                    engine::CallFunc::create(this, &GameLogic::waveMonsterback));
}

void GameLogic::waveMonsterback() {
  noteStep("waveMonsterback");
  removeChildWithTag(kTagDemonstrationBanner);

  engine::Sprite* title = engine::Sprite::createWithFrameName("experienceprops.png");
  title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  title->setPosition(engine::Vec2(400, 240));
  addChild(title, 4);
  // The title lasts 0.3 + 1.7 + 0.3 = 2.3 seconds and then goes to boomCallback.
  title->runAction(engine::Sequence::create({engine::FadeIn::create(0.3f), engine::DelayTime::create(1.7f),
                                             engine::FadeOut::create(0.3f),
                                             engine::CallFuncN::create(this, &GameLogic::boomCallback)}));

  engine::Sprite* light = engine::Sprite::createWithFrameName("experience propsLight.png");
  light->setScaleX(0.3f);
  light->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  light->setPosition(engine::Vec2(450, 240));
  addChild(light, 4, kTagDemonstrationLight);
  // Each call builds a new action, because one action object cannot stand at two places in a
  // sequence.
  auto a = [] { return engine::Spawn::create({engine::ScaleTo::create(0.3f, 1, 1), engine::FadeOut::create(0.5f)}); };
  auto b = [] { return engine::ScaleTo::create(0.2f, 1.3f, 0.1f); };
  auto c = [] {
    return engine::Spawn::create({engine::DelayTime::create(1.2f), engine::ScaleTo::create(0.3f, 0.3f, 1)});
  };
  // The light runs 0.5 + 0.2 + 1.2 + 0.5 + 0.2 = 2.6 seconds, as a Spawn lasts as long as its
  // longest part. waveMonsterback2 therefore comes about 0.3 seconds after boomCallback.
  light->runAction(engine::Sequence::create(
      {a(), b(), c(), a(), b(), engine::CallFunc::create(this, &GameLogic::waveMonsterback2)}));
}

}  // namespace quvora
