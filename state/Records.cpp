#include "state/Records.h"

namespace quvora {

PassInfo defaultPass(int index) {
  PassInfo r;
  r.level = index + 1;
  // Only the first record starts open; stars and gold keep their zeros.
  r.unlocked = index == 0 ? 1 : 0;
  return r;
}

WeaponInfo defaultWeapon(int index) {
  WeaponInfo r;
  r.id = index;
  r.owned = index == 0 ? 1 : 0;
  return r;
}

void defaultPassInfo(PassInfo* records, int count) {
  for (int i = 0; i < count; ++i) records[i] = defaultPass(i);
}

void defaultWeaponInfo(WeaponInfo* records, int count) {
  for (int i = 0; i < count; ++i) records[i] = defaultWeapon(i);
}

void defaultScoreInfo(ScoreInfo* records, int count) {
  for (int i = 0; i < count; ++i) records[i] = ScoreInfo();
}

}  // namespace quvora
