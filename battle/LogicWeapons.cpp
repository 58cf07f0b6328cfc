// Weapons in battle: the help offer when the plots run empty (a better
// weapon, else a pack of spells, else a pointer at the spell buttons), its
// purchase, the HUD icon and swing sheet following the held weapon, and the
// one-time trial of weapon 10 in the boss wave of the first level.
#include <cstdlib>
#include <string>

#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/truetype_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvTexts.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

constexpr int kTrialWeapon = 10;
constexpr float kTrialDelay = 9.0f;

void saveInt(const char* key, int value) {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt(key, value);
  store.flush();
}

// A battle box (the battle stopped and dimmed under it) with that text.
void openBox(int kind, const std::string& text) {
  TipLayerSingle::showInBattle(kind, quvora::utilStringFormat(2048, 1, "%s", text.c_str()));
}

}  // namespace

// --- The help offer -------------------------------------------------------------------

void GameLogic::decide_weapon() {
  Weapon* weapon = game->weapon;
  if (!weapon) return;
  engine::SettingsStore& store = engine::SettingsStore::instance();
  for (int i = 9; i >= 0; --i) {
    game->tollTip[i] = store.getBool(quvora::utilStringFormat(2048, 1, "tollTip%d", i), false);
    if (!game->tollTip[i]) continue;
    // Only a weapon above the held one is worth offering: the highest shown
    // tip can lag behind the held weapon (an unlock box never seen).
    if (i + 1 > weapon->weaponId) {
      weapon->suggestedId = i + 1;
      openBox(12, quvora::texts::kWeaponTooWeak);
      return;
    }
    break;
  }
  const int rain = game->propCount[6];
  const int lightning = game->propCount[7];
  if (rain + lightning < 1) {
    openBox(10, quvora::texts::kHardLevelBuyProps);
    return;
  }
  if (childWithTag(kTagHelpPointer)) return;
  if (lightning < 1)
    Global::handMove2(this, 785, 20, 2, kTagHelpPointer);  // at the rain of fire
  else
    Global::handMove2(this, 785, 95, 2, kTagHelpPointer);  // at the lightning
}

void GameLogic::purchaseWeapon() {
  noteStep("purchaseWeapon");
  Weapon* weapon = game->weapon;
  Global* global = Global::instance();
  if (!weapon) return;
  const int id = weapon->suggestedId;
  if (id < 1 || id >= kWeaponCount) {
    engine::log("battle: no weapon %d to equip or buy", id);
    return;
  }
  // Equip what the player owns; pay only for what they do not.
  if (global->weaponInfos && global->weaponInfos[id].owned) {
    weapon->weaponId = id;
    saveInt("weaponId", id);
    refreshWeapon();
    openBox(18, quvora::texts::kWeaponChanged);
    return;
  }
  if (weaponPriceTable[id] > game->gold) return;  // too little gold: the battle goes on
  if (!purse::buy({.cost = weaponPriceTable[id], .weaponId = id}, "battle weapon offer")) {
    openBox(18, purse::kNotStoredText);
    return;
  }
  refreshWeapon();
  char* name = Weapon::getName(id);
  const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kBoughtFormat, name ? name : "");
  std::free(name);
  openBox(18, text);
}

void GameLogic::refreshWeapon() {
  const int id = Weapon::validId(game->weapon ? game->weapon->weaponId : 0);
  if (weaponIcon) {
    weaponIcon->removeFromParent(true);
    weaponIcon = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, id));
    weaponIcon->setScale(0.4f);
    weaponIcon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const float h = static_cast<float>(Global::instance()->hudCellSize / 2);
    const engine::Vec2 p = propButtonPoints[3];
    weaponIcon->setPosition(engine::Vec2(p.x + h, p.y + h + 74));
    addChild(weaponIcon, 0);
  }
  const int sheet = Weapon::sheetOf(id);
  if (weaponBatch) {
    if (engine::Texture* texture = quvora::loadViewImage(Weapon::sheetName(sheet))) weaponBatch->setTexture(texture);
  }
  for (int other = 1; other <= 3; ++other)
    if (other != sheet) engine::TextureCache::instance().remove(quvora::viewImagePath(Weapon::sheetName(other)));
}

// --- The level-1 trial -------------------------------------------------------------------

void GameLogic::tryWeapon(float dt) {
  noteStep("tryWeapon");
  trialTimer += dt;
  Weapon* weapon = game->weapon;
  if (trialTimer < kTrialDelay || !weapon || weapon->weaponId == kTrialWeapon || trialShown || weapon->isSwinging)
    return;
  if (game->gameMode != 0 || game->level != 1 || game->waveNumber != 6) return;
  // Never over an ended or halted battle.
  if (isStopped || game->battleStatus != 0) return;

  showTrialBox();
}

void GameLogic::showTrialBox() {
  trialShown = true;
  // The box is modal: no strike and no HUD button while it is up.
  stopBattle(Cover::kTrial);

  engine::Sprite* box = createViewImageSprite("tipWindow.png");
  box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  box->setPosition(engine::Vec2(400, 240));
  addChild(box, 2, kTagTrialBox);

  engine::TrueTypeLabel* text = engine::TrueTypeLabel::create(quvora::texts::kTryBetterWeapon, "Arail", 20);
  text->setColor(engine::Rgb{0, 0, 0});
  text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  text->setPosition(engine::Vec2(179, 185));
  box->addChild(text);

  engine::Sprite* picture =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, kTrialWeapon));
  picture->setScale(0.7f);
  picture->setAnchorPoint(engine::Vec2(0, 0));
  picture->setPosition(engine::Vec2(130, 70));
  box->addChild(picture);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  box->addChild(menu, 0, TipLayerSingle::kTagMenu);
  if (engine::TwoImageMenuItem* ok = createColumnMenuItem(this, &GameLogic::trialMenuCallback, 1,
                                                          quvora::loadViewImage("sureOrcancel.png"), 2, 0)) {
    ok->setAnchorPoint(engine::Vec2(0, 0));
    ok->setPosition(engine::Vec2(116, 30));
    menu->addChild(ok);
  } else {
    // Without its button the box could never close: the trial starts at once.
    engine::log("battle: the trial box has no OK button; the trial weapon is handed over");
    replaceWeapon(nullptr);
  }
}

void GameLogic::trialMenuCallback(engine::Ref* sender) { replaceWeapon(dynamic_cast<engine::Node*>(sender)); }

void GameLogic::replaceWeapon(engine::Node* /*node*/) {
  removeChildWithTag(kTagTrialBox, true);
  resumeBattle(Cover::kTrial);
  // For this battle only: neither saved nor owned, and the HUD icon stays.
  if (game->weapon) game->weapon->weaponId = kTrialWeapon;
  engine::TextureCache& cache = engine::TextureCache::instance();
  cache.remove(quvora::viewImagePath(Weapon::sheetName(1)));
  cache.remove(quvora::viewImagePath(Weapon::sheetName(2)));
  // The one swing batch takes the third sheet (no second batch is left over).
  if (engine::Texture* sheet = quvora::loadViewImage(Weapon::sheetName(3))) {
    if (!weaponBatch) {
      weaponBatch = engine::SpriteBatch::createWithTexture(sheet, 16);
      addChild(weaponBatch, 2);
    }
    weaponBatch->setTexture(sheet);
  }
}

}  // namespace quvora
