#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "state/FileUtil.h"

using quvora::defaultPassInfo;
using quvora::defaultScoreInfo;
using quvora::defaultWeaponInfo;
using quvora::FileUtil;
using quvora::Game;
using quvora::kGuideParts;
using quvora::kPassCount;
using quvora::kPropKinds;
using quvora::kScoreCount;
using quvora::kWeaponCount;
using quvora::PassInfo;
using quvora::ScoreInfo;
using quvora::WeaponInfo;

namespace {

// Builds the expected bytes by shifting, so the result does not depend on the byte order of the
// machine running the test. For example, 1200 is 0x4B0 and gives B0 04 00 00. The cast to unsigned
// keeps the shifts well defined for negative values.
std::vector<uint8_t> le32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& part) {
  out.insert(out.end(), part.begin(), part.end());
}

class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/qvs-XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_TRUE(engine::FileUtils::instance().setWritablePath(dir));
    // Comes after the writable path is set, so that the store the test opens next belongs to the
    // new folder and carries no keys from an earlier test.
    engine::SettingsStore::reset();
    fu = FileUtil::instance();
  }
  void TearDown() override {
    // The store is dropped before its folder is deleted, so the next test cannot inherit an
    // instance tied to a folder that is gone.
    engine::SettingsStore::reset();
    std::system(("rm -rf " + dir).c_str());
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  // A file that cannot be opened gives an empty vector, which is why callers assert the size
  // before they index into the result.
  std::vector<uint8_t> bytes(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const char* name, const std::vector<uint8_t>& data) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }

  std::string dir;
  FileUtil* fu = nullptr;
};

// Pins the on-disk layout, so a change to a record struct's field order, width or padding fails
// here before it makes existing save files unreadable.
TEST_F(FileUtilTest, EachRecordFileIsAByteExactLittleEndianDump) {
  PassInfo pass[kPassCount];
  defaultPassInfo(pass, kPassCount);
  pass[0].stars = 3;
  pass[0].unlockGold = 1200;
  pass[0].opened = 1;
  EXPECT_TRUE(fu->savePassInfo(FileUtil::kPassFile, pass, kPassCount));
  std::vector<uint8_t> expect;
  append(expect, le32(1));
  append(expect, le32(3));
  append(expect, le32(1200));
  // Byte 12 of a record is the unlocked flag, already 1 by default for the first level, and byte
  // 13 is the opened flag set above. Two zero bytes fill the record up to 16.
  append(expect, {1, 1, 0, 0});
  const auto got = bytes(FileUtil::kPassFile);
  // 32 records of 16 bytes, with no header or trailer.
  ASSERT_EQ(got.size(), 512u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 16), expect);
  EXPECT_EQ(got[16], 2);  // level 2
  EXPECT_EQ(got[28], 0);  // locked

  WeaponInfo weapons[kWeaponCount];
  defaultWeaponInfo(weapons, kWeaponCount);
  weapons[3].owned = 1;
  EXPECT_TRUE(fu->saveWeaponInfo(FileUtil::kWeaponFile, weapons, kWeaponCount));
  const auto w = bytes(FileUtil::kWeaponFile);
  ASSERT_EQ(w.size(), 88u);
  // Weapon records take 8 bytes, so weapon 3 starts at 3 * 8 = 24: its number, then the owned
  // flag, each followed by zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(w.begin() + 24, w.begin() + 32), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0}));

  ScoreInfo scores[kScoreCount];
  defaultScoreInfo(scores, kScoreCount);
  scores[0] = {4321, 2026, 12, 26, 1, {0, 0, 0}};
  EXPECT_TRUE(fu->saveScoreInfo(FileUtil::kScoreFile, scores, kScoreCount));
  const auto s = bytes(FileUtil::kScoreFile);
  ASSERT_EQ(s.size(), 100u);
  std::vector<uint8_t> first;
  for (int v : {4321, 2026, 12, 26}) append(first, le32(v));
  // The one-byte flag and its three zero bytes bring a score record to 20 bytes; five of them make
  // the 100 checked above.
  append(first, {1, 0, 0, 0});
  EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 20), first);

  // And back.
  PassInfo readBack[kPassCount];
  // Starts from defaults, so the 3 stars and 1200 gold checked below can only have come from the
  // file.
  defaultPassInfo(readBack, kPassCount);
  EXPECT_TRUE(fu->readPassInfo(FileUtil::kPassFile, readBack, kPassCount));
  EXPECT_EQ(readBack[0].stars, 3);
  EXPECT_EQ(readBack[0].unlockGold, 1200);
  ScoreInfo scoreBack[kScoreCount];
  EXPECT_TRUE(fu->readScoreInfo(FileUtil::kScoreFile, scoreBack, kScoreCount));
  EXPECT_EQ(scoreBack[0].score, 4321);
}

