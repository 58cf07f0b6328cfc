#include "state/TipLayerProp.h"

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPicturesAhead.h"
#include "framework/qvTexts.h"
#include "state/Global.h"
#include "state/TipHosts.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kFont = "fnt/unlockprop.fnt";

}  // namespace

const int TipLayerProp::propIconIndex[kPropCount] = {3, 7, 2, 6, 1, 5, 0, 4};
// The box lists the props in its own order (by the bar's slots).
const char* const TipLayerProp::propName[kPropCount] = {quvora::texts::kPropNames[3], quvora::texts::kPropNames[6],
                                                        quvora::texts::kPropNames[2], quvora::texts::kPropNames[7],
                                                        quvora::texts::kPropNames[1], quvora::texts::kPropNames[5],
                                                        quvora::texts::kPropNames[0], quvora::texts::kPropNames[4]};

std::vector<std::string> TipLayerProp::pictures() {
  return quvora::viewPictures({"sign_light.png", "tipWindow.png", "tipWindow_top.png", "tipWindow_top_prop.png",
                               "tipWindow_new_bk.png", "sureOrcancel.png", "prop.png"},
                              {kFont});
}

TipLayerProp* TipLayerProp::create() { return engine::createWithInit(new TipLayerProp()); }

// Level 1 has two props: wave 1 gives index 0, any later wave gives 1. Without a game the result
// is -1 and init leaves picture and name out.
int TipLayerProp::propIndex() {
  if (!game) return -1;
  return game->level == 1 && game->waveNumber == 1 ? 0 : game->level;
}

// The search starts at 1, which leaves 0 free to mean that no weapon belongs to this level.
int TipLayerProp::weaponUnlockedAt(int level) {
  for (int w = 1; w <= 10; ++w)
    if (weaponUnlockLevelTable[w] == level) return w;
  return 0;
}

bool TipLayerProp::init() {
  if (!quvora::qvLayer::init()) return false;
  const engine::Size win = Global::instance()->winSize;

  engine::Node* content = engine::Node::create();
  addChild(content, 3);
  TipLayerSingle::addUnlockWindow(content, "tipWindow_top_prop.png");

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  content->addChild(menu, 0, TipLayerSingle::kTagMenu);
  if (engine::TwoImageMenuItem* ok = createColumnMenuItem(this, &TipLayerProp::menuCallback, TipLayerSingle::kOk,
                                                          quvora::loadViewImage("sureOrcancel.png"), 2, 0)) {
    ok->setPosition(Vec2(400, 95));
    menu->addChild(ok);
  }

  engine::BitmapLabel* title =
      engine::BitmapLabel::create(quvora::utilStringFormat(2048, 1, "%s", quvora::texts::kPropUnlocked), kFont);
  title->setPosition(Vec2(400, win.height / 2 - 75));
  content->addChild(title);

  // Index 8 and beyond lie past the tables: the box shows the title only.
  const int index = propIndex();
  if (index >= 0 && index <= 7) {
    engine::Sprite* picture =
        spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("prop.png"), 3, 3, propIconIndex[index]));
    picture->setScale(0.865f);
    picture->setPosition(Vec2(400, 255));
    content->addChild(picture, 2);
    engine::BitmapLabel* name =
        engine::BitmapLabel::create(quvora::utilStringFormat(2048, 1, "%s", propName[index]), kFont);
    name->setPosition(Vec2(400, win.height / 2 - 110));
    content->addChild(name);
  }
  return true;
}

void TipLayerProp::menuCallback(engine::Ref*) {
  engine::AudioEngine::instance().playEffect("tone/btn.mp3");
  // The menu item keeps the box alive until this callback returns.
  removeAllChildren(true);
  removeFromParent(true);

  if (!game) return;
  TipBattle* battle = TipBattle::current();
  engine::Layer* layer = battle ? battle->battleLayer() : nullptr;
  if (battle) {
    battle->resumeBattle();
    if (engine::Node* logic = battle->logicNode()) logic->resumeNode();
  } else {
    engine::log(engine::LogLevel::kError, "prop tip: no battle layer to resume");
  }

  // The first-wave tip of level 1 just returns to the battle.
  if (game->waveNumber == 1) return;

  const int w = weaponUnlockedAt(game->level);
  if (w == 0) {
    TipLayerSingle::lockWeaponOperate();
    return;
  }
  engine::SettingsStore& store = engine::SettingsStore::instance();
  const std::string key = quvora::utilStringFormat(2048, 1, "tollTip%d", w - 1);
  game->tollTip[w - 1] = store.getBool(key, false);
  if (game->tollTip[w - 1] || !layer) {
    TipLayerSingle::lockWeaponOperate();
    return;
  }

  engine::ColorLayer* dim = engine::ColorLayer::create(Global::instance()->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  layer->addChild(dim, 1, TipLayerSingle::kTagBattleDim);

  game->tollTip[w - 1] = true;
  store.setBool(key, true);
  store.flush();

  char* name = Weapon::getName(w);
  const std::string joined = quvora::utilStringFormat(2048, 1, quvora::texts::kWeaponUnlockedFormat, name ? name : "");
  std::free(name);
  TipLayerSingle::show(layer, 1, 7, quvora::utilStringFormat(2048, 1, "%s", joined.c_str()), w);
}

}  // namespace quvora
