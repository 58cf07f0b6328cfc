// The replay's one clock of day and its seed: the sign-in's day, the
// battle's clock and every reseed come from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/Replay.h"
#include "battle/GameRandom.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninLayer.h"
#include "framework/qvDevice.h"

using quvora::gameSeed;
using quvora::gameTime;
using quvora::SigninLayer;

namespace {

class ReplayClockTest : public ::testing::Test {
 protected:
  engine::testing::HeadlessFixture fx;
  void TearDown() override { quvora::app::setReplay({}); }
  static std::tm local(int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
  }
  // The draws after a reseed from `clockSeed`.
  static long drawsAfter(long clockSeed) {
    gameSeed(clockSeed);
    return lrand48() ^ (lrand48() << 1);
  }
};

TEST_F(ReplayClockTest, TheDateStartsAtNoonAndRunsWithTheFrameClock) {
  quvora::app::setReplay({.seeded = false, .seed = 0, .year = 2026, .month = 3, .day = 1});
  const int64_t start = quvora::currentTimeMillis();
  const std::tm noon = local(start);
  EXPECT_EQ(noon.tm_year + 1900, 2026);
  EXPECT_EQ(noon.tm_mon + 1, 3);
  EXPECT_EQ(noon.tm_mday, 1);
  EXPECT_EQ(noon.tm_hour, 12);
  EXPECT_EQ(noon.tm_min, 0);
  fx.clock().advance(90.5);
  EXPECT_EQ(quvora::currentTimeMillis() - start, 90500);
  EXPECT_EQ(gameTime(), static_cast<time_t>(quvora::currentTimeMillis() / 1000)) << "the battle's clock is the same";
  const std::tm today = SigninLayer::today();
  EXPECT_EQ(today.tm_year + 1900, 2026);
  EXPECT_EQ(today.tm_mday, 1);
  // Half a day later it is the next day.
  fx.clock().advance(12 * 3600.0);
  EXPECT_EQ(SigninLayer::today().tm_mday, 2);

  quvora::app::setReplay({});
  EXPECT_LT(std::abs(quvora::currentTimeMillis() / 1000 - static_cast<int64_t>(std::time(nullptr))), 5)
      << "no replay: the wall clock";
}

TEST_F(ReplayClockTest, TheSeedIsMixedIntoEveryReseed) {
  const long plain = drawsAfter(1000);
  quvora::app::setReplay({.seeded = true, .seed = 7});
  const long seven = drawsAfter(1000);
  EXPECT_EQ(drawsAfter(1000), seven) << "the same seed and clock, the same draws";
  quvora::app::setReplay({.seeded = true, .seed = 8});
  EXPECT_NE(drawsAfter(1000), seven) << "another seed, another battle";
  EXPECT_NE(seven, plain);
  quvora::app::setReplay({});
  EXPECT_EQ(drawsAfter(1000), plain) << "no replay: the plain reseed";
}

}  // namespace
