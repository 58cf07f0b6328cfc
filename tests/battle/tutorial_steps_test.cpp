// The tutorial's table read as a graph: every row leads only to rows of its
// level, every row is reached from the level's first step, and a row says
// the same thing in each of its fields (a step waiting for a touch test is
// left by a touch, a prop press asks for a prop, ...). A broken row would
// strand the player at a paused battle, so the check itself is shown to fail
// on broken lessons.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/TutorialSteps.h"
#include "state/Records.h"

namespace {

using quvora::kGuideParts;
using quvora::TutorialBar;
using quvora::TutorialCue;
using quvora::TutorialHold;
using quvora::TutorialLevel;
using quvora::TutorialStep;
using quvora::TutorialTouches;

bool touchCue(TutorialCue cue) {
  return cue == TutorialCue::kStrike || cue == TutorialCue::kBubbleTap || cue == TutorialCue::kBubbleOnMap ||
         cue == TutorialCue::kHintTap;
}

// A row whose monster, tile, button, lock or hint may be missing goes on at
// skipTo instead.
bool canSkip(const TutorialStep& row) {
  return row.atFirstMonster || row.needsFreeTile || row.prop >= 0 || row.afterLevel > 0 ||
         row.above == quvora::TutorialAbove::kTileHint;
}

std::string at(const TutorialLevel& lesson, const TutorialStep& row) {
  return "level " + std::to_string(lesson.level) + " step " + std::to_string(row.step) + ": ";
}

// What is wrong with one level's lessons; empty when nothing is.
std::vector<std::string> faultsOf(const TutorialLevel& lesson) {
  std::vector<std::string> faults;
  std::map<int, std::vector<int>> leadsTo;
  std::set<int> numbers;
  for (const TutorialStep& row : lesson.steps) {
    const std::string here = at(lesson, row);
    if (!numbers.insert(row.step).second) faults.push_back(here + "a second row of the step");
    std::vector<int>& edges = leadsTo[row.step];
    if (row.leftBy.cue != TutorialCue::kNever) {
      if (!lesson.find(row.next)) faults.push_back(here + "leads to " + std::to_string(row.next) + ", no row");
      edges.push_back(row.next);
    }
    if (canSkip(row)) {
      if (!lesson.find(row.skipTo)) faults.push_back(here + "skips to " + std::to_string(row.skipTo) + ", no row");
      edges.push_back(row.skipTo);
    }
    if ((row.touches == TutorialTouches::kLeaveTest) != touchCue(row.leftBy.cue))
      faults.push_back(here + "its touch test and what leaves it disagree");
    if (row.leftBy.cue == TutorialCue::kPropPress && (row.prop < 0 || row.bar != TutorialBar::kOnlyProp))
      faults.push_back(here + "left by a prop press without its prop's button");
    if ((row.leftBy.cue == TutorialCue::kBubbleTap || row.leftBy.cue == TutorialCue::kBubbleOnMap) &&
        row.bubble.text < 0)
      faults.push_back(here + "left by a tap on a bubble it does not show");
    if (row.leftBy.cue == TutorialCue::kLaterLesson)
      if (const TutorialStep* later = lesson.find(row.next); later && later->startsAt.cue == TutorialCue::kNever)
        faults.push_back(here + "waits for step " + std::to_string(row.next) + ", which has no moment of its own");
    if (row.hold == TutorialHold::kNone && (row.bar != TutorialBar::kOn || row.dimZ > 0 || row.bubble.text >= 0))
      faults.push_back(here + "dims or holds input over a running battle");
    if (row.doneFlag >= kGuideParts) faults.push_back(here + "no such lesson flag");
  }
  if (!lesson.find(lesson.firstStep)) faults.push_back("level " + std::to_string(lesson.level) + ": no first step");

  std::set<int> reached;
  std::vector<int> todo = {lesson.firstStep};
  while (!todo.empty()) {
    const int s = todo.back();
    todo.pop_back();
    if (!reached.insert(s).second) continue;
    for (int next : leadsTo[s]) todo.push_back(next);
  }
  for (const TutorialStep& row : lesson.steps)
    if (!reached.count(row.step)) faults.push_back(at(lesson, row) + "not reached from the first step");
  return faults;
}

TEST(TutorialStepsTest, EveryStepLeadsToARowOfItsLevelAndIsReachedFromTheFirst) {
  std::set<int> numbers;
  ASSERT_EQ(quvora::tutorialLevels().size(), 2u);
  for (const TutorialLevel& lesson : quvora::tutorialLevels()) {
    EXPECT_EQ(faultsOf(lesson), std::vector<std::string>{}) << "level " << lesson.level;
    EXPECT_EQ(quvora::tutorialLevel(lesson.level), &lesson);
    // One number, one step: the prop bar asks for the step now without its level.
    for (const TutorialStep& row : lesson.steps) {
      EXPECT_TRUE(numbers.insert(row.step).second) << "step " << row.step << " on two levels";
      EXPECT_EQ(quvora::tutorialStepOfAnyLevel(row.step), &row);
    }
  }
  EXPECT_EQ(quvora::tutorialLevel(3), nullptr);
  EXPECT_EQ(quvora::tutorialStepOfAnyLevel(-1), nullptr) << "no step yet";
}

// The check on lessons with one broken row each: it must name the fault.
TEST(TutorialStepsTest, TheCheckFindsABrokenRow) {
  constexpr TutorialStep kDeadEnd[] = {
      {.step = 0, .leftBy = {.cue = TutorialCue::kWaveEnd}, .next = 7},
  };
  constexpr TutorialStep kUnreached[] = {
      {.step = 0, .leftBy = {.cue = TutorialCue::kWaveEnd}, .next = 1},
      {.step = 1},
      {.step = 2},
  };
  constexpr TutorialStep kTouchGoesAstray[] = {
      {.step = 0,
       .dimZ = 2,
       .bubble = {.text = 1, .at = {364, 94}, .z = 2},
       .hold = TutorialHold::kPaused,
       .bar = TutorialBar::kOff,
       .touches = TutorialTouches::kBattle,
       .leftBy = {.cue = TutorialCue::kBubbleTap},
       .next = 1},
      {.step = 1},
  };
  constexpr TutorialStep kWaitsForNothing[] = {
      {.step = 0, .leftBy = {.cue = TutorialCue::kLaterLesson}, .next = 1},
      {.step = 1},
  };
  constexpr TutorialStep kPressWithoutButton[] = {
      {.step = 0,
       .hold = TutorialHold::kPaused,
       .touches = TutorialTouches::kKept,
       .leftBy = {.cue = TutorialCue::kPropPress},
       .next = 1},
      {.step = 1},
  };
  constexpr TutorialStep kSkipsNowhere[] = {
      {.step = 0,
       .startsAt = {.cue = TutorialCue::kSpawn},
       .skipTo = 5,
       .atFirstMonster = true,
       .leftBy = {.cue = TutorialCue::kWaveEnd},
       .next = 1},
      {.step = 1},
  };
  struct Case {
    const char* what;
    TutorialLevel lesson;
    std::string fault;
  } cases[] = {
      {"a next step without a row", {.level = 1, .firstStep = 0, .steps = kDeadEnd}, "level 1 step 0: leads to 7"},
      {"a row nothing leads to", {.level = 1, .firstStep = 0, .steps = kUnreached}, "level 1 step 2: not reached"},
      {"a bubble step whose touches go to the battle",
       {.level = 1, .firstStep = 0, .steps = kTouchGoesAstray},
       "level 1 step 0: its touch test"},
      {"waiting for a step that never begins on its own",
       {.level = 1, .firstStep = 0, .steps = kWaitsForNothing},
       "level 1 step 0: waits for step 1"},
      {"a prop press with no prop", {.level = 1, .firstStep = 0, .steps = kPressWithoutButton}, "without its prop"},
      {"a skip to no row", {.level = 1, .firstStep = 0, .steps = kSkipsNowhere}, "level 1 step 0: skips to 5"},
      {"a first step without a row", {.level = 2, .firstStep = 12, .steps = kUnreached}, "level 2: no first step"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = faultsOf(c.lesson);
    bool named = false;
    for (const std::string& f : faults) named = named || f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << ::testing::PrintToString(faults);
  }
}

}  // namespace
