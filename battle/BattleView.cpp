#include "battle/BattleView.h"

namespace quvora {

namespace {
BattleView* g_view = nullptr;
}

BattleView* BattleView::current() { return g_view; }

void BattleView::setCurrent(BattleView* view) { g_view = view; }

void BattleView::unset(const BattleView* view) {
  if (g_view == view) g_view = nullptr;
}

}  // namespace quvora
