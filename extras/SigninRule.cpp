// The sign-in day rule and the claim of the reward.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "extras/SigninLayer.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/Purse.h"

namespace quvora {

namespace {

constexpr const char* kKeyFirst = "firstSignin";
constexpr const char* kKeyYear = "YEAR";
constexpr const char* kKeyMonth = "MONTH";
constexpr const char* kKeyDay = "DAY";
constexpr const char* kKeyLast = "iCURRENT";
constexpr const char* kKeyGold = "gold";

SigninLayer::DateSource g_dateSource;

std::tm clockToday() {
  const std::time_t now = static_cast<std::time_t>(quvora::currentTimeMillis() / 1000);
  std::tm local{};
  if (!localtime_r(&now, &local)) {
    engine::log("sign-in: the local date is unknown; counting from 1 September 2013");
    local.tm_year = 113;
    local.tm_mon = 8;
    local.tm_mday = 1;
  }
  return local;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A stored date part, or its default when it is missing or cannot be a date
// (a damaged or edited settings file).
int storedDatePart(const engine::SettingsStore& store, const char* key, int def, int lo, int hi) {
  if (!store.hasKey(key)) return def;
  const int v = store.getInt(key, def);
  if (v >= lo && v <= hi) return v;
  engine::log("sign-in: stored %s %d is no date; using %d", key, v, def);
  return def;
}

// Today becomes day 1 of a new streak, its reward still to be claimed unless
// `lastClaimed` is 1.
void startStreak(int y, int m, int d, bool first, int lastClaimed = 0) {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt(kKeyYear, y);
  store.setInt(kKeyMonth, m);
  store.setInt(kKeyDay, d);
  store.setInt(kKeyLast, lastClaimed);
  // Set last, so that the flag never stands without its date.
  if (first) store.setBool(kKeyFirst, true);
  if (!store.flush()) engine::log(engine::LogLevel::kError, "sign-in: the new streak could not be saved");
}

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

const int SigninLayer::signinRewardTable[kCardCount] = {100, 150, 200, 300, 400, 500, 900, 1200, 1500, 2000, 2600};

void SigninLayer::setDateSource(DateSource source) { g_dateSource = std::move(source); }

std::tm SigninLayer::today() { return g_dateSource ? g_dateSource() : clockToday(); }

int SigninLayer::getDay(int month, int year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    default:
      return 28;
  }
}

int64_t SigninLayer::getSignin(int year, int month, int day) {
  // Months outside 1..12 carry into the year, days past the month's end into
  // the next months, as a calendar would count them.
  const int64_t m0 = static_cast<int64_t>(month) - 1;
  const int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);  // rounded down
  const int64_t days = daysFromCivil(year + carry, m0 - carry * 12 + 1, 1) + (static_cast<int64_t>(day) - 1);
  // Day 1 is 1 January 2013, the year the day numbers start from.
  return days - daysFromCivil(2013, 1, 1) + 1;
}

bool SigninLayer::isEntrySignin(bool signedInBefore) {
  const std::tm now = today();
  const int y = now.tm_year + 1900;
  const int m = now.tm_mon + 1;
  const int d = now.tm_mday;

  if (!signedInBefore) {
    startStreak(y, m, d, true);
    Game::iCurrentDay = 1;
    return true;
  }

  engine::SettingsStore& store = engine::SettingsStore::instance();
  const int64_t first = getSignin(storedDatePart(store, kKeyYear, 2013, 1970, 9999),
                                  storedDatePart(store, kKeyMonth, 9, 1, 12), storedDatePart(store, kKeyDay, 1, 1, 31));
  int64_t day = getSignin(y, m, d) - first + 1;
  const int64_t last = store.getInt(kKeyLast, 1);

  if (day == last + 1) {
    Game::iCurrentDay = clampToInt(day);
    return true;
  }
  if (day > last + 1) {
    engine::log("sign-in: day %lld after claimed day %lld; a new streak starts today", static_cast<long long>(day),
                static_cast<long long>(last));
    startStreak(y, m, d, false);
    Game::iCurrentDay = 1;
    return true;
  }
  if (last > day) {
    // The last claim lies after today: the clock stood ahead when it was
    // made. Today shows and pays nothing, but the claim comes back to today,
    // so that the next real day signs in again instead of waiting for that
    // date to come round.
    engine::log("sign-in: claimed day %lld lies after today, day %lld; the streak is set back to today",
                static_cast<long long>(last), static_cast<long long>(day));
    if (day >= 1) {
      store.setInt(kKeyLast, clampToInt(day));
      if (!store.flush()) engine::log(engine::LogLevel::kError, "sign-in: the streak set back could not be saved");
    } else {
      // Even the streak's first day lies ahead: it begins again today, with
      // today counted as claimed.
      startStreak(y, m, d, false, 1);
      day = 1;
    }
  }
  // Today was claimed already.
  Game::iCurrentDay = clampToInt(day);
  return false;
}

int SigninLayer::rewardOf(int day) { return signinRewardTable[std::clamp(day, 1, kCardCount) - 1]; }

bool SigninLayer::claimDay(int day) {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  if (day < 1 || store.getInt(kKeyLast, 0) >= day) {
    engine::log("sign-in: day %d is claimed already; nothing is paid", day);
    return false;
  }
  Game* g = Game::getInstance();
  const int gold = purse::addGold(g ? g->gold : purse::readGold(), rewardOf(day));
  if (g) g->gold = gold;
  store.setInt(kKeyGold, gold);
  store.setInt(kKeyLast, day);
  if (!store.flush()) engine::log(engine::LogLevel::kError, "sign-in: the claimed gold could not be saved");
  return true;
}

int SigninLayer::pageOf(float x) {
  const long page = std::lround(-static_cast<double>(x) / kCardPitch);
  return static_cast<int>(std::clamp<long>(page, 0, kLastPage));
}

}  // namespace quvora
