// The three record types of the save files. Each file is a raw little-endian
// dump of its table: no header, no count, no checksum; these layouts are the
// file formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/GameConstants.h"

namespace quvora {

// One story level (32 records, record i for level i + 1).
struct PassInfo {
  int32_t level = 0;       // 1..32
  int32_t stars = 0;       // best stars, 0..3
  int32_t unlockGold = 0;  // gold when the level was first unlocked
  uint8_t unlocked = 0;    // 1 when the level may be chosen
  uint8_t opened = 0;      // 1 once the grid played its unlock animation
  uint8_t pad[2] = {0, 0};
};
static_assert(sizeof(PassInfo) == 16);
static_assert(offsetof(PassInfo, stars) == 4 && offsetof(PassInfo, unlockGold) == 8);
static_assert(offsetof(PassInfo, unlocked) == 12 && offsetof(PassInfo, opened) == 13);

// One weapon (11 records, record i for weapon id i).
struct WeaponInfo {
  int32_t id = 0;     // 0..10
  uint8_t owned = 0;  // 1 once bought or given
  uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(WeaponInfo) == 8);
static_assert(offsetof(WeaponInfo, owned) == 4);

// One endless-mode result (5 records, best first).
struct ScoreInfo {
  int32_t score = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  uint8_t finished = 0;  // 1 for a finished run, 0 for the run in progress
  uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(ScoreInfo) == 20);
static_assert(offsetof(ScoreInfo, day) == 12 && offsetof(ScoreInfo, finished) == 16);

constexpr int kPassCount = quvora::kStoryLevels;
constexpr int kWeaponCount = 11;
constexpr int kScoreCount = quvora::kChartRows;
constexpr int kPropKinds = quvora::kPropKindCount;
constexpr int kGuideParts = 7;

// The defaults of a first launch: level 1 unlocked, weapon 0 owned, no scores.
PassInfo defaultPass(int index);
WeaponInfo defaultWeapon(int index);
void defaultPassInfo(PassInfo* records, int count);
void defaultWeaponInfo(WeaponInfo* records, int count);
void defaultScoreInfo(ScoreInfo* records, int count);

}  // namespace quvora
