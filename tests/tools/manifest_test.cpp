// The manifest reader, the text scanner and the level rules the generator
// enforces while it writes the maps.
#include "tools/resgen/manifest.h"

#include <gtest/gtest.h>

namespace {

using resgen::MapLayout;

// Each bad row sits under a valid header line, so the one error that comes back belongs to the
// row. The third row, for example, splits a width of 100 into 3 columns, which is not a whole
// number of pixels.
TEST(Manifest, RejectsBrokenRows) {
  struct Case {
    const char* row;
    const char* error;
  } cases[] = {
      {"a.png\timage\t1\t1\t10", "8 tab-separated fields"},
      {"a.png\tpicture\t1\t1\t10\t10\t\t", "unknown kind"},
      {"a.png\tgrid\t3\t1\t100\t10\t\t", "whole number of 3x1 cells"},
      {"a.png\timage\t1\t1\t\t\t\t", "needs a size"},
      {"x.plist\tframe\t1\t1\t10\t10\t\t", "prefix"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    resgen::parseManifest(std::string("path\tkind\tcols\trows\twidth\theight\tstyle\tdata\n") + c.row + "\n", errors);
    // Exactly one error is wanted, so one fault must not set off follow-up messages; the assert
    // also guards the read of errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.row;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
  std::vector<std::string> errors;
  // Both rows are valid on their own, so the repeated path is the one thing left to report.
  resgen::parseManifest(
      "path\tkind\tcols\trows\twidth\theight\tstyle\tdata\n"
      "a.png\timage\t1\t1\t4\t4\tpanel\t\na.png\timage\t1\t1\t4\t4\tpanel\t\n",
      errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("duplicate"), std::string::npos);
}

TEST(Manifest, CodePointsOfATextExpandNumbersAndSkipLineBreaks) {
  auto cps = resgen::codePointsOfText("第%d关\n%02d:");
  std::vector<uint32_t> expected = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', 0x5173, 0x7B2C};
  EXPECT_EQ(cps, expected);
  // A lone percent sign is an ordinary character.
  EXPECT_EQ(resgen::codePointsOfText("5%"), (std::vector<uint32_t>{'%', '5'}));
  // A name put in is written out in rows of its own.
  EXPECT_EQ(resgen::codePointsOfText("买%s!"), (std::vector<uint32_t>{'!', 0x4E70}));
}

// Parses the rows and returns what the level rules object to. A layout that does not parse is
// recorded as a failure here, but the check still runs, because a function that returns a value
// cannot use the ASSERT macros.
std::vector<std::string> problems(const std::string& rows, int level) {
  MapLayout map;
  std::string why;
  EXPECT_TRUE(resgen::parseMapLayout(rows, map, why)) << why;
  return resgen::checkMapLayout(map, level);
}

TEST(MapRules, AcceptsThePlayableLevelOneLayout) {
  EXPECT_TRUE(problems("........../0..#.....1/...#....../........../.........2/...T...###/..........", 1).empty());
}

TEST(MapRules, RefusesBrokenLayouts) {
  struct Case {
    const char* rows;
    int level;
    const char* problem;
  } cases[] = {
      // Entrance 1 walled in.
      {"........#1/0.......##/........../....T...../........../........../..........", 3, "cannot reach"},
      // A wall next to the target.
      {"........../0........1/........../....T#..../........../........../..........", 3, "target block"},
      // Entrance inside the target block.
      {"........../0........./........../....T1..../........../........../..........", 3, "inside the target block"},
      // Endless needs four entrances.
      {"0........1/........../........../....T...../........../........../2.........", 99, "at least 4"},
      // Level 1: a roadblock on (8,4) would cut entrance 2 off.
      {"........../0........1/........../........##/.......#.2/...T.....#/..........", 1, "cuts entrance 2"},
      // Level 1: a tutorial drop cell is a wall.
      {"........../0........1/.....#..../........../.........2/...T....../..........", 1, "drop cell (5,2)"},
      // Level 1: (8,4) is a wall.
      {"........../0........1/........../........../........#2/...T....../..........", 1, "(8,4)"},
  };
  // Cells are written (column,row), counted from 0 at the top left. In the fifth case entrance 2
  // stands on (9,4) with walls at (9,3) and (9,5), so (8,4) is its one way out.
  for (const auto& c : cases) {
    auto p = problems(c.rows, c.level);
    // One matching message is enough, since a layout may break several rules at once.
    bool found = false;
    for (const auto& s : p) found = found || s.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.rows << " should report \"" << c.problem << "\"";
  }
}

TEST(MapRules, RefusesMalformedLayouts) {
  // In order: rows of unequal width, two targets, entrance 0 given twice, entrance 1 without an
  // entrance 0, and an unknown character.
  for (const char* rows : {"..T/..", "T.T/...", "0.0/.T.", "1.../.T..", ".x./.T."}) {
    MapLayout map;
    std::string why;
    EXPECT_FALSE(resgen::parseMapLayout(rows, map, why)) << rows;
    EXPECT_FALSE(why.empty());
  }
}

TEST(MapRules, PathLengthCountsStepsAndHonoursAnExtraWall) {
  MapLayout map;
  std::string why;
  ASSERT_TRUE(resgen::parseMapLayout("0..T/.#../....", map, why));
  EXPECT_EQ(resgen::pathLength(map, {0, 0}, {3, 0}), 3);
  // With (1,0) closed as well as (1,1), the way round is (0,1), (0,2), (1,2), (2,2), (2,1), (2,0),
  // (3,0): 7 steps.
  EXPECT_EQ(resgen::pathLength(map, {0, 0}, {3, 0}, MapLayout::Cell{1, 0}), 7);
  // The goal (1,1) is itself a wall, and -1 stands for no path.
  EXPECT_EQ(resgen::pathLength(map, {0, 0}, {1, 1}), -1);
}

}  // namespace
