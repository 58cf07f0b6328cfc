// The tables behind the story waves and the endless rounds.
#pragma once

#include "framework/GameConstants.h"

namespace quvora {

// Columns of a wave or round row.
enum WaveColumn { kWaveCount = 2, kWaveHitPoints = 3, kWaveSpeed = 4, kWaveInterval = 5, kWaveGold = 6 };

// Row [level - 1][wave - 1].
extern const float storyWaveTable[quvora::kStoryLevels][6][7];
// Row [round - 1].
extern const float endlessRoundTable[100][7];
// The three monster kinds (1-based) each story level draws from; level 32
// draws from lastLevelMonsterTypes instead (its row here is not used).
extern const int levelMonsterTypes[quvora::kStoryLevels][3];
extern const int lastLevelMonsterTypes[4];
// The boss kind (1-based) of each story level's sixth wave.
extern const int bossTypeTable[quvora::kStoryLevels];

}  // namespace quvora
