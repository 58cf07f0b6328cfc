#include "state/TipLayerSingle.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvTexts.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/TipHosts.h"
#include "state/Weapon.h"
#include "widgets/ScrollView.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kFont = "fnt/brim.fnt";
constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr float kTextScale = 0.83f;
constexpr int kTextZ = 6;
constexpr int kLastLevel = quvora::kStoryLevels;

engine::Sprite* addCentred(engine::Node* parent, const char* name, Vec2 pos, int z) {
  return quvora::place(parent, createViewImageSprite(name), Vec2(0.5f, 0.5f), pos, z);
}

// The button menu (tag 10) inside the box's content node.
engine::Layer* buttonMenu(const engine::Node* box) {
  // The menu is a grandchild of the box: init puts it into a content node, so the search goes
  // through the children and asks each for the tag.
  for (const auto& child : box->getChildren())
    if (auto* menu = dynamic_cast<engine::Layer*>(child->childWithTag(TipLayerSingle::kTagMenu))) return menu;
  return nullptr;
}

// The running battle, seen from the boxes; null outside a battle.
TipBattle* runningBattle() { return game ? TipBattle::current() : nullptr; }

// A screen from the registry, as a scene.
quvora::qvScene* openScreen(const char* name) { return quvora::qvScreens::create<quvora::qvScene>(name); }

// A season's last level whose season has not been passed yet: the season
// picker takes over.
bool seasonPickerDue(int level) {
  if (!quvora::endsSeason(level)) return false;
  const std::string key = quvora::utilStringFormat(2048, 1, "seaon_pass_%d", quvora::seasonOf(level));
  return !engine::SettingsStore::instance().getBool(key, false);
}

}  // namespace

// --- Construction -------------------------------------------------------------

TipLayerSingle::TipLayerSingle() {
  // The newest box becomes the game's tip layer, replacing whichever was there.
  if (game) game->tipLayer = this;
}

TipLayerSingle::~TipLayerSingle() {
  if (game) Game::unregister(game->tipLayer, this);
}

TipLayerSingle* TipLayerSingle::create() { return engine::createWithInit(new TipLayerSingle()); }

// The three kinds added here have an OK and a cancel button; the others have one button.
bool TipLayerSingle::isKnownKind(int kind) { return isOneButtonKind(kind) || kind == 10 || kind == 12 || kind == 20; }

bool TipLayerSingle::isOneButtonKind(int kind) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 11:
    case 14:
    case 18:
      return true;
    default:
      return false;
  }
}

void TipLayerSingle::addUnlockWindow(engine::Node* content, const char* banner) {
  // All parts share z 0, so the order of these calls is the drawing order: the turning light at
  // the back, the banner over the window's top.
  engine::Sprite* light = addCentred(content, "sign_light.png", Vec2(400, 240), 0);
  Global::rotateObject(light, 6.0f);  // 60 degrees a second
  addCentred(content, "tipWindow.png", Vec2(400, 220), 0)->setRotation(90);
  addCentred(content, "tipWindow_top.png", Vec2(400, 365), 0);
  addCentred(content, banner, Vec2(400, 365), 0);
  addCentred(content, "tipWindow_new_bk.png", Vec2(400, 255), 0);
}

