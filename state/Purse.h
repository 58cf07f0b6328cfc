// The player's gold and prop counts: their bounds, adds that saturate at
// them, reads from the settings store that hold them there, and purchases
// stored as one change.
//
// Gold lies in 0..kGoldMax and a prop count in 0..kPropCountMax wherever
// they are read or added to, so no value from a file or a long run can
// overflow a later sum.
//
// A purchase is all or nothing: what is bought and the gold it costs reach
// the disk in one change, and only then does the Game record change. buy()
// returns once its writes are on the disk (the writer's, see
// engine/platform/save_writer.h), so its box tells what is stored. When
// any write of it fails, nothing is charged or given, in memory or on disk,
// the caller is told so and shows kNotStoredText instead of its success.
#pragma once

#include <cstdint>
#include <string>

#include "framework/GameConstants.h"
#include "framework/qvTexts.h"

namespace quvora {

namespace purse {

constexpr int kGoldMax = 1000000000;
constexpr int kPropCountMax = 99999;

// The text of the message box for a purchase that could not be stored.
constexpr const char* kNotStoredText = quvora::texts::kNotStored;
// The text of the message box for props that would pass kPropCountMax.
constexpr const char* kOverLimitText = quvora::texts::kPropsOverLimit;

// `gold + amount` (or `count + amount`) held to the bounds; amounts may be
// negative.
int addGold(int gold, int64_t amount);
int addProps(int count, int64_t amount);

// The settings key of a prop kind's count: "prop%d".
std::string propKey(int kind);

// An int setting held to lo..hi: a value outside is clamped, with one log
// line naming the key and the stored text.
int readBounded(const std::string& key, int def, int lo, int hi);
// "gold" and "prop%d" from the settings store, held to their bounds.
int readGold();
int readPropCount(int kind);

struct Purchase {
  int cost = 0;                            // gold taken
  int props[quvora::kPropKindCount] = {};  // by prop kind, how many are added
  int weaponId = -1;                       // weapon whose record is saved as owned, and then held
};

// Stores the purchase as one change and then applies it to the Game record
// (gold, the prop count, the held weapon). False (logged with `who`) when
// the gold is short, when a prop count cannot take all it is given (a pack
// is sold whole or not at all), or when any write failed: then nothing
// changed, and the weapon record on disk is put back. `refusal`, when given,
// then gets the text of the box that tells the player why (kOverLimitText
// or kNotStoredText).
bool buy(const Purchase& purchase, const char* who, const char** refusal = nullptr);

}  // namespace purse

}  // namespace quvora