TEST_F(FileUtilTest, MissingFileReturnsFalseAndChangesNothing) {
  PassInfo pass[kPassCount];
  defaultPassInfo(pass, kPassCount);
  // A marker that differs from the default: it would be lost if a failed read reset the table.
  pass[5].stars = 2;
  EXPECT_FALSE(fu->readPassInfo(FileUtil::kPassFile, pass, kPassCount));
  EXPECT_EQ(pass[5].stars, 2);
}

// A save file that is there but cannot be read (a folder in its place,
// whose read fails as an I/O error would; as root a permission cannot be
// taken away) is kept aside before the next save writes a new file, and
// the kept copy outlives that save.
TEST_F(FileUtilTest, UnreadableSaveFileIsKeptAsideBeforeTheNextSave) {
  ASSERT_EQ(mkdir(path(FileUtil::kPassFile).c_str(), 0755), 0);
  { std::ofstream(path(FileUtil::kPassFile) + "/levels", std::ios::binary) << "2 to 5 with three stars"; }
  PassInfo pass[kPassCount];
  defaultPassInfo(pass, kPassCount);
  pass[5].unlocked = 1;
  engine::LogCapture cap;
  EXPECT_FALSE(fu->readPassInfo(FileUtil::kPassFile, pass, kPassCount));
  EXPECT_EQ(pass[5].unlocked, 1) << "the records in memory stay";
  EXPECT_EQ(cap.count("cannot be read"), 1u);
  EXPECT_EQ(cap.count("kept as"), 1u);

  auto copies = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(std::string(FileUtil::kPassFile) + ".corrupt-", 0) == 0) out.push_back(e.path().string());
    }
    return out;
  };
  ASSERT_EQ(copies().size(), 1u);
  const std::string kept = copies()[0] + "/levels";
  ASSERT_TRUE(fu->savePassInfo(FileUtil::kPassFile, pass, kPassCount));
  PassInfo back[kPassCount];
  EXPECT_TRUE(fu->readPassInfo(FileUtil::kPassFile, back, kPassCount));
  EXPECT_EQ(back[5].unlocked, 1);
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "2 to 5 with three stars");
}

TEST_F(FileUtilTest, ShortLongAndDamagedFiles) {
  // A valid file whose records all say 2 stars, then cut or spoiled.
  std::vector<uint8_t> good;
  for (int i = 0; i < kPassCount; ++i) {
    append(good, le32(i + 1));
    append(good, le32(2));
    append(good, le32(0));
    append(good, {1, 0, 0, 0});
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int rec30Stars;  // stars of records 30 and 31 after reading
    int rec31Stars;
    int rec4Stars;
    std::vector<std::string> logs;  // the log lines, each naming the file and the record
  };
  std::vector<uint8_t> spoiled = good;
  spoiled[4 * 16] = 99;        // record 4 claims to be level 99
  spoiled[5 * 16 + 4] = 7;     // record 5 has 7 stars
  spoiled[6 * 16 + 12] = 200;  // record 6's unlocked byte is not 0/1
  const std::string file = path(FileUtil::kPassFile);
  std::vector<Case> cases = {
      {"30 records",
       std::vector<uint8_t>(good.begin(), good.begin() + 480),
       1,
       1,
       2,
       {"read: " + file +
        " is short (480 of 512 bytes): records 30 to 31 are missing and keep their previous contents"}},
      {"cut mid-record",
       std::vector<uint8_t>(good.begin(), good.begin() + 500),
       2,
       1,
       2,
       {"read: " + file + " is short (500 of 512 bytes): record 31 is missing and keeps its previous contents"}},
      {"too long",
       [&] {
         auto v = good;
         v.resize(600, 0xAB);
         return v;
       }(),
       2,
       2,
       2,
       {"read: " + file + " is longer than 32 records; the rest is ignored"}},
      {"spoiled",
       spoiled,
       2,
       2,
       0,
       {"read: " + file + " record 4 is damaged (level 99 instead of 5); reset to its default",
        "read: " + file + " record 5: stars 7 out of range, clamped to 3",
        "read: " + file + " record 6: unlocked byte 200 read as 1"}},
  };
  for (const auto& c : cases) {
    write(FileUtil::kPassFile, c.data);
    PassInfo pass[kPassCount];
    defaultPassInfo(pass, kPassCount);
    pass[30].stars = pass[31].stars = 1;  // what was there before the read
    engine::LogCapture cap;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(fu->readPassInfo(FileUtil::kPassFile, pass, kPassCount)) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cap.lines(), c.logs) << c.name;
    // The log line is the whole report: a short file once, not a bare line
    // on standard output for every record it lacks.
    EXPECT_EQ(out, "") << c.name;
    EXPECT_EQ(pass[30].stars, c.rec30Stars) << c.name;
    EXPECT_EQ(pass[31].stars, c.rec31Stars) << c.name;
    EXPECT_EQ(pass[4].stars, c.rec4Stars) << c.name;
    EXPECT_EQ(pass[4].level, 5) << c.name;
    if (std::string(c.name) == "spoiled") {
      EXPECT_EQ(pass[5].stars, 3);  // clamped
      EXPECT_EQ(pass[6].unlocked, 1);
    }
  }
}

