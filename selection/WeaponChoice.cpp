#include "selection/WeaponChoice.h"

namespace quvora {

namespace {
WeaponChoice* g_choice = nullptr;
}  // namespace

WeaponChoice* WeaponChoice::current() { return g_choice; }

void WeaponChoice::setCurrent(WeaponChoice* choice) { g_choice = choice; }

void WeaponChoice::unset(const WeaponChoice* choice) {
  if (g_choice == choice) g_choice = nullptr;
}

}  // namespace quvora
