// --seed and --date, as the game and the runner take them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_options.h"

namespace desktop {
namespace {

TEST(ReplayOptions, SeedAndDateAreTakenWhole) {
  std::string error;
  auto o = parseHostOptions({}, &error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->seeded);
  EXPECT_EQ(o->year, 0);
  o = parseHostOptions({"--seed", "0", "--date=2024-02-29"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->seeded);
  EXPECT_EQ(o->seed, 0);
  EXPECT_EQ(o->year, 2024);
  EXPECT_EQ(o->month, 2);
  EXPECT_EQ(o->day, 29);
  o = parseHostOptions({"--seed=2147483647", "--date", "2000-12-31"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->seed, 2147483647L);
  EXPECT_EQ(o->day, 31);
}

TEST(ReplayOptions, BadValuesNameTheOption) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "-1"}, "--seed needs a number 0..2147483647, got \"-1\""},
      {{"--seed", "2147483648"}, "--seed needs a number 0..2147483647, got \"2147483648\""},
      {{"--seed", "7x"}, "--seed needs a number 0..2147483647, got \"7x\""},
      {{"--seed="}, "--seed needs a number 0..2147483647, got \"\""},
      {{"--date"}, "--date needs a value"},
      {{"--date", "2026-02-29"}, "--date needs a day YYYY-MM-DD, got \"2026-02-29\""},  // not a leap year
      {{"--date", "1900-02-29"}, "--date needs a day YYYY-MM-DD, got \"1900-02-29\""},
      {{"--date", "2026-13-01"}, "--date needs a day YYYY-MM-DD, got \"2026-13-01\""},
      {{"--date", "2026-04-31"}, "--date needs a day YYYY-MM-DD, got \"2026-04-31\""},
      {{"--date", "2026-3-1"}, "--date needs a day YYYY-MM-DD, got \"2026-3-1\""},
      {{"--date", "2026-03-0a"}, "--date needs a day YYYY-MM-DD, got \"2026-03-0a\""},
      {{"--date", "+026-03-01"}, "--date needs a day YYYY-MM-DD, got \"+026-03-01\""},
      {{"--date", "1969-12-31"}, "--date needs a day YYYY-MM-DD, got \"1969-12-31\""},
  };
  for (const auto& [args, message] : bad) {
    std::string error;
    EXPECT_FALSE(parseHostOptions(args, &error)) << args[0];
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace desktop
