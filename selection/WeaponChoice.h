// What the mall's weapon page needs of a weapon-selection layer lying under
// it: the layer registers here while it exists, and the page gives its input
// back, refreshes its badges and redraws its gold counter through it.
#pragma once

namespace quvora {

class WeaponChoice {
 public:
  virtual ~WeaponChoice() = default;

  // The layer's menu and its weapon list take touches again.
  virtual void enableMenu() = 0;
  // The big picture, the name and the card badges follow the held weapon.
  virtual void setSign() = 0;
  // The layer's gold counter (tags from 2000) shows `gold`.
  virtual void showGold(int gold) = 0;

  // The layer alive now, or null.
  static WeaponChoice* current();
  static void setCurrent(WeaponChoice* choice);
  // Forgets `choice` when it is still the current one (its destructor).
  static void unset(const WeaponChoice* choice);
};

}  // namespace quvora
