// The about panel (its lines, the wrapping disclaimer, closing over a main
// menu that keeps running) and the score chart (which records it lists,
// where, and its close path).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/text/bitmap_label.h"
#include "engine/text/truetype_label.h"
#include "extras/About.h"
#include "extras/Chart.h"
#include "panels_fixture.h"

using quvora::About;
using quvora::Chart;
using quvora::ScoreInfo;

namespace {

using engine::Vec2;
using panels::all;
using panels::PanelTest;

using AboutPanelTest = PanelTest;

// The sixth line is the disclaimer, the one text expected to wrap; the other five must each fit
// About::kLineWidth on a single line.
TEST_F(AboutPanelTest, LinesStandAtTheirPitchAndTheDisclaimerWrapsDownward) {
  About* a = open<About>("About", kMainMenu, false, false);
  ASSERT_NE(a, nullptr);
  const auto labels = all<engine::TrueTypeLabel>(a);
  ASSERT_EQ(labels.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const engine::Rect box = labels[i]->boundingBox();
    EXPECT_EQ(box.minX(), 150);
    // The top edge keeps the pitch: 375 for the first line, 341 for the second, 205 for the
    // disclaimer. The bottom edge would depend on how many lines a text wraps to.
    EXPECT_EQ(box.maxY(), 375 - 34 * i);
    EXPECT_EQ(labels[i]->getString(), About::lines[i]);
    EXPECT_LE(box.size.width, About::kLineWidth);
    EXPECT_EQ(labels[i]->getLines().size() > 1, i == 5);
  }
  // With its top pinned above, a single-line disclaimer would end about 34 below the line before
  // it. Ending lower than that shows that the extra lines grow downward.
  EXPECT_LT(labels[5]->boundingBox().minY(), labels[4]->boundingBox().minY() - 34);
}

TEST_F(AboutPanelTest, BackHandsBackAtOnceWhileTheMainMenuKeptMoving) {
  engine::Node* light = engine::Node::create();
  opener->addChild(light);
  // An endless action on a child of the opener stands in for the menu's own motion; it would stop
  // turning if the panel paused its opener.
  light->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90)));
  About* a = open<About>("About", kMainMenu, false, false);
  ASSERT_NE(a, nullptr);
  // Read after open(), which already steps a frame, so the growth checked below happens with the
  // panel up.
  const float before = light->getRotation();
  fx.advance(0.5);
  EXPECT_GT(light->getRotation(), before);
  tapOn(item(a, About::kTagBack));
  // tapOn() steps just one frame after the tap, so the panel must leave without a slide.
  EXPECT_FALSE(onStage(a));
  EXPECT_EQ(mainMenu.enabled, 1);
  EXPECT_EQ(played("tone/btn.mp3"), 1);
}

TEST_F(AboutPanelTest, Screenshot) {
  About* a = nullptr;
  screenshot(
      "extras_about_panel.png", [&] { a = open<About>("About", kMainMenu, false, false); },
      [&](qvtest::ScreenCapture& capture) {
        capture.expectPlaced({{"the background", childAt(a, 0), {0, 0}, {0, 0}},
                              {"the back button", item(a, About::kTagBack), {746, 480 - 3}, {0, 1}}});
        // The six lines by their top left corners, 34 points apart.
        for (int i = 0; i < 6; ++i)
          capture.expectPlaced({{"a line", childAt(a, 1 + i), {150, 375 - 34.0f * i}, {0, 1}, 0.03f}});
      });
}

class ChartPanelTest : public PanelTest {
 protected:
  Chart* openChart(bool slide = false) { return open<Chart>("Chart", kMainMenu, true, slide); }
  // Slots after the given records get default ones, so a shorter list shows nothing left from an
  // earlier case. Pass at most kRows records.
  void setScores(const std::vector<ScoreInfo>& records) {
    int i = 0;
    for (const ScoreInfo& r : records) global->scoreInfos[i++] = r;
    for (; i < Chart::kRows; ++i) global->scoreInfos[i] = ScoreInfo{};
  }
  // The default date shows as "2014.3.21": month and day are not padded with zeros.
  static ScoreInfo rec(int score, int y = 2014, int m = 3, int d = 21) {
    ScoreInfo r;
    r.score = score;
    r.year = y;
    r.month = m;
    r.day = d;
    return r;
  }
};

