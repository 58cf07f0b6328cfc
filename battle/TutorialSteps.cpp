// The lessons of story levels 1 and 2, one row for each step, read top to
// bottom as the player meets them. Positions are in the 800x480 design's
// points on the battle logic node, z its child order. The texts are rows of
// quvora::texts::kGuideBubbles; the comment above each row says what the
// step teaches.
#include "battle/TutorialSteps.h"

#include "framework/GameConstants.h"

namespace quvora {

namespace {

using enum TutorialCue;
using enum TutorialHold;
using enum TutorialBar;
using enum TutorialTouches;
using enum TutorialAbove;

// Level 1, at every play: the strike, the rage gauge, the roadblock, the hail.
constexpr TutorialStep kLevelOne[] = {
    // The first monster walks in: tap it to strike it.
    {.step = 0,
     .startsAt = {.cue = kSpawn, .wave = 1, .spawn = 0},
     .skipTo = 1,
     .dimZ = 1,
     .atFirstMonster = true,
     .bubble = {.text = 0, .at = {0, 0}, .z = 8},
     .hand = {.at = {30, -40}, .z = 8},
     .handUnderBubble = true,
     .spotlight = {670, 165},
     .hasSpotlight = true,
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kStrike},
     .next = 1,
     .strikeSound = true},
    // The battle plays on while the rage gauge fills.
    {.step = 1, .leftBy = {.cue = kRage, .wave = 1, .spawn = 2}, .next = 2},
    // The gauge explained: the fuller it is, the harder a tap strikes.
    {.step = 2,
     .dimZ = 2,
     .above = kRageGauge,
     .bubble = {.text = 2, .at = {80, 422}, .z = 3, .flip = true},
     .hand = {.at = {305, 360}, .z = 3},
     .hold = kStopped,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kBubbleTap},
     .next = 3},
    // The battle plays on to the end of wave 1.
    {.step = 3, .leftBy = {.cue = kLaterLesson}, .next = 4},
    // Wave 1 is over: the vegetables were kept safe.
    {.step = 4,
     .startsAt = {.cue = kWaveEnd, .wave = 1},
     .dimZ = 2,
     .bubble = {.text = 1, .at = {364, 94}, .z = 2},
     .hand = {.at = {300, 18}, .z = 2},
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kBubbleOnMap},
     .next = 5},
    // The battle plays on to the start of wave 2.
    {.step = 5, .leftBy = {.cue = kLaterLesson}, .next = 8},
    // Wave 2 brings a roadblock: press its button on the prop bar.
    {.step = 8,
     .startsAt = {.cue = kWaveStart, .wave = 2},
     .needsFreeTile = true,
     .skipTo = 11,
     .dimZ = 2,
     .prop = kRoadblock,
     .icon = {.cell = 3, .scale = 0.38f, .at = {40, 284}, .z = 2},
     .bubble = {.text = 4, .at = {48, 280}, .z = 8, .flip = true},
     .hand = {.at = {70, 250}, .z = 8},
     .spotlight = {40, 280},
     .hasSpotlight = true,
     .hold = kPaused,
     .bar = kOnlyProp,
     .touches = kKept,
     .leftBy = {.cue = kPropPress},
     .next = 9},
    // Put the roadblock on the lit tile: the monsters must walk round it.
    {.step = 9,
     .skipTo = 11,
     .dimZ = 2,
     .above = kTileHint,
     .bubble = {.text = 5, .at = {610, 140}, .z = 8},
     .hand = {.at = {642, 105}, .z = 8},
     .spotlight = {610, 150},
     .hasSpotlight = true,
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kHintTap},
     .next = 10,
     .touchGoesOn = true,
     .reportsProgress = 1},
    // Well placed: now hold the garden against the waves.
    {.step = 10,
     .dimZ = 2,
     .bubble = {.text = 6, .at = {610, 140}, .z = 2},
     .hand = {.at = {550, 60}, .z = 2},
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kBubbleTap},
     .next = 11},
    // The battle plays on to the tenth monster of wave 4.
    {.step = 11, .leftBy = {.cue = kLaterLesson}, .next = 90},
    // The monsters run too fast: freeze them with the hail, free for this lesson.
    {.step = 90,
     .startsAt = {.cue = kSpawn, .wave = 4, .spawn = 9},
     .skipTo = 91,
     .dimZ = 2,
     .prop = kHail,
     .icon = {.cell = 5, .scale = 0.48f, .at = {753, 207}, .z = 10},
     .bubble = {.text = 16, .at = {761, 212}, .z = 11},
     .hand = {.at = {785, 170}, .z = 11},
     .spotlight = {752, 207},
     .hasSpotlight = true,
     .hold = kPaused,
     .bar = kOnlyProp,
     .touches = kKept,
     .opensLocks = true,
     .leftBy = {.cue = kPropPress},
     .next = 91,
     .unlocksHail = true},
    // The lesson is over; the battle plays on.
    {.step = 91},
};

