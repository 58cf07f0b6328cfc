// Gold and prop counts: adds that stop at their bounds, and reads from the
// settings store held to them.
#include "state/Purse.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"

namespace purse = quvora::purse;

namespace {

TEST(PurseTest, AddsStopAtTheBounds) {
  struct Case {
    int value;
    int64_t amount;
    int gold, props;
  } cases[] = {
      {0, 100, 100, 100},
      {999999950, 100, 1000000000, 99999},
      {INT_MAX, 100, 1000000000, 99999},
      {99990, 10, 100000, 99999},
      {5, -10, 0, 0},
      {INT_MIN, 1, 0, 0},
      {100, INT64_MAX, 1000000000, 99999},
      {100, INT64_MIN / 2, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(purse::addGold(c.value, c.amount), c.gold) << c.value << " + " << c.amount;
    EXPECT_EQ(purse::addProps(c.value, c.amount), c.props) << c.value << " + " << c.amount;
  }
}

TEST(PurseTest, StoredValuesAreReadWithinTheirBounds) {
  char tmpl[] = "/tmp/qvpurse-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  ASSERT_TRUE(engine::FileUtils::instance().setWritablePath(dir));
  engine::SettingsStore::reset();
  engine::SettingsStore& store = engine::SettingsStore::instance();
  struct Case {
    int stored;
    int gold;
    int props;
    bool logged;
  } cases[] = {
      {0, 0, 0, false},
      {1000000000, 1000000000, 99999, true},
      {99999, 99999, 99999, false},
      {100000, 100000, 99999, true},
      {-1, 0, 0, true},
      {INT_MAX, 1000000000, 99999, true},
  };
  for (const Case& c : cases) {
    store.setInt("gold", c.stored);
    store.setInt("prop4", c.stored);
    engine::LogCapture log;
    EXPECT_EQ(purse::readGold(), c.gold) << c.stored;
    EXPECT_EQ(purse::readPropCount(4), c.props) << c.stored;
    EXPECT_EQ(log.contains("\"prop4\" = \"" + std::to_string(c.stored) + "\" lies outside 0..99999"), c.logged)
        << c.stored;
  }
  EXPECT_EQ(purse::readGold(), 1000000000);
  engine::SettingsStore::reset();
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
