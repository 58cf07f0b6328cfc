#include "state/TipHosts.h"

namespace quvora {

namespace {
TipBattle* g_battle = nullptr;
TipPage* g_pages[2] = {};

// Kinds index g_pages, so others are refused.
bool validKind(TipPage::Kind kind) { return kind == TipPage::kWeaponPage || kind == TipPage::kPropPage; }
}  // namespace

TipBattle* TipBattle::current() { return g_battle; }

void TipBattle::setCurrent(TipBattle* battle) { g_battle = battle; }

void TipBattle::unset(const TipBattle* battle) {
  // A newer battle may have registered already; it must stay.
  if (g_battle == battle) g_battle = nullptr;
}

TipPage* TipPage::current(Kind kind) { return validKind(kind) ? g_pages[kind] : nullptr; }

void TipPage::setCurrent(Kind kind, TipPage* page) {
  if (validKind(kind)) g_pages[kind] = page;
}

void TipPage::unset(Kind kind, const TipPage* page) {
  if (validKind(kind) && g_pages[kind] == page) g_pages[kind] = nullptr;
}

}  // namespace quvora