// Saves go to a ".tmp" file that is then renamed over the real one. This test blocks the first
// step, so the real file must not change by a single byte.
TEST_F(FileUtilTest, FailedSaveKeepsThePreviousFile) {
  WeaponInfo weapons[kWeaponCount];
  defaultWeaponInfo(weapons, kWeaponCount);
  fu->saveWeaponInfo(FileUtil::kWeaponFile, weapons, kWeaponCount);
  const auto before = bytes(FileUtil::kWeaponFile);
  // The temporary file cannot be created (a folder stands in its way).
  ASSERT_EQ(mkdir(path("st_weaponInfo.txt.tmp").c_str(), 0755), 0);
  weapons[5].owned = 1;
  engine::LogCapture cap;
  EXPECT_FALSE(fu->saveWeaponInfo(FileUtil::kWeaponFile, weapons, kWeaponCount));
  EXPECT_TRUE(cap.contains("cannot write"));
  EXPECT_EQ(bytes(FileUtil::kWeaponFile), before);
  EXPECT_EQ(weapons[5].owned, 1);  // still in memory for the next save
}

// Every way a record save can fail reports it, and the old file stays.
TEST_F(FileUtilTest, RecordSavesReportFailure) {
  PassInfo pass[kPassCount];
  defaultPassInfo(pass, kPassCount);
  ASSERT_TRUE(fu->savePassInfo(FileUtil::kPassFile, pass, kPassCount));
  const auto before = bytes(FileUtil::kPassFile);
  engine::LogCapture cap;
  EXPECT_FALSE(fu->savePassInfo(std::string(250, 'p').c_str(), pass, kPassCount));  // path too long
  EXPECT_FALSE(fu->savePassInfo(FileUtil::kPassFile, nullptr, kPassCount));
  // The file's place is taken by a non-empty folder: the rename fails.
  ASSERT_EQ(mkdir(path("st_scoreInfo.txt").c_str(), 0755), 0);
  write("st_scoreInfo.txt/x", {1});
  ScoreInfo scores[kScoreCount];
  defaultScoreInfo(scores, kScoreCount);
  EXPECT_FALSE(fu->saveScoreInfo(FileUtil::kScoreFile, scores, kScoreCount));
  EXPECT_TRUE(cap.contains("cannot replace"));
  // After a failed rename the temporary file must be removed, not left beside the saves.
  EXPECT_FALSE(std::ifstream(path("st_scoreInfo.txt.tmp")).good());
  EXPECT_EQ(bytes(FileUtil::kPassFile), before);
}

// A table of keys is one change: all its keys reach the file with a single
// flush. A flush that cannot write logs once, so the lines count the flushes.
TEST_F(FileUtilTest, EachTableIsSavedWithOneFlush) {
  // Opens the store before its temporary name is blocked and before any log capture starts, so
  // that opening it adds nothing to the counted lines.
  engine::SettingsStore::instance();
  ASSERT_EQ(mkdir(path("settings.xml.tmp").c_str(), 0755), 0);
  const int counts[kPropKinds] = {1, 2, 3, 4, 5, 6, 7, 8};
  const bool guides[kGuideParts] = {};
  const bool unlocks[kPropKinds] = {};
  const std::vector<std::pair<const char*, std::function<void()>>> saves = {
      {"prop counts", [&] { FileUtil::savePropNum(counts); }},
      {"tutorial flags", [&] { FileUtil::saveNewGuide(guides); }},
      {"unlock flags", [&] { FileUtil::saveUnlockProp(unlocks); }},
      {"a prop bought, as one batch",
       [&] {
         engine::SettingsStore& store = engine::SettingsStore::instance();
         // Lives until the lambda returns, so the prop count, the gold and the explicit flush must
         // together produce one failed write, not several.
         engine::SettingsStore::Batch change(store);
         FileUtil::savePropOneNum(2, 5);
         store.setInt("gold", 9);
         store.flush();
       }},
  };
  for (const auto& [what, save] : saves) {
    engine::LogCapture cap;
    save();
    EXPECT_EQ(cap.count("SettingsStore: cannot write"), 1u) << what;
  }
  // Once the store can write again, the whole table is there.
  std::system(("rm -rf " + path("settings.xml.tmp")).c_str());
  // Saves again because the earlier attempts never reached the disk. The batch gave prop 2 a count
  // of 5, so reading back 3 also shows that the full table overwrites it.
  FileUtil::savePropNum(counts);
  engine::SettingsStore::reset();
  int read[kPropKinds];
  FileUtil::readPropNum(read);
  for (int i = 0; i < kPropKinds; ++i) EXPECT_EQ(read[i], counts[i]) << i;
}

