#include "selection/PropPage.h"

#include "framework/Game.h"
#include "framework/qvMenu.h"
#include "widgets/ScrollView.h"

PropPage::PropPage() {
  if (game) game->propPage = this;
  TipPage::setCurrent(TipPage::kPropPage, this);
}

PropPage::~PropPage() {
  if (game) Game::unregister(game->propPage, this);
  TipPage::unset(TipPage::kPropPage, this);
}

PropPage* PropPage::create() { return engine::createWithInit(new PropPage()); }

bool PropPage::init() {
  if (!quvora::qvLayer::init()) return false;
  if (quvora::qvMenu* menu = quvora::qvMenu::create(-128)) addChild(menu, 0, kTagMenu);
  scrollView = ScrollView::create();
  if (scrollView) addChild(scrollView, 0);
  if (game) game->mallPageKind = 2;
  return true;
}

void PropPage::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
}

void PropPage::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
}
