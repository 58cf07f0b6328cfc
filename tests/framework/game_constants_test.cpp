#include <gtest/gtest.h>

#include "framework/GameConstants.h"

namespace {

TEST(GameConstantsTest, SeasonsSplitTheStoryIntoFourRunsOfEight) {
  struct Case {
    int level, season;
    bool last;
  };
  const Case cases[] = {{1, 0, false},  {7, 0, false}, {8, 0, true},   {9, 1, false},  {16, 1, true},
                        {17, 2, false}, {24, 2, true}, {25, 3, false}, {31, 3, false}, {32, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(quvora::seasonOf(c.level), c.season) << c.level;
    EXPECT_EQ(quvora::endsSeason(c.level), c.last) << c.level;
  }
  EXPECT_EQ(quvora::kSeasons, 4);
  EXPECT_EQ(quvora::seasonOf(quvora::kStoryLevels), quvora::kSeasons - 1);
  // No season ends before the first is done.
  EXPECT_FALSE(quvora::endsSeason(0));
  EXPECT_FALSE(quvora::endsSeason(-8));
}

TEST(GameConstantsTest, TheMapCoversItsTenBySevenTilesRightOfTheOffset) {
  EXPECT_EQ(quvora::kMapWidth, 600.0f);
  EXPECT_EQ(quvora::kMapHeight, 420.0f);
  struct Case {
    float x, y;
    bool on;
  };
  const Case cases[] = {{100, 0, true},      {700, 420, true},    {400, 210, true},    {99.9f, 10, false},
                        {700.1f, 10, false}, {300, -0.1f, false}, {300, 420.1f, false}};
  for (const Case& c : cases) EXPECT_EQ(quvora::onMap(c.x, c.y), c.on) << c.x << "," << c.y;
}

TEST(GameConstantsTest, PropKindsKeepTheNumbersTheSavesUse) {
  EXPECT_EQ(quvora::kTrap, 0);
  EXPECT_EQ(quvora::kRoadblock, 3);
  EXPECT_EQ(quvora::kRagePotion, 4);
  EXPECT_EQ(quvora::kLightning, quvora::kPropKindCount - 1);
  EXPECT_EQ(quvora::kGroundPropKinds, 4);
}

}  // namespace
