// The settings store: values across store instances, defaults, what an
// unflushed write does, corrupt files, parsing across types.
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The kept copies of a corrupt settings file, oldest first.
std::vector<std::string> corruptCopies(const std::string& path) {
  std::vector<std::string> out;
  const std::string prefix = fs::path(path).filename().string() + ".corrupt-";
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  testing::HeadlessFixture fx;
  std::string path = fx.writablePath() + "settings.xml";
};

TEST_F(SettingsStoreTest, ValuesSurviveIntoASecondStore) {
  {
    SettingsStore s(path);
    s.setInt("gold", 2013);
    s.setInt("star3", -7);
    s.setBool("musicState", false);
    s.setBool("isfirstplay", true);
    s.setFloat("musicVolume", 0.1f);
    s.setDouble("d", 1.0 / 3.0);
    ASSERT_TRUE(s.flush());
  }
  SettingsStore t(path);
  EXPECT_EQ(t.getInt("gold", 0), 2013);
  EXPECT_EQ(t.getInt("star3", 0), -7);
  EXPECT_FALSE(t.getBool("musicState", true));
  EXPECT_TRUE(t.getBool("isfirstplay", false));
  EXPECT_EQ(t.getFloat("musicVolume", 1), 0.1f);
  EXPECT_EQ(t.getDouble("d", 0), 1.0 / 3.0);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheCallersDefault) {
  SettingsStore s(path);  // no file yet: no complaint
  EXPECT_EQ(s.getInt("weaponId", 9), 9);
  EXPECT_TRUE(s.getBool("effectState", true));
  EXPECT_EQ(s.getFloat("effectVolume", 0.5f), 0.5f);
  EXPECT_EQ(s.getDouble("x", 2.5), 2.5);
  EXPECT_FALSE(fx.log().contains("SettingsStore"));
}

TEST_F(SettingsStoreTest, UnflushedValueIsLostOnReopenButKeptByTheNextFlush) {
  SettingsStore s(path);
  s.setInt("gold", 1);
  ASSERT_TRUE(s.flush());
  s.setInt("QVSG_GAMEPROCESS_1", 5);  // no flush
  s.setInt("gold", 2);
  EXPECT_EQ(s.getInt("QVSG_GAMEPROCESS_1", 0), 5);  // in memory
  EXPECT_EQ(SettingsStore(path).getInt("QVSG_GAMEPROCESS_1", 0), 0);
  EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 1);

  s.setBool("firstSignin", true);
  ASSERT_TRUE(s.flush());  // a flush of any key writes everything
  SettingsStore t(path);
  EXPECT_EQ(t.getInt("QVSG_GAMEPROCESS_1", 0), 5);
  EXPECT_EQ(t.getInt("gold", 0), 2);
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndDefaultsRule) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"truncated", "<?xml version=\"1.0\"?>\n<settings>\n  <entry key=\"gold\" type=\"int\">10"},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"wrong root", "<prefs><entry key=\"gold\">10</entry></prefs>"},
      {"entity declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE settings [<!ENTITY big \"100\">]>"
       "<settings><entry key=\"gold\" type=\"int\">&big;</entry></settings>"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE settings [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<settings><entry key=\"gold\" type=\"int\">&x;</entry></settings>"},
      {"bytes its declared encoding cannot hold",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><settings>\x86\x20\x76\x65</settings>"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    for (const auto& copy : corruptCopies(path)) fs::remove(copy);
    write(path, text);
    fx.log().clear();
    ::testing::internal::CaptureStderr();
    SettingsStore s(path);
    // Told once, by the store's own line naming the file; the parser prints
    // nothing of its own.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s.getInt("gold", 42), 42);
    EXPECT_EQ(fx.log().count("\"" + path + "\" is corrupt"), 1u);
    EXPECT_FALSE(fs::exists(path));
    const auto copies = corruptCopies(path);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(slurp(copies[0]), text);
    // The store works on from defaults.
    s.setInt("gold", 3);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 3);
  }
}

