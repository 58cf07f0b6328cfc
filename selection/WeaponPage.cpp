#include "selection/WeaponPage.h"

#include "framework/Game.h"
#include "framework/qvMenu.h"
#include "widgets/ScrollView.h"

WeaponPage::WeaponPage() {
  if (game) game->weaponPage = this;
  TipPage::setCurrent(TipPage::kWeaponPage, this);
}

WeaponPage::~WeaponPage() {
  if (game) Game::unregister(game->weaponPage, this);
  TipPage::unset(TipPage::kWeaponPage, this);
}

WeaponPage* WeaponPage::create() { return engine::createWithInit(new WeaponPage()); }

bool WeaponPage::init() {
  if (!quvora::qvLayer::init()) return false;
  if (quvora::qvMenu* menu = quvora::qvMenu::create(-128)) addChild(menu, 0, kTagMenu);
  scrollView = ScrollView::create();
  if (scrollView) addChild(scrollView, 0);
  if (game) game->mallPageKind = 0;
  return true;
}

void WeaponPage::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
}

void WeaponPage::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
}
