#include "state/Weapon.h"

#include <cstdlib>
#include <cstring>

#include "engine/scene/sprite.h"
#include "framework/qvTexts.h"

namespace quvora {

// Damage does not rise steadily with the id: weapon 4 has 148, weapon 5 only 133.
const int weaponDamageTable[kWeaponCount] = {5, 69, 104, 115, 148, 133, 185, 124, 142, 173, 246};
const int weaponPriceTable[kWeaponCount] = {0, 0, 600, 1200, 2800, 3800, 5600, 8800, 12000, 18000, 24000};
const int weaponUnlockLevelTable[kWeaponCount] = {0, 1, 3, 5, 7, 10, 13, 16, 19, 22, 26};

namespace {
const char* const (&kNames)[kWeaponCount] = quvora::texts::kWeaponNames;
}

// The empty fallback is duplicated too, so callers free every result alike.
char* Weapon::getName(int id) {
  const char* name = id >= 0 && id < kWeaponCount ? kNames[id] : "";
  return strdup(name);
}

const char* Weapon::sheetName(int sheet) {
  switch (sheet) {
    case 1:
      return "allweapon1.png";
    case 2:
      return "allweapon2.png";
    default:
      return "allweapon3.png";
  }
}

// Does nothing without a sprite; point (100, 50) gives (130, 88).
void Weapon::setWeaponPos(engine::Vec2 point) {
  if (swingSprite) swingSprite->setPosition(point + engine::Vec2(30, 38));
}

}  // namespace quvora
