#include "selection/MallBattle.h"

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "engine/assets/texture_cache.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace MallBattle {

namespace {
int heldWeapon() { return Weapon::validId(game && game->weapon ? game->weapon->weaponId : 0); }
}  // namespace

GameLogic* liveLogic() { return game && game->gameLayer ? game->gameLayer->gameLogic : nullptr; }

bool battleUnder(int code) { return code == 1 || code == 3; }

void redrawPropCounts() {
  if (GameLogic* logic = liveLogic()) logic->drawPropDigtal();
}

void refreshWeaponIcon() {
  GameLogic* logic = liveLogic();
  if (!logic || !logic->weaponIcon) return;
  logic->weaponIcon->removeFromParent(true);
  engine::Sprite* icon =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, heldWeapon()));
  icon->setScale(0.4f);
  icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  const float h = static_cast<float>(Global::instance()->hudCellSize / 2);
  const engine::Vec2 slot = logic->propButtonPoints[3];
  icon->setPosition(engine::Vec2(slot.x + h, slot.y + h + 74));
  logic->addChild(icon, 0);
  // The old icon has left the tree, so the pointer must move to the new one for the next refresh.
  logic->weaponIcon = icon;
}

void reloadSwingSheet() {
  GameLogic* logic = liveLogic();
  if (!logic || !logic->weaponBatch) return;
  const int sheet = Weapon::sheetOf(heldWeapon());
  // The batch takes its new sheet before the others leave the cache.
  logic->weaponBatch->setTexture(quvora::loadViewImage(Weapon::sheetName(sheet)));
  for (int other = 1; other <= 3; ++other)
    if (other != sheet) engine::TextureCache::instance().remove(quvora::viewImagePath(Weapon::sheetName(other)));
}

}  // namespace MallBattle

}  // namespace quvora
