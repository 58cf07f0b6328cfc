// The held weapon and the weapon tables shared by the battle, the shop, the
// weapon pick screen, the message boxes and the result screen.
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "state/Records.h"

namespace engine {
class Sprite;
}

namespace quvora {

extern const int weaponDamageTable[kWeaponCount];
extern const int weaponPriceTable[kWeaponCount];
extern const int weaponUnlockLevelTable[kWeaponCount];

class Weapon : public engine::Ref {
 public:
  Weapon() = default;
  ~Weapon() override = default;

  // malloc'd UTF-8 name of weapon 0..10 (empty for any other id); the caller
  // frees it.
  static char* getName(int id);
  // A stored id outside 0..10 (a hand-edited or corrupt setting) is read as 0.
  static int validId(int id) { return id >= 0 && id < kWeaponCount ? id : 0; }
  // The swing sheet of a weapon: 1 for 0..3, 2 for 4..7, 3 for 8..10.
  static int sheetOf(int id) { return id <= 3 ? 1 : id <= 7 ? 2 : 3; }
  // "allweapon<sheet>.png".
  static const char* sheetName(int sheet);

  // Puts swingSprite at the point + (30, 38).
  void setWeaponPos(engine::Vec2 point);

  int weaponId = 0;     // the held weapon 0..10
  int suggestedId = 0;  // the weapon proposed by the last help offer
  bool isSwinging = false;
  engine::Vec2 tapPoint;
  engine::Sprite* swingSprite = nullptr;  // owned by GameLogic::weaponBatch
};

}  // namespace quvora
