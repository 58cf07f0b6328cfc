// The start-up routines: they copy the play state from the settings store and
// the save files into the Game record and Global. The channel kind decides
// where they run: kind 0 runs both at every build of the main menu, kind 1
// reads the settings on the logo screen and loads the state at every build of
// the main menu, kind 2 runs both once, from the logo screen.
#pragma once

#include <string>

namespace quvora {

// The shop selections ("pid", "wid"), the star total and the two sound
// states; the season page goes back to 0 and the level to 1.
void loadStartupSettings();

// The rest, in this order: the prop, guide and unlock flags and the level and
// weapon records; a new held weapon ("weaponId") and the gold; the first-launch
// gold ("gameFirst"); the drop-chance table; the first-entry gifts
// ("firstEntry"); the low-spec flag; the battle flags cleared. Values changed
// in memory but never saved are replaced by the stored ones.
void loadStartupState();

// A surface of 479 px or less, or a user agent starting with "5860/Coolpad"
// (case-sensitive).
bool isLowSpecDevice(int screenHeight, const std::string& userAgent);

// The endless top five: reads "st_scoreInfo.txt" into Global::scoreInfos
// unless this process has read it already, so that a run's saves keep the
// stored entries. readScoreInfo reads it every time (the chart).
void readScoreInfoOnce();
void readScoreInfo();
// An endless run about to start: the stored top five read (once) and every
// entry marked finished, so none of them is taken for the run in progress.
void readScoresForEndlessRun();
// Tests: the next readScoreInfoOnce reads again.
void forgetScoreInfoRead();

}  // namespace quvora
