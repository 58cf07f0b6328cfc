// What the mall does to a battle lying under it: the prop counts beside the
// prop bar redrawn after a pack is bought, the HUD weapon icon replaced after
// a weapon is equipped, and the swing sheet matched to the held weapon when
// the mall closes. Each does nothing (quietly) without a live battle logic.
#pragma once

namespace quvora {

class GameLogic;

namespace MallBattle {

// The battle logic of the live battle layer, or null.
GameLogic* liveLogic();
// Whether a live battle lies under a mall opened with `code`: the battle HUD
// (1) or the pause dialog over it (3). The result overlay (4) is left alone,
// the battle below it being over.
bool battleUnder(int code);

// GameLogic::drawPropDigtal.
void redrawPropCounts();
// The icon, when there is one, becomes the held weapon's cell of
// "sweapon.png" at scale 0.4, centred on the top slot of the prop bar's left
// column (GameLogic::propButtonPoints[3]) moved by (h, h + 74), h being half
// a HUD cell.
void refreshWeaponIcon();
// GameLogic::weaponBatch takes the held weapon's swing sheet; the two other
// sheets leave the texture cache.
void reloadSwingSheet();

}  // namespace MallBattle

}  // namespace quvora
