// Waves and spawning: story waves, endless rounds, the spawn of one monster and the boss banners.
// Not played yet: each rule only reports itself to the step observer.
#include "battle/GameLogic.h"

void GameLogic::initStoryMonster() { noteStep("initStoryMonster"); }
void GameLogic::initLessMonster() { noteStep("initLessMonster"); }
void GameLogic::randCreateEntry(float /*scale*/) { noteStep("randCreateEntry"); }
void GameLogic::waveMonsterback() { noteStep("waveMonsterback"); }
void GameLogic::showWaveDemonstration() { noteStep("showWaveDemonstration"); }
