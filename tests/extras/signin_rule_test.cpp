// The sign-in day rule over stored states and dates, the reward table and
// the claim. The stored keys are checked as a new launch reads them back from
// the settings file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>

#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninLayer.h"
#include "framework/Game.h"

using quvora::Game;
using quvora::game;
using quvora::SigninLayer;

namespace {

using engine::SettingsStore;

// std::tm counts years from 1900 and months from 0, so 26 December 2026 is stored as 126, 11, 26.
// The other fields stay zero.
std::tm date(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  return t;
}

// The sign-in keys of the settings file; nullopt is a missing key.
struct Keys {
  std::optional<bool> first;
  std::optional<int> year, month, day, last;
  // Comparing optionals keeps a missing key apart from a stored 0 or false.
  bool operator==(const Keys&) const = default;
};

// A nullopt key is skipped, not erased, so the caller must start from an empty store to get
// exactly the state in k. The flush puts the keys on disk, where they survive a reset of the
// store.
void write(const Keys& k) {
  SettingsStore& s = SettingsStore::instance();
  if (k.first) s.setBool("firstSignin", *k.first);
  if (k.year) s.setInt("YEAR", *k.year);
  if (k.month) s.setInt("MONTH", *k.month);
  if (k.day) s.setInt("DAY", *k.day);
  if (k.last) s.setInt("iCURRENT", *k.last);
  ASSERT_TRUE(s.flush());
}

// What a new launch finds on disk.
Keys readBack() {
  // Dropping the instance makes the next one load the file, so a value that was changed in memory
  // but not saved does not count.
  SettingsStore::reset();
  const SettingsStore& s = SettingsStore::instance();
  Keys k;
  // hasKey() is asked first because a getter alone could not tell a missing key from one that
  // holds the default.
  if (s.hasKey("firstSignin")) k.first = s.getBool("firstSignin");
  if (s.hasKey("YEAR")) k.year = s.getInt("YEAR");
  if (s.hasKey("MONTH")) k.month = s.getInt("MONTH");
  if (s.hasKey("DAY")) k.day = s.getInt("DAY");
  if (s.hasKey("iCURRENT")) k.last = s.getInt("iCURRENT");
  return k;
}

// Text for failure messages, such as "first 1 2014-12-30 last 2"; a missing value prints as a
// dash.
std::string show(const Keys& k) {
  auto o = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
  return "first " + o(k.first) + " " + o(k.year) + "-" + o(k.month) + "-" + o(k.day) + " last " + o(k.last);
}

// The date is the first day of the streak, not the latest sign-in, and last is the number of the
// last day claimed. Thus 30 December with last 2 makes 1 January day 3.
Keys streak(int y, int m, int d, int last) { return Keys{true, y, m, d, last}; }

class SigninRuleTest : public ::testing::Test {
 protected:
  // The date source and the current day are static and outlive the fixture, so both are put back
  // for the next test.
  void TearDown() override {
    SigninLayer::setDateSource(nullptr);
    Game::iCurrentDay = 1;
  }
  void setToday(int y, int m, int d) {
    // Captured by value, since the source is called after setToday() has returned.
    SigninLayer::setDateSource([=] { return date(y, m, d); });
  }
  // The logo screen's call: the stored flag goes in.
  bool launch() { return SigninLayer::isEntrySignin(SettingsStore::instance().getBool("firstSignin", false)); }

