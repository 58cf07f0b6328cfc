// The texts the code draws come from the table the fonts are checked
// against: each one is a row of its font, byte for byte (line breaks
// included), and the code-name column never reaches a font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "battle/TutorialSteps.h"
#include "framework/qvTexts.h"
#include "state/Global.h"
#include "tools/resgen/manifest.h"

using quvora::Global;

namespace {

namespace texts = quvora::texts;

class TextTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> errors;
    ASSERT_TRUE(resgen::loadTexts(QV_RES_TEXTS, table_, errors));
    ASSERT_TRUE(errors.empty());
  }

  static bool hasRow(const std::string& font, const std::string& text) {
    auto rows = table_.find(font);
    return rows != table_.end() && std::find(rows->second.begin(), rows->second.end(), text) != rows->second.end();
  }

  static resgen::TextTable table_;
};

resgen::TextTable TextTable::table_;

template <std::size_t N>
std::vector<const char*> all(const char* const (&rows)[N]) {
  return {std::begin(rows), std::end(rows)};
}

TEST_F(TextTable, EveryTextTheCodeDrawsIsARowOfItsFont) {
  struct Case {
    const char* font;
    std::vector<const char*> texts;
  } cases[] = {
      {"fnt/brim.fnt",
       {texts::kWeaponTooWeak, texts::kHardLevelBuyProps, texts::kWeaponLockedFormat, texts::kNotStored,
        texts::kBoughtFormat, texts::kWeaponUnlockedFormat}},
      {"fnt/brim.fnt", all(texts::kWeaponNames)},
      {"fnt/unlockprop.fnt", all(texts::kPropNames)},
      {"fnt/unlockprop.fnt", {texts::kPropUnlocked}},
      {"fnt/tollgate2.fnt", {texts::kLevelLocked}},
      {"fnt/signin1.fnt", all(texts::kSigninDayTitles)},
      {"fnt/signin1.fnt", {texts::kCardGoldFormat, texts::kCardTaken, texts::kCardLater}},
      {"fnt/signin3.fnt", {texts::kSigninStreakFormat, texts::kSigninGoldUse}},
      {"fnt/chart.fnt", {texts::kScoreFormat}},
      {"ttf", all(texts::kVegetableHints)},
      {"ttf", all(texts::kMonsterCarry)},
      {"ttf", all(texts::kLoadingTips)},
      {"ttf", all(texts::kAboutLines)},
      {"ttf", {texts::kPropLockedFormat, texts::kDebugUserIdFormat}},
  };
  for (const auto& c : cases)
    for (const char* text : c.texts) EXPECT_TRUE(hasRow(c.font, text)) << c.font << ": " << text;
  // The tutorial's bubbles span two fonts: the hail's own line has its font.
  const auto bubbles = all(texts::kGuideBubbles);
  ASSERT_EQ(bubbles.size(), 17u);
  for (std::size_t i = 0; i + 1 < bubbles.size(); ++i) EXPECT_TRUE(hasRow("fnt/newGuide.fnt", bubbles[i])) << i;
  EXPECT_TRUE(hasRow("fnt/showHail.fnt", bubbles.back()));
}

// Every bubble of the tutorial's table shows a text of the table, in the
// font its bubble draws it with, so no lesson shows an empty bubble or
// letters its font lacks.
TEST_F(TextTable, EveryLessonBubbleIsARowOfTheFontItIsDrawnIn) {
  int bubbles = 0;
  for (const quvora::TutorialLevel& lesson : quvora::tutorialLevels())
    for (const quvora::TutorialStep& row : lesson.steps) {
      const int text = row.bubble.text;
      if (text < 0) continue;
      ++bubbles;
      ASSERT_LT(text, static_cast<int>(std::size(texts::kGuideBubbles))) << "step " << row.step;
      const char* font = Global::guideBubbleFont(text);
      EXPECT_TRUE(hasRow(font, texts::kGuideBubbles[text])) << "step " << row.step << ", " << font << ": " << text;
    }
  EXPECT_GT(bubbles, 0);
}

TEST_F(TextTable, LineBreaksReachTheCodeAsLineBreaks) {
  EXPECT_EQ(std::string(texts::kWeaponTooWeak), "武器伤害不足，是\n否更换更好的武器？");
  EXPECT_EQ(std::string(texts::kGuideBubbles[2]), "怒气值增长到一定\n程度后，你的\n攻击力会提高！");
}

TEST_F(TextTable, TheNameColumnIsNotPartOfAText) {
  for (const auto& [font, rows] : table_)
    for (const auto& text : rows) {
      EXPECT_EQ(text.find('\t'), std::string::npos) << font << ": " << text;
      EXPECT_FALSE(text.rfind("k", 0) == 0 && text.find("[]") != std::string::npos) << font << ": " << text;
    }
  resgen::TextTable parsed;
  std::vector<std::string> errors;
  const std::string path = ::testing::TempDir() + "texts_name_column.tsv";
  {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("font\ttext\tname\nttf\t一\\n二\tkOne\nttf\t三\tkList[]\nttf\t四\n", f);
    std::fclose(f);
  }
  ASSERT_TRUE(resgen::loadTexts(path, parsed, errors));
  EXPECT_EQ(parsed["ttf"], (std::vector<std::string>{"一\n二", "三", "四"}));
}

}  // namespace
