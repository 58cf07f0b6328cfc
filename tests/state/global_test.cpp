#include "state/Global.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using quvora::Global;
using quvora::ScoreInfo;
using quvora::Singleton;

namespace {

class GlobalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops an instance left by other code in the same process, so the defaults are seen
    // untouched.
    Singleton<Global>::destroyInstance();
    g = Global::instance();
  }
  void TearDown() override { Singleton<Global>::destroyInstance(); }
  Global* g = nullptr;
};

TEST_F(GlobalTest, ConstructionDefaultsAndRecordTables) {
  EXPECT_EQ(g->winSize, engine::Size(800, 480));
  EXPECT_EQ(g->maskColor, engine::Rgba(0, 0, 0, 128));
  EXPECT_EQ(g->tipKind, -1);
  EXPECT_EQ(g->tileSize, 60);
  EXPECT_EQ(g->hudCellSize, 67);
  EXPECT_EQ(g->weaponFrameSize, engine::Size(200, 200));
  EXPECT_FALSE(g->lowSpecDevice);
  EXPECT_EQ(g->passInfos[0].unlocked, 1);
  // Levels count from 1 while the array counts from 0; weapon ids below equal their index.
  EXPECT_EQ(g->passInfos[31].level, 32);
  EXPECT_EQ(g->passInfos[31].unlocked, 0);
  EXPECT_EQ(g->weaponInfos[0].owned, 1);
  EXPECT_EQ(g->weaponInfos[10].id, 10);
  EXPECT_EQ(g->scoreInfos[4].score, 0);
  EXPECT_EQ(g->flamePoints[3], engine::Vec2(521, 404));
  EXPECT_EQ(g->chartScorePos, engine::Vec2(367.5f, 305));
}

TEST_F(GlobalTest, GoldScatterStaysInItsRanges) {
  // A fixed seed makes the scatter repeatable from run to run.
  srand48(7);
  g->init();
  for (int i = 0; i < 6; ++i) {
    const auto p = g->goldScatter[i];
    // The first three points lie to the left and the last three to the right; i % 3 picks the
    // height band. Point 4, for example, has x from 60 up to 110 and y exactly 0.
    const float x0 = i < 3 ? -60 : 60;
    EXPECT_GE(p.x, x0);
    EXPECT_LT(p.x, x0 + 50);
    const float y0 = i % 3 == 0 ? 20 : (i % 3 == 1 ? 0 : -20);
    EXPECT_GE(p.y, y0);
    EXPECT_LE(p.y, i % 3 == 1 ? 0 : y0 + 39);
  }
}

TEST_F(GlobalTest, DropChanceRowsTruncateInDoubles) {
  g->initDropChanceTable();
  struct Case {
    int level;
    int row[7];
  } cases[] = {
      {1, {21, 116, 137, 137, 137, 137, 137}},
      {14, {113, 113, 227, 227, 227, 249, 297}},
      {32, {163, 163, 326, 331, 343, 388, 467}},
  };
  for (const auto& c : cases)
    for (int k = 0; k < 7; ++k) EXPECT_EQ(g->dropChanceTable[c.level - 1][k], c.row[k]) << c.level << " col " << k;
}

// An entry with finished == 0 is the running game. 350 goes in above 300 and pushes 100 out; 380
// then updates that same entry, and 450 lifts it over 400. Its first date is kept throughout. The
// table is passed without a length, so it must hold the entries sort expects; here there are five.
TEST_F(GlobalTest, ScoreTableKeepsTheRunningGameOnce) {
  auto make = [](std::initializer_list<int> scores) {
    std::vector<ScoreInfo> v;
    for (int s : scores) v.push_back({s, 2026, 1, 1, 1, {0, 0, 0}});
    return v;
  };
  auto scoresOf = [](const std::vector<ScoreInfo>& v) {
    std::vector<int> s;
    for (const auto& r : v) s.push_back(r.score);
    return s;
  };
  auto t = make({500, 400, 300, 200, 100});
  g->sort(t.data(), 350, 2026, 12, 26);
  EXPECT_EQ(scoresOf(t), (std::vector<int>{500, 400, 350, 300, 200}));
  EXPECT_EQ(t[2].finished, 0);
  g->sort(t.data(), 380, 2027, 1, 2);  // same run: updated in place
  EXPECT_EQ(scoresOf(t), (std::vector<int>{500, 400, 380, 300, 200}));
  EXPECT_EQ(t[2].year, 2026);
  EXPECT_EQ(t[2].day, 26);
  // The run overtakes a finished entry: it moves up once, with its date.
  g->sort(t.data(), 450, 2027, 1, 2);
  EXPECT_EQ(scoresOf(t), (std::vector<int>{500, 450, 400, 300, 200}));
  // A move up that left the old entry behind would count 2 here.
  int running = 0;
  for (const auto& r : t) running += r.finished == 0;
  EXPECT_EQ(running, 1);
  EXPECT_EQ(t[1].finished, 0);
  EXPECT_EQ(t[1].day, 26);
  // Below all five with no running entry: nothing changes.
  auto low = make({500, 400, 300, 200, 100});
  g->sort(low.data(), 50, 2026, 12, 26);
  EXPECT_EQ(scoresOf(low), (std::vector<int>{500, 400, 300, 200, 100}));
}

TEST_F(GlobalTest, IdMapsAndNames) {
  g->selectedPropId = 5;
  // An id outside the map returns the current selection and leaves it unchanged; a known id is
  // translated and also stored as the new selection.
  EXPECT_EQ(g->getPropid(9), 5);
  EXPECT_EQ(g->selectedPropId, 5);
  EXPECT_EQ(g->getPropid(1), 7);
  EXPECT_EQ(g->getPropid(2), 6);
  EXPECT_EQ(g->selectedPropId, 6);
  EXPECT_EQ(Global::tranfPropid(8), 0);
  EXPECT_EQ(Global::tranfPropid(-1), 0);
  EXPECT_EQ(Global::tranfPropid(0), 7);
  EXPECT_EQ(Global::propProId(0), 0);
  EXPECT_EQ(Global::propProId(7), 0);
  EXPECT_EQ(Global::propProId(1), 2);

  char* name = Global::getPropName(4);
  EXPECT_STREQ(name, "怒气药水");
  std::free(name);
  // An unknown id still gives an allocated, empty string rather than null, so callers free the
  // result in either case.
  char* none = Global::getPropName(8);
  EXPECT_STREQ(none, "");
  std::free(none);
  char* guide = Global::getGuidName(9);
  EXPECT_STREQ(guide, "快来保护我吧\n！！！");
  std::free(guide);
}

}  // namespace
