#include "frontend/StartupState.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "framework/AnimationManager.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/Weapon.h"

namespace quvora {

namespace {

constexpr int kFirstLaunchGold = 100;
constexpr int kFirstEntryProps = 3;      // trap .. rain of fire
constexpr int kFirstEntryLightning = 1;  // the last prop kind
constexpr int kLowSpecMaxHeight = 479;
constexpr const char* kLowSpecAgent = "5860/Coolpad";
constexpr int kMostStars = 3 * kPassCount;

bool g_scoreInfoRead = false;

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

std::string starKey(int record) { return "star" + std::to_string(record); }

// A win stores the level's stars in its record file and, a moment later, the
// level's best and the star total in the settings; a kill in between leaves
// them apart. The record file is what the level grid shows, so once it has
// been read the settings follow it: each level's best is its record's stars
// and the total their sum.
void reconcileStars(Game* g, Global* global) {
  int total = 0;
  bool behind = false;
  for (int i = 0; i < kPassCount; ++i) {
    const int stars = global->passInfos[i].stars;
    if (store().getInt(starKey(i), 0) != stars) {
      store().setInt(starKey(i), stars);
      behind = true;
    }
    total += stars;
  }
  const int storedTotal = store().getInt("starNum", 0);
  g->starNum = total;
  if (!behind && storedTotal == total) return;
  engine::log(
      "start-up: the stars stored in the settings (a total of %d) disagreed with the level records; the total is now "
      "%d",
      storedTotal, total);
  engine::SettingsStore::Batch repair(store());
  store().setInt("starNum", total);
  store().flush();
}

}  // namespace

void loadStartupSettings() {
  Game* g = Game::getInstance();
  if (!g) {
    engine::log("start-up: no Game record; the settings stay unread");
    return;
  }
  Global* global = Global::instance();
  g->seasonPage = 0;
  g->weaponPageIndex = 0;
  g->propPageIndex = 0;
  g->propPageIndex = store().getInt("pid", 1);
  g->weaponPageIndex = store().getInt("wid", 1);
  g->level = 1;
  g->starNum = purse::readBounded("starNum", 0, 0, kMostStars);
  global->musicState = store().getInt("musicState", 0);
  global->effectState = store().getInt("effectState", 0);
}

void loadStartupState() {
  Game* g = Game::getInstance();
  if (!g) {
    engine::log("start-up: no Game record; the state stays unloaded");
    return;
  }
  Global* global = Global::instance();
  FileUtil* files = FileUtil::instance();

  quvora::AnimationManager::instance()->initAnimationMap();
  FileUtil::readPropNum();
  FileUtil::readNewGuide();
  FileUtil::readUnlockProp();
  const bool passRead = files->readPassInfo(FileUtil::kPassFile, global->passInfos, kPassCount);
  files->readWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount);

  // The held weapon: a fresh object, the previous one released.
  const auto held = engine::RefPtr<Weapon>::adopt(new Weapon());
  g->setWeapon(held.get());
  const int storedId = store().getInt("weaponId", 0);
  held->weaponId = Weapon::validId(storedId);
  if (held->weaponId != storedId) engine::log("start-up: stored weapon id %d is unknown; weapon 0 is held", storedId);

  if (passRead) reconcileStars(g, global);

  g->gold = purse::readGold();
  global->gameFirst = store().getInt("gameFirst", 0);
  if (global->gameFirst == 0) {
    // The gift and the flag that says it was given are one write: a kill can
    // neither give it twice nor lose it. One that cannot be stored is not
    // given now either, so a later save of the gold cannot store it without
    // its flag; the next start gives it.
    const int gifted = purse::addGold(g->gold, kFirstLaunchGold);
    engine::SettingsStore::Batch gift(store());
    store().setInt("gold", gifted);
    store().setInt("gameFirst", 1);
    store().flush();
    if (gift.commit()) {
      g->gold = gifted;
      global->gameFirst = 1;
    } else {
      engine::log(engine::LogLevel::kError,
                  "start-up: the first-launch gold could not be stored; the next start gives it");
    }
  }

  global->initDropChanceTable();

  g->firstEntryTollgate = store().getBool("firstEntryTollgate", true);
  g->firstEntryWeapon = store().getBool("firstEntryWeapon", true);
  g->firstEntry = store().getBool("firstEntry", false);
  if (!g->firstEntry) {
    // The same for the first-entry props, the lessons and their flag.
    int counts[kPropKinds];
    bool guides[kGuideParts];
    bool unlocks[kPropKinds];
    std::memcpy(counts, g->propCount, sizeof counts);
    std::memcpy(guides, g->newGuide, sizeof guides);
    std::memcpy(unlocks, g->unlockProp, sizeof unlocks);
    for (int kind = 0; kind < kPropKinds; ++kind)
      g->propCount[kind] =
          purse::addProps(g->propCount[kind], kind < kPropKinds - 1 ? kFirstEntryProps : kFirstEntryLightning);
    for (bool& done : g->newGuide) done = false;
    for (bool& pending : g->unlockProp) pending = true;
    engine::SettingsStore::Batch gift(store());
    FileUtil::savePropNum();
    FileUtil::saveNewGuide();
    FileUtil::saveUnlockProp();
    store().setBool("firstEntry", true);
    store().setBool("firstEntryWeapon", true);
    store().setBool("firstEntryTollgate", true);
    store().flush();
    if (gift.commit()) {
      g->firstEntry = true;
    } else {
      std::memcpy(g->propCount, counts, sizeof counts);
      std::memcpy(g->newGuide, guides, sizeof guides);
      std::memcpy(g->unlockProp, unlocks, sizeof unlocks);
      engine::log(engine::LogLevel::kError,
                  "start-up: the first-entry props could not be stored; the next start gives them");
    }
  }

  const quvora::qvDevice* device = quvora::qvDevice::getDevice();
  if (isLowSpecDevice(device->screenHeight, device->getUseragent())) global->lowSpecDevice = true;

  g->inBattle = 0;
  g->battleActive = false;
}

// The height limit is inclusive: 479 is low-spec, 480 goes on to the agent test. There the prefix
// must stand at the very start, and a shorter agent, an empty one included, gives false.
bool isLowSpecDevice(int screenHeight, const std::string& userAgent) {
  if (screenHeight <= kLowSpecMaxHeight) return true;
  const std::string prefix(kLowSpecAgent);
  return userAgent.size() >= prefix.size() && userAgent.compare(0, prefix.size(), prefix) == 0;
}

// Also marks the scores as read, so a readScoreInfoOnce after it does nothing and leaves the
// entries in memory alone.
void readScoreInfo() {
  FileUtil::instance()->readScoreInfo(FileUtil::kScoreFile, Global::instance()->scoreInfos, kScoreCount);
  g_scoreInfoRead = true;
}

void readScoreInfoOnce() {
  if (!g_scoreInfoRead) readScoreInfo();
}

void readScoresForEndlessRun() {
  readScoreInfoOnce();
  ScoreInfo* scores = Global::instance()->scoreInfos;
  for (int i = 0; i < kScoreCount; ++i) scores[i].finished = 1;
}

void forgetScoreInfoRead() { g_scoreInfoRead = false; }

}  // namespace quvora