// Each corrupt file gets a copy named with its time; a later one never
// overwrites an earlier one. No copy goes while no good file has been read
// since it was made (the first one usually holds the real progress); once
// one has, only the three newest stay.
TEST_F(SettingsStoreTest, CorruptCopiesAreNamedByTimeAndTheThreeNewestKept) {
  // An old-style copy and an unrelated file stay untouched.
  write(path + ".corrupt", "legacy");
  write(path + ".corrupt-notes", "mine");
  for (int i = 0; i < 5; ++i) {
    write(path, "broken " + std::to_string(i));
    SettingsStore s(path);
    EXPECT_EQ(s.getInt("gold", 7), 7);
  }
  const std::regex stamped(".*/settings\\.xml\\.corrupt-\\d{8}-\\d{6}-\\d{3}");
  auto keptCopies = [&] {
    std::vector<std::string> kept, names;
    for (const auto& c : corruptCopies(path)) {
      if (!std::regex_match(c, stamped)) continue;
      kept.push_back(slurp(c));
      names.push_back(c);
    }
    return std::make_pair(kept, names);
  };
  EXPECT_EQ(keptCopies().first, (std::vector<std::string>{"broken 0", "broken 1", "broken 2", "broken 3", "broken 4"}))
      << "no good file yet: every copy stays";

  {
    SettingsStore s(path);
    s.setInt("gold", 5);
    ASSERT_TRUE(s.flush());
  }
  SettingsStore good(path);
  EXPECT_EQ(good.getInt("gold", 0), 5);
  const auto [kept, names] = keptCopies();
  EXPECT_EQ(kept, (std::vector<std::string>{"broken 2", "broken 3", "broken 4"}));
  EXPECT_EQ(slurp(path + ".corrupt"), "legacy");
  EXPECT_EQ(slurp(path + ".corrupt-notes"), "mine");
  // The copy's time is today's (UTC).
  char year[8];
  const std::time_t now = std::time(nullptr);
  std::strftime(year, sizeof year, "%Y", std::gmtime(&now));
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.back().find(std::string(".corrupt-") + year), std::string::npos);
}

// A file that is there but cannot be read (here a folder in its place, whose
// read fails as an I/O error would; as root a permission cannot be taken
// away) is kept aside like a corrupt one before anything is written.
TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideBeforeAnythingIsWritten) {
  fs::create_directory(path);
  write(path + "/progress", "the player's");
  fx.log().clear();
  SettingsStore s(path);
  EXPECT_TRUE(fx.log().contains("cannot be read"));
  EXPECT_EQ(s.getInt("gold", 42), 42);
  const auto copies = corruptCopies(path);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(slurp(copies[0] + "/progress"), "the player's");
  s.setInt("gold", 3);
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 3);
  EXPECT_EQ(slurp(copies[0] + "/progress"), "the player's") << "the kept copy outlives the good save";
}

// Entries that cannot be trusted keep their default, each with one line
// naming the key and what it held.
TEST_F(SettingsStoreTest, DuplicateNestedAndMistypedEntriesKeepTheirDefaults) {
  write(path,
        "<settings>"
        "<entry key=\"gold\" type=\"int\">abc</entry>"
        "<entry key=\"prop2\" type=\"int\">4</entry>"
        "<entry key=\"prop2\" type=\"int\">9</entry>"
        "<entry key=\"prop2\" type=\"int\">11</entry>"
        "<entry key=\"wid\" type=\"int\">3<b>4</b></entry>"
        "<entry key=\"musicOn\" type=\"bool\">yes</entry>"
        "<entry key=\"volume\" type=\"float\">loud</entry>"
        "<entry key=\"pid\" type=\"int\">2</entry>"
        "</settings>");
  fx.log().clear();
  SettingsStore s(path);
  struct Case {
    const char* key;
    const char* line;  // what its one log line holds
  };
  const std::vector<Case> cases = {
      {"gold", "\"gold\" = \"abc\" is not a valid int"},
      {"prop2", "\"prop2\" appears twice in"},
      {"wid", "\"wid\" in"},
      {"musicOn", "\"musicOn\" = \"yes\" is not a valid bool"},
      {"volume", "\"volume\" = \"loud\" is not a valid float"},
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(s.getInt("gold", 17), 17);
    EXPECT_EQ(s.getInt("prop2", 17), 17);
    EXPECT_EQ(s.getInt("wid", 17), 17);
    EXPECT_TRUE(s.getBool("musicOn", true));
    EXPECT_EQ(s.getFloat("volume", 0.5f), 0.5f);
  }
  for (const auto& c : cases) EXPECT_EQ(fx.log().count(c.line), 1u) << c.key;
  EXPECT_TRUE(fx.log().contains("values \"4\" and \"9\""));
  EXPECT_TRUE(fx.log().contains("appears again in") && fx.log().contains("(value \"11\")"));
  EXPECT_TRUE(fx.log().contains("holds child elements (text \"3\")"));
  EXPECT_EQ(s.getInt("pid", 0), 2) << "a sound entry beside them is read";
  // A value set again reads as set.
  s.setInt("gold", 8);
  EXPECT_EQ(s.getInt("gold", 0), 8);
}