// Level 2, until the lesson has been seen once: the rain of fire.
constexpr TutorialStep kLevelTwo[] = {
    // Too many monsters: burn them with the rain of fire, free for this lesson.
    {.step = 12,
     .startsAt = {.cue = kSpawn, .wave = 1, .spawn = 10},
     .doneFlag = 0,
     .afterLevel = 1,
     .skipTo = 19,
     .dimZ = 2,
     .prop = kRainOfFire,
     .icon = {.cell = 7, .scale = 0.4f, .at = {753, 50}, .z = 2},
     .bubble = {.text = 7, .at = {761, 62}, .z = 8},
     .hand = {.at = {785, 20}, .z = 8},
     .spotlight = {752, 51},
     .hasSpotlight = true,
     .hold = kPaused,
     .bar = kOnlyProp,
     .touches = kKept,
     .leftBy = {.cue = kPropPress},
     .next = 13},
    // The rain falls; the battle's touches wait for the end of the wave.
    {.step = 13, .touches = kKept, .leftBy = {.cue = kWaveEnd}, .next = 14},
    // That was close: the strong prop saved the garden.
    {.step = 14,
     .dimZ = 2,
     .bubble = {.text = 8, .at = {270, 355}, .z = 2},
     .hand = {.at = {190, 295}, .z = 2},
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kBubbleTap},
     .next = 15},
    // The vegetables ask to be protected.
    {.step = 15,
     .dimZ = 2,
     .bubble = {.text = 9, .at = {270, 355}, .z = 2},
     .hand = {.at = {190, 295}, .z = 2},
     .hold = kPaused,
     .bar = kOff,
     .touches = kLeaveTest,
     .leftBy = {.cue = kBubbleTap},
     .next = 19},
    // The lesson is over; the battle plays on.
    {.step = 19},
};

// Level 1 keeps every touch before its first step (nothing may strike before
// the lesson points at the first monster); level 2 plays as any level until
// its lesson comes.
constexpr TutorialLevel kLevels[] = {
    {.level = 1, .firstStep = 0, .otherSteps = kKept, .steps = kLevelOne},
    {.level = 2, .firstStep = 12, .otherSteps = kBattle, .steps = kLevelTwo},
};

}  // namespace

const TutorialStep* TutorialLevel::find(int number) const {
  for (const TutorialStep& row : steps)
    if (row.step == number) return &row;
  return nullptr;
}

std::span<const TutorialLevel> tutorialLevels() { return kLevels; }

const TutorialLevel* tutorialLevel(int level) {
  for (const TutorialLevel& lesson : kLevels)
    if (lesson.level == level) return &lesson;
  return nullptr;
}

const TutorialStep* tutorialStepOfAnyLevel(int step) {
  for (const TutorialLevel& lesson : kLevels)
    if (const TutorialStep* row = lesson.find(step)) return row;
  return nullptr;
}

}  // namespace quvora