TEST_F(FileUtilTest, SettingsKeysOfPropsGuidesAndUnlocks) {
  engine::SettingsStore& s = engine::SettingsStore::instance();
  // An old value of 9 is planted first: if a count of 0 were skipped when saving, the 9 would
  // survive and be caught below.
  s.setInt("prop1", 9);
  const int counts[kPropKinds] = {3, 0, 3, 3, 3, 3, 3, 1};
  FileUtil::savePropNum(counts);
  // The fallback of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(s.getInt("prop0", -1), 3);
  EXPECT_EQ(s.getInt("prop1", -1), 0);  // a count of 0 is stored too
  EXPECT_EQ(s.getInt("prop7", -1), 1);

  // Absent keys: prop 0, guide true, unlock true.
  engine::SettingsStore::reset();
  // The file is removed while no store is open, so the next read opens one that has no keys at
  // all.
  std::remove(path("settings.xml").c_str());
  int read[kPropKinds];
  bool guides[kGuideParts];
  bool unlocks[kPropKinds];
  FileUtil::readPropNum(read);
  FileUtil::readNewGuide(guides);
  FileUtil::readUnlockProp(unlocks);
  for (int v : read) EXPECT_EQ(v, 0);
  for (bool g : guides) EXPECT_TRUE(g);
  for (bool u : unlocks) EXPECT_TRUE(u);

  // Flags round-trip as bools, and each write reaches the disk.
  bool flags[kPropKinds] = {true, false, true, true, false, true, true, true};
  // An absent flag reads as true, so only the false entries, 1 and 4, prove that something was
  // stored.
  FileUtil::saveUnlockProp(flags);
  FileUtil::saveOneNewGuide(2, false);
  engine::SettingsStore::reset();  // reopen from the file
  FileUtil::readUnlockProp(unlocks);
  FileUtil::readNewGuide(guides);
  for (int i = 0; i < kPropKinds; ++i) EXPECT_EQ(unlocks[i], flags[i]) << i;
  EXPECT_FALSE(guides[2]);
  // Saving one guide flag must leave its neighbours alone; this one was never written and still
  // reads as true.
  EXPECT_TRUE(guides[3]);
}

TEST_F(FileUtilTest, GameRecordTablesGoThroughTheSameKeys) {
  // adopt takes over the reference that new created, keeping the game alive for the whole test.
  // The calls below that pass no table work on this object's own arrays.
  engine::RefPtr<Game> owner = engine::RefPtr<Game>::adopt(new Game());
  Game* g = Game::getInstance();
  ASSERT_EQ(g, owner.get());
  g->propCount[2] = 5;
  FileUtil::savePropOneNum(2);
  // Cleared in memory so that the 5 has to come back from the settings; the unlock flag below is
  // flipped for the same reason.
  g->propCount[2] = 0;
  FileUtil::readPropNum();
  EXPECT_EQ(g->propCount[2], 5);
  g->unlockProp[3] = false;
  FileUtil::saveUnlockProp();
  g->unlockProp[3] = true;
  FileUtil::readUnlockProp();
  EXPECT_FALSE(g->unlockProp[3]);
}

// Needs no temporary folder, since the path is refused before any file is touched. The refusal is
// an empty string plus a log line, which callers have to check for.
TEST(FileUtilPathTest, OverlongPathIsRefused) {
  engine::LogCapture cap;
  EXPECT_EQ(FileUtil::savePath(std::string(250, 'x').c_str()), "");
  EXPECT_TRUE(cap.contains("too long"));
}

}  // namespace
