#include "state/Global.h"

#include <cstdlib>
#include <cstring>

#include "engine/assets/texture_cache.h"
#include "engine/director/director.h"
#include "framework/qvDevice.h"
#include "framework/qvTexts.h"

namespace quvora {

namespace {

const char* const (&kPropNames)[kPropKinds] = quvora::texts::kPropNames;

const char* const (&kGuideTexts)[17] = quvora::texts::kGuideBubbles;

// The buffer starts zeroed and at most size - 1 bytes are copied, so the result is terminated even
// when the text is cut. The cut counts bytes, and a Chinese character takes three in UTF-8. Null
// when the allocation fails.
char* mallocCopy(const char* text, std::size_t size) {
  char* out = static_cast<char*>(std::calloc(size, 1));
  if (out && text) std::strncpy(out, text, size - 1);
  return out;
}

// lrand48 never returns a negative number, so the remainders taken in init start at 0.
long draw() { return lrand48(); }

}  // namespace

// clang-format off
const double Global::dropChanceSourceTable[kPassCount][quvora::kPropKindCount] = {
    // level, trap, bomb, spikes, lightning, rain of fire, hail, rage potion
    {1, 0.21, 0.95, 0.21, 0, 0, 0, 0},
    {2, 0.28, 1.27, 0.28, 0, 0, 0, 0},
    {3, 0.35, 1.59, 0.35, 0, 0, 0, 0},
    {4, 0.42, 1.90, 0.42, 0, 0, 0, 0},
    {5, 0.49, 2.22, 0.49, 0, 0, 0, 0},
    {6, 0.56, 2.54, 0.56, 0, 0, 0, 0},
    {7, 0.63, 2.86, 0.63, 0, 0, 0, 0},
    {8, 0.71, 3.17, 0.71, 0, 0, 0, 0},
    {9, 0.78, 0, 0.78, 0, 0, 0.15, 0.33},
    {10, 0.85, 0, 0.85, 0, 0, 0.16, 0.36},
    {11, 0.92, 0, 0.92, 0, 0, 0.18, 0.39},
    {12, 0.99, 0, 0.99, 0, 0, 0.19, 0.42},
    {13, 1.07, 0, 1.07, 0, 0, 0.20, 0.45},
    {14, 1.14, 0, 1.14, 0, 0, 0.22, 0.48},
    {15, 1.21, 0, 1.21, 0, 0, 0.23, 0.51},
    {16, 1.28, 0, 1.28, 0, 0, 0.24, 0.54},
    {17, 0.91, 0, 0.91, 0.03, 0.07, 0.25, 0.44},
    {18, 0.96, 0, 0.96, 0.03, 0.07, 0.27, 0.46},
    {19, 1.01, 0, 1.01, 0.03, 0.07, 0.28, 0.49},
    {20, 1.05, 0, 1.05, 0.03, 0.08, 0.29, 0.51},
    {21, 1.10, 0, 1.10, 0.03, 0.08, 0.31, 0.53},
    {22, 1.15, 0, 1.15, 0.04, 0.08, 0.32, 0.56},
    {23, 1.20, 0, 1.20, 0.04, 0.09, 0.33, 0.58},
    {24, 1.25, 0, 1.25, 0.04, 0.09, 0.35, 0.60},
    {25, 1.29, 0, 1.29, 0.04, 0.09, 0.36, 0.63},
    {26, 1.34, 0, 1.34, 0.04, 0.10, 0.37, 0.65},
    {27, 1.39, 0, 1.39, 0.04, 0.10, 0.39, 0.67},
    {28, 1.44, 0, 1.44, 0.05, 0.10, 0.40, 0.70},
    {29, 1.49, 0, 1.49, 0.05, 0.11, 0.41, 0.72},
    {30, 1.53, 0, 1.53, 0.05, 0.11, 0.43, 0.74},
    {31, 1.58, 0, 1.58, 0.05, 0.11, 0.44, 0.77},
    {32, 1.63, 0, 1.63, 0.05, 0.12, 0.45, 0.79},
};
// clang-format on

Global::Global() {
  // The design size: valid from start-up on, whether or not the view has
  // been configured yet.
  winSize = engine::Director::instance().winSize();
  init();
  initArrayInfo();
}

Global::~Global() {
  // The arrays come from calloc, so they go back through free, not delete.
  std::free(passInfos);
  std::free(weaponInfos);
  std::free(scoreInfos);
}

void Global::init() {
  const engine::Vec2 booms[6] = {{217, 270}, {587, 270}, {266, 47}, {402, 392}, {530, 47}, {400, 202}};
  for (int i = 0; i < 6; ++i) tollgateBoomPoints[i] = booms[i];
  const engine::Vec2 flames[4] = {{72, 408}, {138, 408}, {264, 404}, {521, 404}};
  for (int i = 0; i < 4; ++i) flamePoints[i] = flames[i];
  chartScorePos = {367.5f, 305};
  chartDatePos = {545.5f, 305};
  chartRowHeight = 56.0f;
  // Each coordinate from a fresh draw, x before y.
  for (int i = 0; i < 6; ++i) {
    // The first three points fall left, x from -60 to -11, and the last three right, from 60 to
    // 109. Within each three, y runs from 20 to 59, then is 0, then from -20 to 19.
    const float x = static_cast<float>(draw() % 50 + (i < 3 ? -60 : 60));
    float y = 0;
    switch (i % 3) {
      case 0:
        y = static_cast<float>(draw() % 40 + 20);
        break;
      case 1:
        y = 0;
        break;
      case 2:
        y = static_cast<float>(draw() % 40 - 20);
        break;
    }
    goldScatter[i] = {x, y};
  }
}

// Allocates only what is still null, so a repeated call resets the records in place and pointers
// held elsewhere stay valid.
void Global::initArrayInfo() {
  if (!passInfos) passInfos = static_cast<PassInfo*>(std::calloc(kPassCount, sizeof(PassInfo)));
  if (!weaponInfos) weaponInfos = static_cast<WeaponInfo*>(std::calloc(kWeaponCount, sizeof(WeaponInfo)));
  if (!scoreInfos) scoreInfos = static_cast<ScoreInfo*>(std::calloc(kScoreCount, sizeof(ScoreInfo)));
  defaultPassInfo(passInfos, kPassCount);
  defaultWeaponInfo(weaponInfos, kWeaponCount);
  defaultScoreInfo(scoreInfos, kScoreCount);
}

// Builds running totals in hundredths of a percent, so a column's own share is its entry minus the
// one before. Level 1 gives 21, then 21 + 95 = 116, then 116 + 21 = 137, and its zero columns
// repeat 137. Each total is cut to a whole number before the next chance is added.
void Global::initDropChanceTable() {
  for (int level = 0; level < kPassCount; ++level) {
    const double* c = dropChanceSourceTable[level];
    dropChanceTable[level][0] = static_cast<int>(c[1] * 100.0);
    for (int k = 1; k < 7; ++k)
      dropChanceTable[level][k] =
          static_cast<int>(static_cast<double>(dropChanceTable[level][k - 1]) + c[k + 1] * 100.0);
  }
}

// The run in progress is the first record with finished 0. With 900, 700, 500 (running), 300, 100
// and a score of 800, the run moves up to give 900, 800, 700, 300, 100. A new run that is below
// every entry changes nothing.
void Global::sort(ScoreInfo* records, int score, int year, int month, int day) {
  if (!records) return;
  int running = -1;
  for (int i = 0; i < kScoreCount; ++i)
    if (records[i].finished == 0) {
      running = i;
      break;
    }
  for (int i = 0; i < kScoreCount; ++i) {
    // Tested before the scores, so a run that has overtaken nobody is updated where it stands.
    if (i == running) {
      records[i].score = score;  // still in place: the date stays
      return;
    }
    // Only a strictly higher score stays ahead; on a tie the current run goes above the older
    // entry.
    if (records[i].score > score) continue;
    if (running > i) {
      // The run overtakes a finished entry: it moves up once, keeping its
      // date; the entries in between move one place down.
      ScoreInfo run = records[running];
      // Works on a copy, since the shift below overwrites the run's old place. The shift goes from
      // the bottom up so each entry is copied before it is replaced.
      run.score = score;
      for (int j = running; j > i; --j) records[j] = records[j - 1];
      records[i] = run;
      return;
    }
    // No entry for the run yet: insert, dropping the last.
    for (int j = kScoreCount - 1; j > i; --j) records[j] = records[j - 1];
    // Stored with finished 0, which lets the next call find this run instead of inserting it
    // again.
    records[i] = ScoreInfo{score, year, month, day, 0, {0, 0, 0}};
    return;
  }
}

// A slot outside the range leaves the earlier selection in place and returns it.
int Global::getPropid(int slot) {
  static const int cells[kPropKinds] = {4, 7, 6, 3, 5, 2, 1, 0};
  if (slot >= 0 && slot < kPropKinds) selectedPropId = cells[slot];
  return selectedPropId;
}

int Global::tranfPropid(int kind) {
  static const int order[kPropKinds] = {7, 6, 5, 3, 0, 4, 1, 2};
  return kind >= 0 && kind < kPropKinds ? order[kind] : 0;
}

// Columns count from 0 for the trap, as in dropChanceTable, so column 1 (bomb) gives kind 2 and
// column 3 (lightning) gives kind 7.
int Global::propProId(int column) {
  static const int kinds[6] = {2, 1, 7, 6, 5, 4};
  return column >= 1 && column <= 6 ? kinds[column - 1] : 0;
}

char* Global::getPropName(int kind) { return mallocCopy(kind >= 0 && kind < kPropKinds ? kPropNames[kind] : "", 20); }

char* Global::getGuidName(int index) { return mallocCopy(index >= 0 && index < 17 ? kGuideTexts[index] : "", 200); }

void Global::releaseTexture(PageState page) {
  if (page != kPageBattle) return;
  static const char* const kBattleImages[] = {"forcefire.png", "flame.png", "flame2.png", "digtal.png",
                                              "game_force.png"};
  engine::TextureCache& cache = engine::TextureCache::instance();
  // Entries are removed by the path viewImagePath builds, not by the bare file name.
  for (const char* name : kBattleImages) cache.remove(quvora::viewImagePath(name));
}

}  // namespace quvora
