#include "state/Purse.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Records.h"
#include "state/Weapon.h"

namespace quvora {

namespace purse {
namespace {

int saturate(int value, int64_t amount, int most) {
  // Any amount beyond the whole range ends at a bound; held to it first, the
  // sum cannot overflow.
  constexpr int64_t kRange = int64_t{1} << 33;
  const int64_t sum = static_cast<int64_t>(value) + std::clamp<int64_t>(amount, -kRange, kRange);
  return static_cast<int>(std::clamp<int64_t>(sum, 0, most));
}

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

// The weapon records, on the disk before this returns even while frames run:
// the purchase's box tells the player what is stored.
bool saveWeaponsDurably(Global* global) {
  bool stored = false;
  const bool handed = FileUtil::instance()->saveWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount,
                                                           [&stored](bool ok) { stored = ok; });
  engine::SaveWriter::instance().waitAll();
  return handed && stored;
}

}  // namespace

int addGold(int gold, int64_t amount) { return saturate(gold, amount, kGoldMax); }
int addProps(int count, int64_t amount) { return saturate(count, amount, kPropCountMax); }

std::string propKey(int kind) {
  char key[16];
  std::snprintf(key, sizeof key, "prop%d", kind);
  return key;
}

int readBounded(const std::string& key, int def, int lo, int hi) {
  const int v = store().getInt(key, def);
  if (v >= lo && v <= hi) return v;
  const int held = std::clamp(v, lo, hi);
  engine::log(engine::LogLevel::kWarning, "settings: \"%s\" = \"%s\" lies outside %d..%d; %d is used", key.c_str(),
              store().getString(key).c_str(), lo, hi, held);
  return held;
}

int readGold() { return readBounded("gold", 0, 0, kGoldMax); }
int readPropCount(int kind) { return readBounded(propKey(kind), 0, 0, kPropCountMax); }

bool buy(const Purchase& p, const char* who, const char** refusal) {
  if (refusal) *refusal = kNotStoredText;
  Game* g = Game::getInstance();
  if (!g) {
    engine::log("%s: no Game record; nothing bought", who);
    return false;
  }
  if (p.cost < 0 || p.cost > g->gold) {
    engine::log("%s: %d gold asked, %d held; nothing bought", who, p.cost, g->gold);
    return false;
  }
  for (int k = 0; k < kPropKinds; ++k) {
    // Charged in full, given in full: a count that would stop at its bound
    // would take gold for props never given.
    if (p.props[k] > 0 && static_cast<int64_t>(g->propCount[k]) + p.props[k] > kPropCountMax) {
      engine::log("%s: %d more of prop %d would pass its largest count %d (%d held); nothing bought, no gold taken",
                  who, p.props[k], k, kPropCountMax, g->propCount[k]);
      if (refusal) *refusal = kOverLimitText;
      return false;
    }
  }
  Global* global = Global::instance();
  const bool weapon = p.weaponId >= 0 && p.weaponId < kWeaponCount;
  if (weapon && !global->weaponInfos) {
    engine::log("%s: no weapon records; weapon %d not bought", who, p.weaponId);
    return false;
  }

  // The weapon record first: a failed write then costs nothing.
  uint8_t wasOwned = 0;
  if (weapon) {
    wasOwned = global->weaponInfos[p.weaponId].owned;
    global->weaponInfos[p.weaponId].owned = 1;
    if (!saveWeaponsDurably(global)) {
      global->weaponInfos[p.weaponId].owned = wasOwned;
      engine::log(engine::LogLevel::kError, "%s: file write error: weapon %d not stored; nothing bought, no gold taken",
                  who, p.weaponId);
      return false;
    }
  }

  const int gold = g->gold - p.cost;
  int counts[kPropKinds];
  for (int k = 0; k < kPropKinds; ++k) counts[k] = addProps(g->propCount[k], p.props[k]);
  bool stored = false;
  {
    engine::SettingsStore::Batch change(store());
    store().setInt("gold", gold);
    for (int k = 0; k < kPropKinds; ++k) store().setInt(propKey(k), counts[k]);
    if (weapon) store().setInt("weaponId", p.weaponId);
    store().flush();
    stored = change.commitDurably();  // a failed one has put the old values back
  }
  if (!stored) {
    if (weapon) {
      global->weaponInfos[p.weaponId].owned = wasOwned;
      if (!saveWeaponsDurably(global))
        engine::log(engine::LogLevel::kError, "%s: the record of weapon %d could not be put back on disk", who,
                    p.weaponId);
    }
    engine::log(engine::LogLevel::kError, "%s: file write error: the purchase was not stored; nothing charged or given",
                who);
    return false;
  }

  g->gold = gold;
  for (int k = 0; k < kPropKinds; ++k) g->propCount[k] = counts[k];
  if (weapon) {
    if (!g->weapon) {
      Weapon* held = new Weapon();
      g->setWeapon(held);
      held->release();
    }
    g->weapon->weaponId = p.weaponId;
  }
  return true;
}

}  // namespace purse

}  // namespace quvora