bool TipLayerSingle::init() {
  if (!quvora::qvLayer::init()) return false;
  Global* global = Global::instance();
  // These values must be in Global before create is called, which is why show sets them first.
  const int kind = global->tipKind;
  const engine::Size win = global->winSize;

  engine::Node* content = engine::Node::create();
  addChild(content, 3);

  if (kind == 7)
    addUnlockWindow(content, "tipWindow_top_weapon.png");
  else
    addCentred(content, "tipWindow.png", Vec2(400, 240), 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  content->addChild(menu, 0, kTagMenu);
  buildButtons(menu, kind);

  if (kind == 7) {
    // The weapon number picks a cell of the 6 by 2 sheet, so it is checked first. menuCallback
    // repeats the check, and OK then only continues.
    if (isUnlockableWeapon(global->tipParam)) {
      engine::Sprite* weapon =
          spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("sweapon.png"), 6, 2, global->tipParam));
      weapon->setScale(0.7f);
      weapon->setPosition(Vec2(400, 250));
      content->addChild(weapon, 0);
    } else {
      engine::log("tip box: weapon %d cannot be unlocked; the box offers no purchase", global->tipParam);
    }
    engine::BitmapLabel* caption = engine::BitmapLabel::create(global->tipText, kFont);
    caption->setScale(kTextScale);
    caption->setPosition(Vec2(400, 150));
    content->addChild(caption, kTextZ);
  } else {
    if (!isKnownKind(kind)) engine::log("tip box: kind %d has no buttons of its own; any button closes it", kind);
    engine::BitmapLabel* text = engine::BitmapLabel::create(global->tipText, kFont);
    text->setScale(kTextScale);
    text->setPosition(Vec2(win.width / 2, win.height / 2 + 20));
    content->addChild(text, kTextZ);
  }

  // The text is used up, so a later box cannot show it by mistake. tipKind and tipParam stay,
  // because the buttons still need them.
  global->tipText.clear();
  return true;
}

void TipLayerSingle::buildButtons(engine::Node* menu, int kind) {
  const engine::Size win = Global::instance()->winSize;
  // Without a game this is false, and the box gets the buttons of a later level.
  const bool firstLevel = game && game->level == 1;
  const bool unlockOnFirstLevel = kind == 7 && firstLevel;
  engine::Texture* sheet = quvora::loadViewImage("sureOrcancel.png");
  // A button whose image could not be made is left out, and the box is built with the rest.
  auto add = [menu](engine::MenuItem* item, Vec2 anchor, Vec2 pos) {
    if (!item) return;
    item->setAnchorPoint(anchor);
    item->setPosition(pos);
    menu->addChild(item);
  };
  const Vec2 centre(0.5f, 0.5f), corner(0, 0);

  if (isOneButtonKind(kind)) {
    // After level 1 the unlock box has its own OK picture; on level 1 it uses the common one. Both
    // carry kOk.
    if (kind == 7 && !firstLevel)
      add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kOk, quvora::loadViewImage("lockSure.png"), 1, 0),
          centre, Vec2(400, 95));
    else
      add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kOk, sheet, 2, 0), centre,
          Vec2(400, kind == 7 ? 95 : 170));
  } else {
    // The lower left corner of a box centred in the window; the two buttons are placed from it.
    const Vec2 origin((win.width - kBoxWidth) / 2, (win.height - kBoxHeight) / 2);
    // The sheet has two rows, so half its height is one button. Subtracting it puts the buttons'
    // upper edge 120 above the corner.
    const float rowH = sheet ? sheet->contentSize().height / 2 : 0;
    add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kOk, sheet, 2, 0), corner,
        Vec2(origin.x + 120, origin.y + 120 - rowH));
    add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kCancel, sheet, 2, 1), corner,
        Vec2(origin.x + 250, origin.y + 120 - rowH));
  }

  // On level 1 the back button of the unlock box buys too.
  engine::Texture* back = quvora::loadViewImage("back.png");
  // With tag kOk menuCallback cannot tell this button from OK, so on level 1 either one leads to
  // the purchase.
  if (unlockOnFirstLevel)
    add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kOk, back, 1, 0), centre, Vec2(745, 430));
  else
    add(createColumnMenuItem(this, &TipLayerSingle::menuCallback, kBack, back, 1, 0), corner, Vec2(745, 430));
}

// --- Showing --------------------------------------------------------------------

TipLayerSingle* TipLayerSingle::show(engine::Node* parent, int z, int kind, const std::string& text, int param) {
  if (!parent) {
    engine::log(engine::LogLevel::kError, "tip box: kind %d has no screen to show on", kind);
    return nullptr;
  }
  Global* global = Global::instance();
  global->tipKind = kind;
  global->tipText = text;
  if (kind == 7) global->tipParam = param;
  TipLayerSingle* box = create();
  if (!box) {
    engine::log(engine::LogLevel::kError, "tip box: kind %d could not be built", kind);
    return nullptr;
  }
  box->disEnableMenu();
  const float h = global->winSize.height;
  Global::moveObject(box, box, &TipLayerSingle::popBoxCallback, kSlideInSeconds, Vec2(0, h), Vec2(0, -h));
  parent->addChild(box, z);
  return box;
}