// A copy stamped later than the clock (the clock was set back) still counts
// as older than the next one, so the newest file is never the one dropped.
TEST_F(SettingsStoreTest, CorruptCopyAfterTheClockWentBackSortsLast) {
  write(path + ".corrupt-29991231-235959-999", "from the future");
  write(path, "broken now");
  SettingsStore s(path);
  const auto copies = corruptCopies(path);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(slurp(copies[0]), "from the future");
  EXPECT_EQ(slurp(copies[1]), "broken now");
  EXPECT_EQ(copies[1], path + ".corrupt-30000101-000000-000");
}

// A change of several keys, each flushed by its own code, reaches the file
// in one write at the end of the outermost batch.
TEST_F(SettingsStoreTest, BatchWritesItsKeysOnce) {
  SettingsStore s(path);
  s.setInt("gold", 1);
  ASSERT_TRUE(s.flush());
  {
    SettingsStore::Batch change(s);
    s.setInt("gold", 2);
    EXPECT_TRUE(s.flush());
    {
      SettingsStore::Batch inner(s);
      s.setInt("prop3", 4);
      EXPECT_TRUE(s.flush());
    }
    EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 1) << "nothing written before the batch ends";
    EXPECT_FALSE(SettingsStore(path).hasKey("prop3"));
  }
  SettingsStore t(path);
  EXPECT_EQ(t.getInt("gold", 0), 2);
  EXPECT_EQ(t.getInt("prop3", 0), 4);

  // A batch without a flush writes nothing; a failed write is reported by
  // commit, and flushes work one by one again after it.
  {
    SettingsStore::Batch none(s);
    s.setInt("gold", 3);
  }
  EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 2);
  fs::create_directory(path + ".tmp");
  SettingsStore::Batch failing(s);
  s.setInt("gold", 4);
  s.setInt("prop5", 6);
  s.flush();
  EXPECT_FALSE(failing.commit());
  EXPECT_TRUE(failing.commit()) << "a batch ends once";
  // The failed change is put back whole, so the next flush stores none of it.
  EXPECT_EQ(s.getInt("gold", 0), 3);
  EXPECT_FALSE(s.hasKey("prop5"));
  fs::remove(path + ".tmp");
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(SettingsStore(path).getInt("gold", 0), 3);
  EXPECT_FALSE(SettingsStore(path).hasKey("prop5"));
}

TEST_F(SettingsStoreTest, ReadingAnotherTypeParsesTheText) {
  write(path,
        "<settings>"
        "<entry key=\"i\" type=\"int\">12</entry>"
        "<entry key=\"lead\" type=\"int\">7abc</entry>"
        "<entry key=\"t\" type=\"bool\">true</entry>"
        "<entry key=\"f\" type=\"bool\">false</entry>"
        "<entry key=\"one\" type=\"int\">1</entry>"
        "<entry key=\"zero\" type=\"int\">0</entry>"
        "<entry key=\"fl\" type=\"float\">2.75</entry>"
        "<entry key=\"word\" type=\"string\">hello</entry>"
        "<entry key=\"amp\">&lt;5&amp;</entry>"
        "</settings>");
  SettingsStore s(path);
  struct Case {
    const char* key;
    int asInt;
    bool asBool;
    float asFloat;
  };
  // Read with the defaults int 99, bool true, float -1.
  const std::vector<Case> cases = {
      {"i", 12, true, 12.f},  {"lead", 7, true, 7.f},   {"t", 99, true, -1.f},
      {"f", 99, false, -1.f}, {"one", 1, true, 1.f},    {"zero", 0, false, 0.f},
      {"fl", 2, true, 2.75f}, {"word", 99, true, -1.f}, {"amp", 99, true, -1.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s.getInt(c.key, 99), c.asInt);
    EXPECT_EQ(s.getBool(c.key, true), c.asBool);
    EXPECT_EQ(s.getFloat(c.key, -1), c.asFloat);
  }
}