// The leading run of records with a score of at least 1, in table order.
TEST_F(ChartPanelTest, ListsTheLeadingPositiveScoresInOrder) {
  struct Row {
    const char* what;
    std::vector<ScoreInfo> records;
    std::vector<std::string> texts;  // score, date, score, date ...
  } rows[] = {
      {"five zeros", {}, {}},
      {"a zero ends the list", {rec(900), rec(0), rec(500)}, {"900", "2014.3.21"}},
      {"so does a negative score", {rec(900), rec(-7), rec(500)}, {"900", "2014.3.21"}},
      {"no leading zeros", {rec(12, 2014, 1, 9)}, {"12", "2014.1.9"}},
      {"a corrupt date shows as it is", {rec(5, -1, 13, 99)}, {"5", "-1.13.99"}},
      {"five rows",
       {rec(900), rec(800), rec(700), rec(600), rec(1, 2013, 12, 31)},
       {"900", "2014.3.21", "800", "2014.3.21", "700", "2014.3.21", "600", "2014.3.21", "1", "2013.12.31"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    setScores(r.records);
    Chart* c = openChart();
    ASSERT_NE(c, nullptr);
    const auto labels = all<engine::BitmapLabel>(c);
    ASSERT_EQ(labels.size(), r.texts.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i]->getString(), r.texts[i]);
      // Score and date share a row, so the integer division pairs them: labels 0 and 1 stand at
      // 305, labels 2 and 3 at 249.
      const float y = 305 - 56.0f * static_cast<float>(i / 2);
      EXPECT_EQ(labels[i]->getPosition(), Vec2(i % 2 == 0 ? 367.5f : 545.5f, y));
    }
    // Only the full table has ten labels; its last row stands at 305 - 4 * 56 = 81.
    if (labels.size() == 10) {
      EXPECT_EQ(labels[9]->getPositionY(), 81);
    }
    c->removeFromParent();
    // The dim layer is a child of the opener too; without this, one more would pile up for each
    // case.
    opener->removeAllChildren();
    fx.step();
  }
}

TEST_F(ChartPanelTest, BackSlidesUpThenHandsBackToTheMainMenu) {
  setScores({rec(300)});
  Chart* c = openChart(/*slide=*/true);
  ASSERT_NE(c, nullptr);
  tapOn(item(c, Chart::kTagBack));  // still sliding in: off
  EXPECT_EQ(played("tone/btn.mp3"), 0);
  // Longer than the 0.2 second slide, so panelArrived() has switched the menu on.
  fx.advance(0.3);
  tapOn(item(c, Chart::kTagBack));
  fx.step();
  tapOn(item(c, Chart::kTagBack));  // sliding out: off
  EXPECT_EQ(played("tone/btn.mp3"), 1);
  // Panel and dim layer both stay until the slide out ends; only then does the main menu get
  // control.
  EXPECT_TRUE(onStage(c));
  EXPECT_NE(opener->childWithTag(1000), nullptr);
  fx.advance(0.3);
  EXPECT_FALSE(onStage(c));
  EXPECT_EQ(opener->childWithTag(1000), nullptr);
  EXPECT_EQ(mainMenu.enabled, 1);
}

TEST_F(ChartPanelTest, Screenshot) {
  Chart* c = nullptr;
  screenshot(
      "extras_chart_panel.png",
      [&] {
        setScores({rec(12850, 2014, 1, 9), rec(9200, 2013, 12, 24), rec(4100), rec(960, 2014, 2, 2), rec(15)});
        c = openChart(true);
      },
      [&](qvtest::ScreenCapture& capture) {
        capture.expectPlaced({{"the background", childAt(c, 0), {96, 480}, {0, 1}},
                              {"the back button", item(c, Chart::kTagBack), {657, 480 - 21}, {0, 1}}});
        // Score and date of each row centred on fixed points, 56 apart.
        for (int i = 0; i < Chart::kRows; ++i)
          capture.expectPlaced({{"a score", childAt(c, 2 + 2 * i), {367.5f, 305 - 56.0f * i}, {0.5f, 0.5f}},
                                {"a date", childAt(c, 3 + 2 * i), {545.5f, 305 - 56.0f * i}, {0.5f, 0.5f}}});
      });
}

}  // namespace