TipLayerSingle* TipLayerSingle::showInBattle(int kind, const std::string& text) {
  TipBattle* battle = runningBattle();
  if (!battle) {
    engine::log("tip box: kind %d needs a battle", kind);
    return nullptr;
  }
  engine::Layer* layer = battle->battleLayer();
  // Each call adds a stop, even when the dim layer is there already, so each box shown this way
  // needs its own resume.
  stopBattle();
  engine::Node* dimParent = layer;
  int dimTag = kTagBattleDim;
  // Kind 6 stands over the prop bar, so its dim layer goes on the logic node under another tag;
  // useBoughtProp removes it there. Without a logic node it falls back to the battle layer.
  if (kind == 6 && battle->logicNode()) {
    dimParent = battle->logicNode();
    dimTag = kTagPropBarDim;
  }
  // A second layer would darken the screen further and survive a removal by tag, so an existing
  // one is reused.
  if (!dimParent->childWithTag(dimTag)) {
    engine::ColorLayer* dim = engine::ColorLayer::create(Global::instance()->maskColor);
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(Vec2(0, 0));
    dimParent->addChild(dim, kind == 6 ? 20 : 1, dimTag);  // over the prop bar for kind 6
  }
  return show(layer, 1, kind, text);
}

void TipLayerSingle::stopBattle() {
  if (TipBattle* battle = runningBattle()) battle->stopBattle();
}

void TipLayerSingle::resumeBattle() {
  TipBattle* battle = runningBattle();
  if (!battle) {
    engine::log(engine::LogLevel::kError, "tip box: no battle to resume");
    return;
  }
  Global::removeMask(battle->battleLayer(), kTagBattleDim);
  battle->resumeBattle();
}

// --- Motion -----------------------------------------------------------------------

void TipLayerSingle::disEnableMenu() {
  if (engine::Layer* menu = buttonMenu(this)) menu->setTouchEnabled(false);
}

void TipLayerSingle::enableMenu() {
  if (engine::Layer* menu = buttonMenu(this)) menu->setTouchEnabled(true);
}

void TipLayerSingle::popBoxCallback(engine::Node*) {
  // Ends the slide before the bounce starts, so no two motions set the position at once.
  stopAllActions();
  Global::swingObject(this, this, &TipLayerSingle::swingCallback, kBounceSeconds, Vec2(0, 0), Vec2(0, -10));
}

void TipLayerSingle::swingCallback(engine::Node*) {
  stopAllActions();
  // Last step of the way in: the box now rests at (0, 0) and may be pressed.
  enableMenu();
}

void TipLayerSingle::scaleYCallback(engine::Node* node) {
  if (!node) return;
  node->setScaleY(1);
  // The bounce runs on `node`, but its callback goes to this box, whose menu is the one to switch
  // on.
  Global::swingObject(this, node, &TipLayerSingle::swingCallback, kBounceSeconds, Vec2(0, 0), Vec2(0, -10));
}

void TipLayerSingle::moveDelected() {
  // The buttons go off first, so a second tap during the slide cannot carry out the choice twice.
  // The box stays in the tree until moveCallback, which lets callers go on using it after this
  // call.
  disEnableMenu();
  Global::moveObject(this, this, &TipLayerSingle::moveCallback, kSlideOutSeconds, Vec2(0, 0),
                     Vec2(0, Global::instance()->winSize.height));
}

void TipLayerSingle::moveCallback(engine::Node* node) {
  if (!node) return;
  node->stopAllActions();
  // The parent may hold the last reference, so nothing may follow this line.
  node->removeFromParent(true);
}

// --- Buttons ----------------------------------------------------------------------

