// The start-up routines on their own: no frames, only the settings store, the
// save files, the Game record and Global.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/FileUtil.h"
#include "state/Weapon.h"
#include "tests/frontend/frontend_fixture.h"

using quvora::defaultPassInfo;
using quvora::FileUtil;
using quvora::game;
using quvora::isLowSpecDevice;
using quvora::kPassCount;
using quvora::kPropKinds;
using quvora::kScoreCount;
using quvora::loadStartupSettings;
using quvora::loadStartupState;
using quvora::PassInfo;
using quvora::readScoreInfo;
using quvora::readScoreInfoOnce;
using quvora::ScoreInfo;
using quvora::Weapon;

namespace {

using fetest::FrontendTest;

class StartupStateTest : public FrontendTest {
 protected:
  // Copies the record's prop counts into a vector, so one comparison covers all the kinds and a
  // failure prints the whole row.
  std::vector<int> props() const { return std::vector<int>(game->propCount, game->propCount + kPropKinds); }
};

// On an empty store the load gives 100 gold, three of each of the first seven props and one of the
// last. The test then checks the stored copy, and a second load that must not give again.
TEST_F(StartupStateTest, FreshInstallGetsItsGiftsSavedOnceAndASecondLaunchKeepsThem) {
  loadStartupSettings();
  loadStartupState();
  const std::vector<int> gifted = {3, 3, 3, 3, 3, 3, 3, 1};
  EXPECT_EQ(game->gold, 100);
  EXPECT_EQ(props(), gifted);
  for (bool done : game->newGuide) EXPECT_FALSE(done);
  for (bool pending : game->unlockProp) EXPECT_TRUE(pending);
  EXPECT_TRUE(game->firstEntry);
  EXPECT_TRUE(game->firstEntryWeapon);
  EXPECT_TRUE(game->firstEntryTollgate);
  EXPECT_EQ(global->gameFirst, 1);

  // Everything reached the disk.
  engine::SettingsStore& disk = reopenedStore();
  // The fallback of -1 can't be mistaken for a stored value, so a key that was never written fails
  // here.
  EXPECT_EQ(disk.getInt("gold", -1), 100);
  EXPECT_EQ(disk.getInt("gameFirst", -1), 1);
  for (const char* key : {"firstEntry", "firstEntryWeapon", "firstEntryTollgate"}) EXPECT_TRUE(disk.getBool(key));
  EXPECT_EQ(disk.getInt("prop7", -1), 1);
  // The fallback is true, so this passes only if false was really written under the key.
  EXPECT_FALSE(disk.getBool("newGuide6", true));

  // The next launch reads the same and gives nothing more.
  game->gold = 0;
  // Gold was set to 0 in memory, so 100 can only come from the store. A repeated gift would show
  // as 200 gold and 6 of the first props.
  loadStartupState();
  EXPECT_EQ(game->gold, 100);
  EXPECT_EQ(props(), gifted);
}

// The two gifts have separate flags: gameFirst stops the gold and firstEntry stops the props. A
// store holding just one of them still gets the other gift, added to what it already has.
TEST_F(StartupStateTest, PartialStoresGiveOnlyTheGiftsStillDue) {
  struct Case {
    const char* name;
    bool gameFirst, firstEntry;
    int storedGold, storedProp2;
    int gold;
    // Expected counts after the load. In the second case the stored 4 of prop 2 become 4 + 3 = 7
    // while gold stays at 40; in the third, gold becomes 10 + 100 = 110 and no prop is added.
    std::vector<int> props;
  } cases[] = {
      {"second launch", true, true, 250, 5, 250, {0, 0, 5, 0, 0, 0, 0, 0}},
      {"gold gift given, props not yet", true, false, 40, 4, 40, {3, 3, 7, 3, 3, 3, 3, 1}},
      {"props given, gold not yet", false, true, 10, 0, 110, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings file goes first, or the flags saved by the previous case would hold back this
    // one's gifts.
    std::remove((engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName).c_str());
    engine::SettingsStore& s = reopenedStore();
    // A flag that is false is left out rather than stored as false, which is how a store looks
    // before that gift was given.
    if (c.gameFirst) s.setInt("gameFirst", 1);
    if (c.firstEntry) s.setBool("firstEntry", true);
    s.setInt("gold", c.storedGold);
    if (c.storedProp2) s.setInt("prop2", c.storedProp2);
    s.flush();
    loadStartupState();
    EXPECT_EQ(game->gold, c.gold);
    EXPECT_EQ(props(), c.props);
    // Reopening the store shows that the new total was saved and not just kept in the record.
    EXPECT_EQ(reopenedStore().getInt("gold", -1), c.gold);
  }
}

// A kill at any moment of a first launch: the disk as each write of it left
// it (and as it was before the first) is booted again, and every such boot
// ends with the gifts given exactly once. Each gift is one write.
TEST_F(StartupStateTest, AKillBetweenAnyTwoWritesGivesEachGiftOnce) {
  struct Snapshots {
    std::vector<std::string> files;
  } taken;
  const std::string file = engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName;
  engine::SettingsStore::observeWrites(
      [](const std::string& path, void* data) {
        std::ifstream in(path, std::ios::binary);
        static_cast<Snapshots*>(data)->files.emplace_back(std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>());
      },
      &taken);
  loadStartupSettings();
  loadStartupState();
  engine::SettingsStore::observeWrites(nullptr, nullptr);
  EXPECT_EQ(taken.files.size(), 2u) << "the gold gift and the props gift, one write each";

  const std::vector<int> gifted = {3, 3, 3, 3, 3, 3, 3, 1};
  std::vector<std::string> disks = {""};  // killed before the first write
  disks.insert(disks.end(), taken.files.begin(), taken.files.end());
  for (std::size_t i = 0; i < disks.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "killed after write " << i);
    std::remove(file.c_str());
    if (!disks[i].empty()) std::ofstream(file, std::ios::binary) << disks[i];
    engine::SettingsStore::reset();
    game->gold = 0;
    for (int& n : game->propCount) n = 0;
    loadStartupSettings();
    loadStartupState();
    EXPECT_EQ(game->gold, 100);
    EXPECT_EQ(props(), gifted);
    engine::SettingsStore& disk = reopenedStore();
    EXPECT_EQ(disk.getInt("gold", -1), 100);
    EXPECT_EQ(disk.getInt("prop0", -1), 3);
    EXPECT_TRUE(disk.getBool("firstEntry"));
    EXPECT_EQ(disk.getInt("gameFirst", -1), 1);
  }
}

// A gift that cannot be stored is not given now either (a later save of the
// gold would store it without its flag); the next start gives it.
TEST_F(StartupStateTest, AGiftThatCannotBeStoredIsGivenAtTheNextStart) {
  const std::string tmp =
      engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName + std::string(".tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  loadStartupState();
  EXPECT_EQ(game->gold, 0);
  EXPECT_EQ(global->gameFirst, 0);
  EXPECT_EQ(props(), std::vector<int>(kPropKinds, 0));
  EXPECT_FALSE(game->firstEntry);
  EXPECT_TRUE(fx->log().contains("the next start gives it"));
  store().setInt("gold", game->gold);  // a later save of the gold
  rmdir(tmp.c_str());
  ASSERT_TRUE(store().flush());
  reopenedStore();
  loadStartupState();
  EXPECT_EQ(game->gold, 100);
  EXPECT_EQ(props(), (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 1}));
}

// Gold and prop counts are held to 0..1,000,000,000 and 0..99,999 when read,
// with a line naming the key and what it held, and the gifts add to them
// without overflow. Texts that are no number keep the default, logged.
TEST_F(StartupStateTest, StoredGoldAndCountsAreHeldToTheirBounds) {
  struct Case {
    const char* gold;     // stored text of "gold"
    const char* prop3;    // stored text of "prop3"
    int goldAfter;        // after the first-launch gift of 100
    int prop3After;       // after the first-entry gift of 3
    const char* logLine;  // what the log says, or null
  } cases[] = {
      {"2147483647", "2147483646", 1000000000, 99999, "\"gold\" = \"2147483647\" lies outside 0..1000000000"},
      {"999999950", "99998", 1000000000, 99999, nullptr},
      {"-5", "-2", 100, 3, "\"gold\" = \"-5\" lies outside"},
      {"abc", "7", 100, 10, "\"gold\" = \"abc\" is not a valid int"},
      {"99999999999", "1", 1000000000, 4, "\"gold\" = \"99999999999\" lies outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    std::remove((engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName).c_str());
    {
      std::ofstream(engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName)
          << "<settings><entry key=\"gold\" type=\"int\">" << c.gold << "</entry>"
          << "<entry key=\"prop3\" type=\"int\">" << c.prop3 << "</entry></settings>";
    }
    reopenedStore();
    fx->log().clear();
    loadStartupState();
    EXPECT_EQ(game->gold, c.goldAfter);
    EXPECT_EQ(game->propCount[3], c.prop3After);
    if (c.logLine) {
      EXPECT_EQ(fx->log().count(c.logLine), 1u);
    }
    engine::SettingsStore& disk = reopenedStore();
    EXPECT_EQ(disk.getInt("gold", -1), c.goldAfter);
    EXPECT_EQ(disk.getInt("prop3", -1), c.prop3After);
  }
}

// A win writes the level's stars to its record file and then the best and
// the total to the settings. Killed in between, or with the settings out of
// step for any other reason, the next start makes the settings follow the
// records the level grid shows: each level's best and the total agree.
TEST_F(StartupStateTest, StarTotalFollowsTheLevelRecords) {
  struct Case {
    const char* name;
    int recordStars2;  // stars of level 2 in the record file
    int storedStar1;   // "star1" in the settings
    int storedTotal;   // "starNum"
    int total;
    bool logged;
  } cases[] = {
      {"in step", 3, 3, 5, 5, false},
      {"killed after the record file", 3, 1, 3, 5, true},
      {"settings ahead of the records", 1, 3, 5, 3, true},
      {"a negative total", 3, 3, -4, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassInfo passes[kPassCount];
    defaultPassInfo(passes, kPassCount);
    passes[0].stars = 2;
    passes[1].unlocked = 1;
    passes[1].stars = c.recordStars2;
    ASSERT_TRUE(FileUtil::instance()->savePassInfo(FileUtil::kPassFile, passes, kPassCount));
    store().setInt("star0", 2);
    store().setInt("star1", c.storedStar1);
    store().setInt("starNum", c.storedTotal);
    ASSERT_TRUE(store().flush());
    reopenedStore();
    fx->log().clear();
    loadStartupSettings();
    loadStartupState();
    EXPECT_EQ(game->starNum, c.total);
    EXPECT_EQ(global->passInfos[1].stars, c.recordStars2);
    EXPECT_EQ(fx->log().contains("disagreed with the level records"), c.logged);
    engine::SettingsStore& disk = reopenedStore();
    EXPECT_EQ(disk.getInt("starNum", -1), c.total);
    EXPECT_EQ(disk.getInt("star1", -1), c.recordStars2);
  }
  // A negative total is named when the settings are read.
  store().setInt("starNum", -4);
  fx->log().clear();
  loadStartupSettings();
  EXPECT_EQ(game->starNum, 0);
  EXPECT_EQ(fx->log().count("\"starNum\" = \"-4\" lies outside 0..96"), 1u);
}

// Row by row the values never fall from left to right, but they can from one level to the next:
// level 16 starts at 128 and level 17 at 91. The rows have three shapes: levels 1 to 8 are flat
// from index 2, levels 9 to 16 are flat from index 2 to 4, and from level 17 on they rise at each
// step after index 1.
TEST_F(StartupStateTest, DropChanceTableMatchesThePublishedThresholds) {
  // clang-format off
  const int expected[kPassCount][7] = {
      {21, 116, 137, 137, 137, 137, 137},   {28, 155, 183, 183, 183, 183, 183},
      {35, 194, 229, 229, 229, 229, 229},   {42, 232, 274, 274, 274, 274, 274},
      {49, 271, 320, 320, 320, 320, 320},   {56, 310, 366, 366, 366, 366, 366},
      {63, 349, 412, 412, 412, 412, 412},   {71, 388, 459, 459, 459, 459, 459},
      {78, 78, 156, 156, 156, 171, 204},    {85, 85, 170, 170, 170, 186, 222},
      {92, 92, 184, 184, 184, 202, 241},    {99, 99, 198, 198, 198, 217, 259},
      {107, 107, 214, 214, 214, 234, 279},  {113, 113, 227, 227, 227, 249, 297},
      {121, 121, 242, 242, 242, 265, 316},  {128, 128, 256, 256, 256, 280, 334},
      {91, 91, 182, 185, 192, 217, 261},    {96, 96, 192, 195, 202, 229, 275},
      {101, 101, 202, 205, 212, 240, 289},  {105, 105, 210, 213, 221, 250, 301},
      {110, 110, 220, 223, 231, 262, 315},  {114, 114, 229, 233, 241, 273, 329},
      {120, 120, 240, 244, 253, 286, 344},  {125, 125, 250, 254, 263, 298, 358},
      {129, 129, 258, 262, 271, 307, 370},  {134, 134, 268, 272, 282, 319, 384},
      {139, 139, 278, 282, 292, 331, 398},  {144, 144, 288, 293, 303, 343, 413},
      {149, 149, 298, 303, 314, 355, 427},  {153, 153, 306, 311, 322, 365, 439},
      {158, 158, 316, 321, 332, 376, 453},  {163, 163, 326, 331, 343, 388, 467},
  };
  // clang-format on
  loadStartupState();
  // Rows count from 0 and levels from 1, so a failure in row 16 is reported as level 17.
  for (int level = 0; level < kPassCount; ++level)
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(global->dropChanceTable[level][k], expected[level][k]) << "level " << level + 1 << " index " << k;
}

// A device is low-spec if its height is under 480 or its agent starts with "5860/Coolpad". The
// match is case-sensitive, needs the whole prefix and must sit at the very start; text after it
// doesn't matter.
TEST_F(StartupStateTest, LowSpecDevices) {
  struct Case {
    int height;
    const char* agent;
    bool lowSpec;
  } cases[] = {
      {479, "desktop", true},
      {320, "", true},
      {480, "5860/Coolpad", true},
      {480, "5860/Coolpad/800x480/3", true},
      {480, "5860/coolpad/800x480/3", false},
      {480, "5860/Coolpa", false},
      {480, "x5860/Coolpad", false},
      {720, "desktop/800x480/3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLowSpecDevice(c.height, c.agent), c.lowSpec) << c.height << " " << c.agent;

  // The flag is only ever raised.
  quvora::qvDevice::getDevice()->setScreenSize(800, 480);
  loadStartupState();
  EXPECT_FALSE(global->lowSpecDevice);
  // One row under the limit is enough to raise the flag.
  quvora::qvDevice::getDevice()->setScreenSize(640, 479);
  loadStartupState();
  EXPECT_TRUE(global->lowSpecDevice);
  quvora::qvDevice::getDevice()->setScreenSize(800, 480);
  // This is the screen that left the flag down at first. Now it stays up, because a load doesn't
  // clear it.
  loadStartupState();
  EXPECT_TRUE(global->lowSpecDevice);
}

TEST_F(StartupStateTest, EveryLoadHoldsAFreshWeaponAndLeavesTheBattle) {
  store().setInt("weaponId", 4);
  loadStartupState();
  // Our own reference keeps the first weapon alive after the record lets go of it. Without it the
  // later count would be read from a freed object, and the new weapon could even get the same
  // address.
  engine::RefPtr<Weapon> first(game->weapon);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->weaponId, 4);
  EXPECT_EQ(first->retainCount(), 2u);  // the Game record's and ours

  store().setInt("weaponId", 7);
  // Both battle marks are set so that the next load has something to clear.
  game->inBattle = 1;
  game->battleActive = true;
  loadStartupState();
  EXPECT_NE(game->weapon, first.get());
  EXPECT_EQ(first->retainCount(), 1u);  // released by the record exactly once
  EXPECT_EQ(game->weapon->weaponId, 7);
  EXPECT_EQ(game->inBattle, 0);
  EXPECT_FALSE(game->battleActive);

  // A stored id no weapon has is read as weapon 0.
  store().setInt("weaponId", 99);
  loadStartupState();
  EXPECT_EQ(game->weapon->weaponId, 0);
}

TEST_F(StartupStateTest, RecordFilesAreReadAndMissingOnesLeaveTheRecordsInMemory) {
  // Values that differ from the defaults, so a load that reset the records when their files are
  // missing would be noticed.
  global->passInfos[3].stars = 2;
  global->weaponInfos[5].owned = 1;
  loadStartupState();  // no files yet
  EXPECT_EQ(global->passInfos[3].stars, 2);
  EXPECT_EQ(global->weaponInfos[5].owned, 1);

  PassInfo passes[kPassCount];
  // Filling in the defaults first gives each record in the file a defined value; only entry 8 is
  // then changed.
  defaultPassInfo(passes, kPassCount);
  passes[8].unlocked = 1;
  passes[8].stars = 3;
  FileUtil::instance()->savePassInfo(FileUtil::kPassFile, passes, kPassCount);
  loadStartupState();
  EXPECT_EQ(global->passInfos[8].stars, 3);
  EXPECT_EQ(global->passInfos[3].stars, 0);  // the file's value, not memory's
}

TEST_F(StartupStateTest, SettingsReadAndTheirDefaults) {
  // Stale values in the record: with nothing stored, the load must put the defaults over them,
  // page 0 and level 1, and not leave them alone.
  game->seasonPage = 3;
  game->level = 17;
  loadStartupSettings();
  EXPECT_EQ(game->seasonPage, 0);
  EXPECT_EQ(game->level, 1);
  EXPECT_EQ(game->propPageIndex, 1);
  EXPECT_EQ(game->weaponPageIndex, 1);
  EXPECT_EQ(game->starNum, 0);
  EXPECT_EQ(global->musicState, 0);
  EXPECT_EQ(global->effectState, 0);

  // The keys "pid" and "wid" fill propPageIndex and weaponPageIndex. Each number stored here
  // differs from its default, so a key that isn't read shows up.
  store().setInt("pid", 5);
  store().setInt("wid", 9);
  store().setInt("starNum", 41);
  store().setInt("musicState", 1);
  store().setInt("effectState", 1);
  loadStartupSettings();
  EXPECT_EQ(game->propPageIndex, 5);
  EXPECT_EQ(game->weaponPageIndex, 9);
  EXPECT_EQ(game->starNum, 41);
  EXPECT_EQ(global->musicState, 1);
  EXPECT_EQ(global->effectState, 1);
}

TEST_F(StartupStateTest, ScoreFileIsReadOncePerProcessUnlessAsked) {
  ScoreInfo stored[kScoreCount] = {};
  stored[0] = {900, 2026, 5, 1, 1, {0, 0, 0}};
  FileUtil::instance()->saveScoreInfo(FileUtil::kScoreFile, stored, kScoreCount);
  // This first call has to reach the file, so the single read must still be unused when the test
  // begins.
  readScoreInfoOnce();
  EXPECT_EQ(global->scoreInfos[0].score, 900);
  // Memory now differs from the file, 950 against 900, so the next two checks can tell a skipped
  // read from a real one.
  global->scoreInfos[0].score = 950;  // a run in this process
  readScoreInfoOnce();
  EXPECT_EQ(global->scoreInfos[0].score, 950);
  readScoreInfo();  // the chart reads every time
  EXPECT_EQ(global->scoreInfos[0].score, 900);
}

}  // namespace