TEST_F(SettingsStoreTest, TextsSurviveExactlyAndOtherTypesReadAsText) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"endpoint", "127.0.0.1:8080"},
      {"empty", ""},
      {"markup", "<a href=\"x\">&amp;</a>"},
      {"lines", "one\r\ntwo\rthree\n\tfour "},
      {"cjk", "\xe9\x9b\xb7\xe9\x9c\x86 \xf0\x9f\x8e\xae"},
  };
  {
    SettingsStore s(path);
    for (const auto& [key, text] : texts) EXPECT_TRUE(s.setString(key, text)) << key;
    s.setInt("gold", 7);
    ASSERT_TRUE(s.flush());
  }
  const std::string file = slurp(path);
  EXPECT_NE(file.find("<entry key=\"endpoint\" type=\"string\">127.0.0.1:8080</entry>"), std::string::npos);
  EXPECT_NE(file.find("<entry key=\"gold\" type=\"int\">7</entry>"), std::string::npos);
  SettingsStore s(path);
  for (const auto& [key, text] : texts) EXPECT_EQ(s.getString(key, "def"), text) << key;
  EXPECT_EQ(s.getString("gold", "def"), "7");
  EXPECT_EQ(s.getString("absent", "def"), "def");
  EXPECT_EQ(s.getInt("endpoint", 5), 127);
}

TEST_F(SettingsStoreTest, TextTheFileCannotHoldIsRefusedAndTheFileStaysReadable) {
  // NUL, a control character, bad and cut UTF-8, overlong, a surrogate,
  // U+FFFE, past U+10FFFF.
  const std::vector<std::string> bad = {
      std::string("a\0b", 3), "bell\x07",        "\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80",
      "\xef\xbf\xbe",         "\xf4\x90\x80\x80"};
  SettingsStore s(path);
  ASSERT_TRUE(s.setString("name", "kept"));
  for (const auto& text : bad) {
    SCOPED_TRACE(::testing::PrintToString(text));
    fx.log().clear();
    EXPECT_FALSE(s.setString("name", text));
    EXPECT_TRUE(fx.log().contains("SettingsStore"));
    EXPECT_EQ(s.getString("name"), "kept");
  }
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(SettingsStore(path).getString("name"), "kept");
  EXPECT_TRUE(corruptCopies(path).empty());
}

TEST_F(SettingsStoreTest, FailedFlushLeavesTheOldFile) {
  {
    SettingsStore s(path);
    s.setInt("gold", 1);
    ASSERT_TRUE(s.flush());
  }
  const std::string before = slurp(path);
  // A folder where the temporary file would go makes the write fail.
  fs::create_directory(path + ".tmp");
  SettingsStore s(path);
  s.setInt("gold", 2);
  EXPECT_FALSE(s.flush());
  EXPECT_TRUE(fx.log().contains("SettingsStore"));
  EXPECT_EQ(slurp(path), before);
}

TEST_F(SettingsStoreTest, SharedStoreLivesInTheWritableFolder) {
  EXPECT_EQ(SettingsStore::instance().path(), fx.writablePath() + "settings.xml");
  SettingsStore::instance().setInt("gold", 100);
  ASSERT_TRUE(SettingsStore::instance().flush());
  SettingsStore::reset();
  EXPECT_EQ(SettingsStore::instance().getInt("gold", 0), 100);
}

}  // namespace
}  // namespace engine