void TipLayerSingle::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect(kButtonSound);
  // The menu item keeps this box alive until the callback returns, even when
  // the box's screen goes away below.
  auto* item = dynamic_cast<engine::Node*>(sender);
  // A sender that is not a node counts as OK.
  const int tag = item ? item->getTag() : kOk;
  const int kind = Global::instance()->tipKind;
  TipBattle* battle = runningBattle();

  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
      moveDelected();
      // Kind 1 belongs to the weapon page; 2, 3 and 4 belong to the prop page.
      reopenMallPage(kind == 1);
      break;
    case 6:
      moveDelected();
      useBoughtProp();
      break;
    case 7:
      // The purchase closes the box itself, because with too little gold it has to stay open.
      // Every other press on kind 7 closes it and goes on without buying.
      if (tag == kOk && isUnlockableWeapon(Global::instance()->tipParam)) {
        buyUnlockedWeapon();
      } else {
        moveDelected();
        lockWeaponOperate();
      }
      break;
    case 9:
      moveDelected();
      lockWeaponOperate();
      break;
    case 10:
    case 12:
      moveDelected();
      // The stop is undone before the purchase starts, whichever button was pressed; cancel ends
      // here.
      resumeBattle();
      if (tag == kOk && battle && battle->logicNode()) {
        if (kind == 10)
          battle->purchaseProp();
        else
          battle->purchaseWeapon();
      }
      break;
    case 11:
    case 18:
      moveDelected();
      resumeBattle();
      break;
    case 14:
      moveDelected();
      leaveEndlessRun();
      break;
    case 20:
      // OK waits for the back button, which continues; on level 1 the back
      // button carries tag 0 as well, so there both continue.
      if (tag == kOk && !(game && game->level == 1)) break;
      moveDelected();
      lockWeaponOperate();
      break;
    default:
      engine::log("tip box: kind %d has no row; the box just closes", kind);
      moveDelected();
      break;
  }
}

namespace {
// A mall page under a closed box: its dim layer goes, its menu and carousel
// take touches again.
void reopenPage(TipPage* page) {
  if (!page) return;
  Global::removeMask(page->pageNode(), TipLayerSingle::kTagPageDim);
  page->enableMenu();
  // The carousel takes touches apart from the menu, so both have to be switched on.
  if (ScrollView* carousel = page->carousel()) carousel->setTouchEnabled(true);
}
}  // namespace

void TipLayerSingle::reopenMallPage(bool weaponPage) {
  if (!game) return;
  reopenPage(TipPage::current(weaponPage ? TipPage::kWeaponPage : TipPage::kPropPage));
}

void TipLayerSingle::useBoughtProp() {
  TipBattle* battle = runningBattle();
  engine::Node* logic = battle ? battle->logicNode() : nullptr;
  if (!logic) {
    engine::log("tip box: no battle for the bought prop");
    return;
  }
  Global::removeMask(logic, kTagPropBarDim);
  // The battle must run again before the prop is used in it.
  battle->resumeBattle();
  battle->useProp(Global::instance()->selectedPropId);
}

void TipLayerSingle::buyUnlockedWeapon() {
  Global* global = Global::instance();
  const int id = global->tipParam;
  const int price = weaponPriceTable[id];
  if (!game || game->gold < price) {
    global->tipKind = 20;  // the box stays; its back button goes on
    return;
  }
  moveDelected();

  // When the purchase cannot be stored nothing is bought; the next box says
  // so, and its closing goes on as after back.
  const bool bought = purse::buy({.cost = price, .weaponId = id}, "tip box");
  global->tipKind = 9;
  if (bought && game->level == 1) {
    lockWeaponOperate();
    return;
  }
  std::string text = purse::kNotStoredText;
  if (bought) {
    char* name = Weapon::getName(id);
    text = quvora::utilStringFormat(2048, 1, quvora::texts::kBoughtFormat, name ? name : "");
    std::free(name);
  }
  TipBattle* battle = runningBattle();
  engine::Node* scene = battle ? battle->battleLayer()->getParent() : getParent();
  show(scene, 1, 9, text);
}

