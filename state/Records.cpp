#include "state/Records.h"

void defaultPassInfo(PassInfo* records, int count) {
  for (int i = 0; i < count; ++i) {
    records[i] = PassInfo();
    records[i].level = i + 1;
    records[i].unlocked = i == 0 ? 1 : 0;
  }
}

void defaultWeaponInfo(WeaponInfo* records, int count) {
  for (int i = 0; i < count; ++i) {
    records[i] = WeaponInfo();
    records[i].id = i;
    records[i].owned = i == 0 ? 1 : 0;
  }
}

void defaultScoreInfo(ScoreInfo* records, int count) {
  for (int i = 0; i < count; ++i) records[i] = ScoreInfo();
}
