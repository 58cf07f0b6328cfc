// The game's shared numbers: the battle map's place and tile, the story's
// levels and seasons, the score chart's rows and the prop kinds. Everything
// that needs one of them reads it from here, so a newcomer finds each number
// once and a change cannot miss a copy.
#pragma once

namespace quvora {

// The battle map stands this far right of the battle layer's origin: a map
// point (x, y) is the battle-layer point (x + kMapOffsetX, y). The map covers
// x 100..700 and y 0..420 of the 800x480 design.
inline constexpr float kMapOffsetX = 100.0f;
// One map tile, square, in design points.
inline constexpr int kTileSize = 60;
// The map's 10 x 7 tiles in battle-layer points.
inline constexpr float kMapWidth = 10.0f * kTileSize;
inline constexpr float kMapHeight = 7.0f * kTileSize;
// A battle-layer point on the map, its edges included.
constexpr bool onMap(float x, float y) {
  return x >= kMapOffsetX && x <= kMapOffsetX + kMapWidth && y >= 0 && y <= kMapHeight;
}

// The story: 32 levels, 8 to a season, spring first.
inline constexpr int kStoryLevels = 32;
inline constexpr int kLevelsPerSeason = 8;
inline constexpr int kSeasons = kStoryLevels / kLevelsPerSeason;
// The season (0 spring .. 3 winter) of story level 1..32. Levels outside
// give a number outside 0..3; callers that index with it check it.
constexpr int seasonOf(int level) { return (level - 1) / kLevelsPerSeason; }
// The last level of a season (8, 16, 24, 32 and on).
constexpr bool endsSeason(int level) { return level >= kLevelsPerSeason && level % kLevelsPerSeason == 0; }

// The score chart: the best endless results kept and shown.
inline constexpr int kChartRows = 5;

// The prop kinds, as the prop bar, the mall, the saves ("prop<kind>") and the
// ground props number them. The first four are placed on the map, the other
// four are cast.
enum PropKind : int {
  kTrap = 0,
  kSpikes = 1,
  kBomb = 2,
  kRoadblock = 3,
  kRagePotion = 4,
  kHail = 5,
  kRainOfFire = 6,
  kLightning = 7,
};
inline constexpr int kPropKindCount = 8;
inline constexpr int kGroundPropKinds = kRoadblock + 1;

}  // namespace quvora