void TipLayerSingle::leaveEndlessRun() {
  engine::AudioEngine::instance().stopAllEffects();
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  // The current scene is the fallback; the scene that really holds the battle layer replaces it
  // below.
  quvora::qvScene* battle = stage ? stage->currentScene : nullptr;
  if (TipBattle* running = runningBattle()) {
    engine::Layer* layer = running->battleLayer();
    layer->removeChildWithTag(kTagBattleDim, true);
    // The logic's timers stop now, so it does not play on until the scene is replaced.
    if (engine::Node* logic = running->logicNode()) logic->removeAllTimers();
    if (auto* scene = dynamic_cast<quvora::qvScene*>(layer->getParent())) battle = scene;
  }
  if (!stage) return;
  if (quvora::qvScene* menu = openScreen("EntryScene")) stage->relpaceScene(battle, menu);
}

// --- After an unlock tip ------------------------------------------------------------

void TipLayerSingle::lockWeaponOperate() {
  if (!game) return;
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  engine::RefPtr<quvora::qvScene> scene(stage ? stage->currentScene : nullptr);
  if (TipBattle* running = runningBattle()) {
    engine::Layer* layer = running->battleLayer();
    layer->removeChildWithTag(kTagBattleDim, true);
    if (engine::Node* logic = running->logicNode()) logic->removeAllTimers();
    if (auto* parent = dynamic_cast<quvora::qvScene*>(layer->getParent())) scene = parent;
  } else {
    engine::log(engine::LogLevel::kError, "tip box: no battle layer; going on from the current screen");
  }
  // From here on the battle layer may be gone: only the scene is used.
  auto* battle = dynamic_cast<TipBattleScreen*>(scene.get());
  auto keepTextures = [battle](int keep) {
    if (battle) battle->setKeepTextures(keep);
  };
  auto clearScene = [&scene]() {
    if (scene) scene->removeAllChildren(true);
  };
  auto openSeasonPicker = []() {
    if (quvora::qvScene* picker = openScreen("ModelScene"))
      picker->showInNewScene(0, 0);
    else
      engine::log(engine::LogLevel::kError, "tip box: the season picker could not be built");
  };

  const int level = game->level;
  quvora::qvScene* next = nullptr;
  switch (game->resultChoice) {
    case 0:
      keepTextures(1);
      clearScene();
      next = openScreen("GameScene");
      break;
    case 1:
      keepTextures(0);
      clearScene();
      if (seasonPickerDue(level)) {
        openSeasonPicker();
        return;
      }
      if (game->battleStatus == 1) game->level = std::min(level + 1, kLastLevel);
      next = openScreen("TollScene");
      break;
    case 2:
      if (seasonPickerDue(level)) {
        keepTextures(0);
        openSeasonPicker();
        return;
      }
      if (level >= 1 && level < kLastLevel) {
        game->level = level + 1;
        // Record `level` is the next level's.
        if (Global::instance()->passInfos[level].opened) {
          keepTextures(1);
          clearScene();
          next = openScreen("GameScene");
        } else {
          keepTextures(0);
          clearScene();
          next = openScreen("TollScene");
        }
      } else {
        keepTextures(0);
        clearScene();
        next = openScreen("TollScene");
      }
      break;
    default:
      engine::log(engine::LogLevel::kError, "tip box: result choice %d continues nowhere", game->resultChoice);
      return;
  }
  if (!next) {
    engine::log(engine::LogLevel::kError, "tip box: the next screen could not be built");
    return;
  }
  if (stage) stage->relpaceScene(scene.get(), next);
}

// --- WindowVary ---------------------------------------------------------------------

WindowVary* WindowVary::create() { return engine::createWithInit(new WindowVary()); }

// No target and no selector: the window grows for 0.2 s and nothing is called at the end.
void WindowVary::scaleIn() { Global::scaleObject(nullptr, this, nullptr, 0.2f, 0, 1); }

// The removal hangs on the end of the shrinking, so the window stays a child of its parent for
// those 0.2 s.
void WindowVary::scaleOut() { Global::scaleObject(this, this, &WindowVary::windowDisapper, 0.2f, 1, 0); }

void WindowVary::windowDisapper(engine::Node*) { removeFromParent(true); }

}  // namespace quvora
