/*
 * Fills Game and Global from the settings store and save files, and grants the one-time gifts.
 * Both loaders return early, with a log line, when there is no Game record. loadStartupState may
 * run many times in a process: the gifts are guarded by stored flags that it sets after granting
 * them, so later runs just reload. The endless scores are read separately, behind a flag of this
 * process.
 */
#include "frontend/StartupState.h"

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "framework/AnimationManager.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Weapon.h"

namespace {

constexpr int kFirstLaunchGold = 100;
constexpr int kFirstEntryProps = 3;      // trap .. rain of fire
constexpr int kFirstEntryLightning = 1;  // the last prop kind
constexpr int kLowSpecMaxHeight = 479;
constexpr const char* kLowSpecAgent = "5860/Coolpad";

bool g_scoreInfoRead = false;

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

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
  // A store without "pid" or "wid" yields 1, not the 0 assigned above.
  g->propPageIndex = store().getInt("pid", 1);
  g->weaponPageIndex = store().getInt("wid", 1);
  g->level = 1;
  g->starNum = store().getInt("starNum", 0);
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
  // Has to precede the first-entry gifts, which add to the prop counts and save the sums.
  FileUtil::readPropNum();
  FileUtil::readNewGuide();
  FileUtil::readUnlockProp();
  files->readPassInfo(FileUtil::kPassFile, global->passInfos, kPassCount);
  files->readWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount);

  // The held weapon: a fresh object, the previous one released.
  Weapon* held = new Weapon();
  // Game must take its own reference here, because release drops the one from new and held is
  // still written to afterwards.
  g->setWeapon(held);
  held->release();
  const int storedId = store().getInt("weaponId", 0);
  held->weaponId = Weapon::validId(storedId);
  if (held->weaponId != storedId) engine::log("start-up: stored weapon id %d is unknown; weapon 0 is held", storedId);

  g->gold = store().getInt("gold", 0);
  global->gameFirst = store().getInt("gameFirst", 0);
  // With 0 gold stored, the first run saves 100 and sets the flag; the next reads 100 and adds
  // nothing. Gold is flushed before the flag, so a stop in between can repeat the gift but not
  // lose it.
  if (global->gameFirst == 0) {
    g->gold += kFirstLaunchGold;
    store().setInt("gold", g->gold);
    store().flush();
    global->gameFirst = 1;
    store().setInt("gameFirst", 1);
    store().flush();
  }

  global->initDropChanceTable();

  g->firstEntryTollgate = store().getBool("firstEntryTollgate", true);
  g->firstEntryWeapon = store().getBool("firstEntryWeapon", true);
  g->firstEntry = store().getBool("firstEntry", false);
  // Despite its name, the flag is true once the gifts have been given.
  if (!g->firstEntry) {
    // Adds to the counts instead of setting them: 3 for each kind but the last, which gets 1.
    for (int kind = 0; kind < kPropKinds - 1; ++kind) g->propCount[kind] += kFirstEntryProps;
    g->propCount[kPropKinds - 1] += kFirstEntryLightning;
    FileUtil::savePropNum();
    for (bool& done : g->newGuide) done = false;
    FileUtil::saveNewGuide();
    for (bool& pending : g->unlockProp) pending = true;
    FileUtil::saveUnlockProp();
    g->firstEntry = true;
    store().setBool("firstEntry", true);
    store().setBool("firstEntryWeapon", true);
    store().setBool("firstEntryTollgate", true);
    store().flush();
  }

  const quvora::qvDevice* device = quvora::qvDevice::getDevice();
  // The flag is raised here but not cleared, so a value already true survives.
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

void forgetScoreInfoRead() { g_scoreInfoRead = false; }