  engine::testing::HeadlessFixture fx;
};

struct Row {
  const char* what;
  Keys before;
  int y, m, d;  // today
  bool shown;
  int day;  // Game::iCurrentDay
  Keys after;
};

TEST_F(SigninRuleTest, DecisionTable) {
  const Keys none{};
  const Row rows[] = {
      {"first run", none, 2026, 12, 26, true, 1, streak(2026, 12, 26, 0)},
      {"first run on a leap day", none, 2024, 2, 29, true, 1, streak(2024, 2, 29, 0)},
      {"same day, not claimed yet", streak(2014, 12, 30, 0), 2014, 12, 30, true, 1, streak(2014, 12, 30, 0)},
      {"same day, claimed", streak(2014, 12, 30, 1), 2014, 12, 30, false, 1, streak(2014, 12, 30, 1)},
      {"next day", streak(2014, 12, 30, 1), 2014, 12, 31, true, 2, streak(2014, 12, 30, 1)},
      {"31 Dec to 1 Jan", streak(2014, 12, 30, 2), 2015, 1, 1, true, 3, streak(2014, 12, 30, 2)},
      {"month end", streak(2015, 1, 31, 1), 2015, 2, 1, true, 2, streak(2015, 1, 31, 1)},
      {"30-day month end", streak(2015, 4, 29, 2), 2015, 5, 1, true, 3, streak(2015, 4, 29, 2)},
      {"28 Feb to 1 Mar", streak(2015, 2, 27, 2), 2015, 3, 1, true, 3, streak(2015, 2, 27, 2)},
      {"28 to 29 Feb, leap year", streak(2016, 2, 27, 2), 2016, 2, 29, true, 3, streak(2016, 2, 27, 2)},
      {"29 Feb to 1 Mar", streak(2016, 2, 27, 3), 2016, 3, 1, true, 4, streak(2016, 2, 27, 3)},
      {"first on 29 Feb, then 1 Mar", streak(2024, 2, 29, 1), 2024, 3, 1, true, 2, streak(2024, 2, 29, 1)},
      {"28 Feb to 1 Mar in a leap year misses a day", streak(2024, 2, 27, 2), 2024, 3, 1, true, 1,
       streak(2024, 3, 1, 0)},
      {"missed day", streak(2014, 12, 30, 3), 2015, 1, 3, true, 1, streak(2015, 1, 3, 0)},
      {"next day without the last claim", streak(2015, 6, 1, 0), 2015, 6, 2, true, 1, streak(2015, 6, 2, 0)},
      {"clock before the first sign-in", streak(2015, 3, 10, 1), 2015, 3, 9, false, 1, streak(2015, 3, 9, 1)},
      {"clock before an unclaimed first day", streak(2015, 3, 10, 0), 2015, 3, 8, false, 1, streak(2015, 3, 8, 1)},
      {"clock on the eve of an unclaimed first day", streak(2015, 3, 10, 0), 2015, 3, 9, false, 0,
       streak(2015, 3, 10, 0)},
      {"clock back to a claimed day", streak(2015, 3, 10, 5), 2015, 3, 12, false, 3, streak(2015, 3, 10, 3)},
      {"flag without date keys", Keys{true, {}, {}, {}, 1}, 2025, 6, 15, true, 1, streak(2025, 6, 15, 0)},
      {"flag alone", Keys{true, {}, {}, {}, {}}, 2025, 6, 15, true, 1, streak(2025, 6, 15, 0)},
      {"tampered year", Keys{true, INT_MAX, 1, 1, 1}, 2025, 6, 15, true, 1, streak(2025, 6, 15, 0)},
      {"tampered month and day", Keys{true, 2025, 13, 40, 1}, 2025, 9, 2, true, 2, Keys{true, 2025, 13, 40, 1}},
      {"tampered streak", streak(2025, 6, 1, INT_MAX), 2025, 6, 2, false, 2, streak(2025, 6, 1, 2)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fx.log().clear();
    SettingsStore::reset();
    std::remove(SettingsStore::instance().path().c_str());
    SettingsStore::reset();
    write(r.before);
    setToday(r.y, r.m, r.d);
    Game::iCurrentDay = -7;
    EXPECT_EQ(launch(), r.shown);
    EXPECT_EQ(Game::iCurrentDay, r.day);
    const Keys after = readBack();
    EXPECT_EQ(after, r.after) << show(after);
  }
}

// Stored first dates of the old 365-day count keep their day numbers: the two
// counts differ only across a 29 February.
TEST_F(SigninRuleTest, DayNumbersMatchTheOldCountBeforeTheFirstLeapDay) {
  // Numbers count from 1 January 2013 as 1. For 10 March 2015 that is 730 for two full years, 31 +
  // 28 for January and February, plus 10: 799.
  struct {
    int y, m, d;
    int64_t n;
  } dates[] = {{2013, 9, 1, 244}, {2014, 12, 30, 729}, {2015, 1, 31, 761}, {2015, 3, 10, 799}, {2016, 2, 28, 1154}};
  for (const auto& c : dates) EXPECT_EQ(SigninLayer::getSignin(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
  // 29 February lies between the two dates, so they are two days apart.
  EXPECT_EQ(SigninLayer::getSignin(2016, 3, 1) - SigninLayer::getSignin(2016, 2, 28), 2);
  EXPECT_EQ(SigninLayer::getSignin(2100, 3, 1) - SigninLayer::getSignin(2100, 2, 28), 1) << "2100 is no leap year";
  // getDay() takes the month before the year. 2000 divides by 400 and is a leap year; 1900 divides
  // only by 100 and is not.
  EXPECT_EQ(SigninLayer::getDay(2, 2000), 29);
  EXPECT_EQ(SigninLayer::getDay(2, 1900), 28);
}

TEST_F(SigninRuleTest, RewardTable) {
  // Rewards rise up to day 11; later days keep paying the 2600 of that day.
  const int gold[] = {100, 150, 200, 300, 400, 500, 900, 1200, 1500, 2000, 2600, 2600, 2600};
  int total = 0;
  for (int day = 1; day <= 13; ++day) {
    EXPECT_EQ(SigninLayer::rewardOf(day), gold[day - 1]) << "day " << day;
    // The total covers just the rising part of the table, days 1 to 11.
    if (day <= 11) total += SigninLayer::rewardOf(day);
  }
  EXPECT_EQ(total, 9850);
  EXPECT_EQ(SigninLayer::rewardOf(400), 2600);
}

// A claim pays once per day, moves the streak on and keeps it on disk; the
// next launch of the same day shows nothing, the next day's shows day 2.
TEST_F(SigninRuleTest, ClaimPaysOnceAndMovesTheStreakOn) {
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  SettingsStore::instance().setInt("gold", 40);
  // Live and stored gold start out equal, so the 140 found in both later is 40 plus the 100 of day
  // 1.
  game->gold = 40;
  setToday(2026, 12, 26);
  ASSERT_TRUE(launch());
  EXPECT_TRUE(SigninLayer::claimDay(Game::iCurrentDay));
  // The first claim moved the stored streak to 1, so the same day is refused and adds no gold.
  EXPECT_FALSE(SigninLayer::claimDay(Game::iCurrentDay));
  EXPECT_EQ(game->gold, 140);
  SettingsStore::reset();
  EXPECT_EQ(SettingsStore::instance().getInt("gold"), 140);
  EXPECT_EQ(SettingsStore::instance().getInt("iCURRENT"), 1);

  // Day 1 now equals the last claim, which hides the page.
  EXPECT_FALSE(launch()) << "same day again";
  setToday(2026, 12, 27);
  ASSERT_TRUE(launch());
  EXPECT_EQ(Game::iCurrentDay, 2);
  EXPECT_TRUE(SigninLayer::claimDay(2));
  // Day 2 pays 150 on top of the 140.
  EXPECT_EQ(game->gold, 290);
}

// The clock set forward for one launch and back again: that launch starts a
// streak in the future and claims it; back on the real date nothing shows or
// pays, the stored streak comes back to today with a log line, and the next
// real days sign in again.
TEST_F(SigninRuleTest, ClockSetForwardOnceDoesNotBlockTheNextDays) {
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  game->gold = 0;
  struct Step {
    int y, m, d;
    bool shown;
    int day;       // Game::iCurrentDay
    bool setBack;  // logged
  } const steps[] = {
      {2027, 1, 4, true, 1, false},   // first run, claimed
      {2027, 1, 5, true, 2, false},   // claimed
      {2027, 9, 30, true, 1, false},  // the clock forward: a missed day, a new streak, claimed
      {2027, 1, 6, false, 1, true},   // the real date again
      {2027, 1, 6, false, 1, false},  // the same day once more
      {2027, 1, 7, true, 2, false},   // the next real day
      {2027, 1, 8, true, 3, false},  {2027, 1, 10, true, 1, false},  // a missed day
      {2027, 1, 5, false, 1, true},                                  // the clock back before a claimed day
      {2027, 1, 6, true, 2, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.y << "-" << s.m << "-" << s.d);
    fx.log().clear();
    setToday(s.y, s.m, s.d);
    SettingsStore::reset();  // a new launch reads the file
    EXPECT_EQ(launch(), s.shown);
    EXPECT_EQ(Game::iCurrentDay, s.day);
    EXPECT_EQ(fx.log().contains("set back to today"), s.setBack);
    const int gold = game->gold;
    EXPECT_EQ(SigninLayer::claimDay(Game::iCurrentDay), s.shown) << "a day not shown pays nothing";
    EXPECT_EQ(game->gold, gold + (s.shown ? SigninLayer::rewardOf(Game::iCurrentDay) : 0));
  }
}

TEST_F(SigninRuleTest, GoldStopsAtItsCap) {
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  struct {
    int before, day, after;
  } cases[] = {{999999950, 1, SigninLayer::kGoldCap}, {INT_MAX, 11, SigninLayer::kGoldCap}, {0, 11, 2600}};
  for (const auto& c : cases) {
    SettingsStore::instance().setInt("iCURRENT", 0);
    game->gold = c.before;
    EXPECT_TRUE(SigninLayer::claimDay(c.day));
    EXPECT_EQ(game->gold, c.after);
    EXPECT_EQ(SettingsStore::instance().getInt("gold"), c.after);
  }
}

// Pages are 140 apart and the nearest one wins: -69 is still page 0, -71 is page 1. Results are
// held to 0 through 6, however far the position runs. At -839.9999 plain truncation would give 5
// instead of 6.
TEST(SigninPageTest, PageOfAPositionStaysInRange) {
  struct {
    float x;
    int page;
  } cases[] = {{0, 0},          {30, 0},   {-69, 0},  {-71, 1},   {-140, 1}, {-700, 5},
               {-839.9999f, 6}, {-840, 6}, {-900, 6}, {-5000, 6}, {1e9f, 0}, {-1e9f, 6}};
  for (const auto& c : cases) EXPECT_EQ(SigninLayer::pageOf(c.x), c.page) << c.x;
}

}  // namespace
