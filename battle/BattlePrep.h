// The one set-up of a battle, whoever starts it: the loading screen once its
// textures are in, a developer's start straight into a level or an endless
// round, and the battle simulator. Each calls it right before the battle
// screen is built, so all three build the same battle from the same state.
#pragma once

#include <string>
#include <vector>

namespace quvora {

// The battle's sprite-frame lists (plist, texture), each named as the
// view-size folder names it.
inline constexpr int kBattleFrameListCount = 4;
extern const char* const battleFrameLists[kBattleFrameListCount][2];

// Adds the battle's sprite-frame lists to the sprite-frame cache. Their
// textures are loaded then if nobody loaded them before.
void addBattleFrameLists();

// The pictures a battle builds with beyond the loading list (texture-cache
// keys): the frame lists' pictures, the HUD's, the countdown's, the
// prop-unlock box's when the battle will open it at its start, and those of
// the lessons of its level. The loading screen asks for them after its list,
// so that neither the battle's first frame nor a lesson's decodes a picture.
std::vector<std::string> battlePicturesAhead(int mode, int level);

// Story level `level` (mode 0) or endless round `level` (any other mode):
// the game's mode (0 or 1), level, first wave and battle screen id, then the
// frame lists. Without a game only the frame lists are added.
void prepareBattle(int mode, int level);

}  // namespace quvora
