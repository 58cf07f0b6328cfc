// The story tutorial of levels 1 and 2 as data: one row for each step, in
// battle/TutorialSteps.cpp, and one interpreter that plays them
// (battle/LogicTutorial.cpp). Global::guideStep holds the number of the step
// the player stands at; the numbers stay the ones the game has always used,
// as the runner's state file shows them and scripts wait for them.
//
// A step can begin in two ways: at a moment of the battle, whatever step was
// before (`startsAt`), or when the step before it is left (`leftBy`, `next`).
#pragma once

#include <span>

#include "engine/base/geometry.h"

namespace quvora {

// A moment of the battle or a touch of the player that begins or leaves a step.
enum class TutorialCue {
  kNever,        // nothing: the lesson is over
  kLaterLesson,  // a later step that begins at its own moment (its startsAt) takes over
  kStrike,       // a tap on the wave's first monster, its box widened by 30, inside the map
  kBubbleTap,    // a tap on the bubble
  kBubbleOnMap,  // a tap on the bubble where it lies over the map
  kHintTap,      // a tap on the placement hint of the lesson tile
  kPropPress,    // a press on the prop bar's button of the step's prop
  kRage,         // the rage gauge at kTutorialRage, looked at on every running frame
  kSpawn,        // a monster has spawned (spawnIndex is still that of its entry)
  kWaveStart,    // a story wave starts
  kWaveEnd,      // a story wave has ended (the wave number has not moved on yet)
};

// A cue with the wave and spawn it waits for.
struct TutorialMoment {
  TutorialCue cue = TutorialCue::kNever;
  int wave = 0;    // 0: any wave
  int spawn = -1;  // GameLogic::spawnIndex; -1: any
};

// What the battle does under the step.
enum class TutorialHold {
  kNone,     // it runs
  kPaused,   // the battle logic's scheduler and actions are held
  kStopped,  // isStopped is set but the node runs on (the gauge's flames burn)
};

// The prop bar under the step.
enum class TutorialBar {
  kOn,        // as in the battle
  kOff,       // its touch is off
  kOnlyProp,  // its touch is on, and every button but the step's prop is disabled
};

// Where the battle layer's touches go while the step waits: the battle touch
// holds the map, the monsters and the HUD's pause and mall buttons alike.
enum class TutorialTouches {
  kBattle,     // to the battle touch
  kKept,       // nowhere: the step waits for a prop press or a battle moment
  kLeaveTest,  // to the test of the touch that leaves the step (leftBy); nothing else
};

// What the step lifts above its dim layer while it shows.
enum class TutorialAbove {
  kNothing,
  kRageGauge,  // the rage bar to z 2, the gauge glass and the flames to z 3
  kTileHint,   // the placement hint of the lesson tile to z 2
};

// The bubble with a text of quvora::texts::kGuideBubbles (framework/qvTexts.h).
struct TutorialBubble {
  int text = -1;  // -1: no bubble
  engine::Vec2 at = {};
  int z = 0;
  bool flip = false;
};

struct TutorialHand {
  engine::Vec2 at = {};
  int z = 0;  // 0: no hand
};

// A cell of "prop.png" (3 x 3 cells): the prop the lesson gives.
struct TutorialIcon {
  int cell = -1;  // -1: no icon
  float scale = 1;
  engine::Vec2 at = {};
  int z = 0;
};

struct TutorialStep {
  int step = -1;  // the value of Global::guideStep

  // --- How it begins ---
  // The moment that sets the step whatever the step before (kNever: it only
  // follows the step before it).
  TutorialMoment startsAt = {};
  // A Game::newGuide flag: the step begins only while the flag is false, and
  // leaving it sets the flag and saves it.
  int doneFlag = -1;
  // The level that must be passed first (the prop bar refuses the prop before).
  int afterLevel = 0;
  // The lesson tile must be free of props and walls: the step leads to a
  // roadblock placed there.
  bool needsFreeTile = false;
  // Where the lesson goes on when the step cannot show (its monster, prop
  // button, hint or tile is missing, or its prop is locked).
  int skipTo = -1;

  // --- What it shows and holds ---
  int dimZ = 0;  // the dim layer's z; 0: none (a step that keeps the one before names its z too)
  TutorialAbove above = TutorialAbove::kNothing;
  int prop = -1;  // the prop asked for: given for the battle when none is held, its button the only one
  TutorialIcon icon = {};
  // Bubble and hand stand beside the wave's first monster: their points are
  // offsets from its body.
  bool atFirstMonster = false;
  TutorialBubble bubble = {};
  TutorialHand hand = {};
  bool handUnderBubble = false;  // the hand is put down before the bubble, so the bubble covers it
  engine::Vec2 spotlight = {};
  bool hasSpotlight = false;  // "guideMask.png" closing in on `spotlight`, at z 7
  TutorialHold hold = TutorialHold::kNone;
  TutorialBar bar = TutorialBar::kOn;
  TutorialTouches touches = TutorialTouches::kBattle;
  bool opensLocks = false;  // the prop bar lets every prop through its locks meanwhile

  // --- What leaves it ---
  TutorialMoment leftBy = {};
  int next = -1;
  bool touchGoesOn = false;  // the touch that leaves the step goes on to the battle touch
  bool strikeSound = false;  // the held weapon's sound as the strike lands
  int reportsProgress = 0;   // a tutorial milestone for the online service (0: none)
  bool unlocksHail = false;  // "isUnlockHail" stored, the hail button's cover and lock removed
};

// The lessons of one story level.
struct TutorialLevel {
  int level = 0;
  int firstStep = -1;
  // Touches at a step that is no row of this level (before the first step,
  // after a restart).
  TutorialTouches otherSteps = TutorialTouches::kKept;
  std::span<const TutorialStep> steps = {};

  const TutorialStep* find(int step) const;
};

// The rage gauge at which the rage lesson shows.
inline constexpr float kTutorialRage = 1.2f;
// The tile the roadblock lesson places its roadblock on.
inline constexpr int kLessonTileColumn = 8;
inline constexpr int kLessonTileRow = 4;

std::span<const TutorialLevel> tutorialLevels();
// The lessons of story level `level`; null for a level without any.
const TutorialLevel* tutorialLevel(int level);
// The row of a step number, whichever level it belongs to (step numbers are
// not shared between levels).
const TutorialStep* tutorialStepOfAnyLevel(int step);

}  // namespace quvora
