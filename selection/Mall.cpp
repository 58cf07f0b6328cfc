#include "selection/Mall.h"

#include "engine/assets/animation.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvMenuHost.h"
#include "selection/MallBattle.h"
#include "selection/PropPage.h"
#include "selection/WeaponPage.h"
#include "state/Global.h"
#include "state/TipLayerSingle.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kButtonSound = "tone/btn.mp3";

// Gives null for a null node, for a node without a child under the menu tag, and for a child that
// is not a layer, so callers must check the result.
engine::Layer* menuOf(engine::Node* node) {
  return node ? dynamic_cast<engine::Layer*>(node->childWithTag(Mall::kTagMenu)) : nullptr;
}

}  // namespace

// --- Shared parts -----------------------------------------------------------------

namespace MallParts {

void addBackground(engine::Node* page, engine::Rgba lowSpecColour) {
  engine::Node* background = nullptr;
  // A low-spec device gets a flat colour and never loads the background image here.
  if (Global::instance()->lowSpecDevice)
    background = engine::ColorLayer::create(lowSpecColour);
  else
    background = createViewImageSprite("mallChildMap.png");
  background->setAnchorPoint(Vec2(0, 0));
  background->setPosition(Vec2(0, 0));
  page->addChild(background, 0);
}

engine::MenuItem* addBackButton(engine::Node* menu, engine::Ref* target, engine::MenuCallbackFn selector) {
  engine::Texture* image = quvora::loadViewImage("back.png");
  engine::TwoImageMenuItem* back = createSheetMenuItem(target, selector, Mall::kTagBack, image, 1, 1, 0);
  if (!back) {
    engine::log("mall: no back button; \"back.png\" is unusable");
    return nullptr;
  }
  // The sheet is a single cell, so the image's height is the button's height. With the anchor at
  // the bottom left, a window 480 high and an image 60 high put it at y = 417, leaving 3 points
  // above it.
  const float h = image ? image->contentSize().height : 0;
  back->setAnchorPoint(Vec2(0, 0));
  back->setPosition(Vec2(746, Global::instance()->winSize.height - h - 3));
  menu->addChild(back);
  return back;
}

void addTitle(engine::Node* page, engine::Sprite* title) {
  const engine::Size win = Global::instance()->winSize;
  const engine::Size s = title->getContentSize();
  title->setAnchorPoint(Vec2(0, 0));
  // Centres the title and leaves 15 points above it: in an 800 x 480 window a 200 x 40 title lands
  // at (300, 425).
  title->setPosition(Vec2((win.width - s.width) / 2, win.height - s.height - 15));
  page->addChild(title, 0);
}

void addLight(engine::Node* page) {
  // Returns before the image is loaded, so a low-spec device pays for neither the texture nor the
  // rotation.
  if (Global::instance()->lowSpecDevice) return;
  const engine::Size win = Global::instance()->winSize;
  engine::Sprite* light = createViewImageSprite("startGameLight.png");
  light->setAnchorPoint(Vec2(0.5f, 0.5f));
  light->setPosition(Vec2(win.width / 2, win.height / 2));
  page->addChild(light, 0);
  Global::rotateObject(light, 20.0f);
}

engine::Sprite* frameSprite(const std::string& frameName) {
  // addTitle() uses its sprite without a null check, so what is returned here must not be null.
  return spriteOrPlaceholder(engine::Sprite::createWithFrameName(frameName));
}

void showMessage(engine::Node* page, int kind, const std::string& text) {
  Global* global = Global::instance();
  engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor);
  dim->setAnchorPoint(Vec2(0, 0));
  dim->setPosition(Vec2(0, 0));
  page->addChild(dim, 1, TipLayerSingle::kTagPageDim);
  global->tipKind = kind;
  global->tipText = text;
  TipLayerSingle* box = TipLayerSingle::create();
  if (!box) {
    // Without a box nothing would give the page its input back.
    engine::log(engine::LogLevel::kError, "mall: the message box could not be built: \"%s\"", text.c_str());
    Global::removeMask(page, TipLayerSingle::kTagPageDim);
    return;
  }
  box->disEnableMenu();
  const float h = global->winSize.height;
  Global::moveToObject(box, box, &TipLayerSingle::popBoxCallback, 0.2f, Vec2(0, h), Vec2(0, 0));
  page->addChild(box, 2);
}

void storeInt(const char* key, int value) {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt(key, value);
  if (!store.flush()) engine::log(engine::LogLevel::kError, "mall: \"%s\" could not be stored", key);
}

void playButton() { engine::AudioEngine::instance().playEffect(kButtonSound); }

}  // namespace MallParts

// --- The frame ----------------------------------------------------------------------

std::string Mall::animationName(int n) { return quvora::utilStringFormat(2048, 0, "getProp%d", n); }

Mall* Mall::create() { return engine::createWithInit(new Mall()); }

Mall::~Mall() {
  // The cache is shared by the whole game, so these images are let go with the mall instead of
  // staying for the rest of the run. The animations go only if this mall added them, which a
  // low-spec one does not.
  engine::TextureCache& cache = engine::TextureCache::instance();
  cache.remove(quvora::viewImagePath("mallPage.png"));
  cache.remove(quvora::viewImagePath("mallChildMap.png"));
  cache.remove("fnt/chart.png");
  if (animationsAdded_) removePropAnimations();
}

bool Mall::addPropAnimations() {
  if (Global::instance()->lowSpecDevice) return false;
  // Rows 0..7 of the sheet hold the animations 0, 4, 1, 5, 2, 6, 3, 7.
  engine::Texture* sheet = quvora::loadViewImage("getProp.png");
  // Each pass takes four cells, two for each animation: k = 1 makes cells 4 and 5 animation 1 and
  // cells 6 and 7 animation 5. An animation that cannot be built is left out, and the result is
  // still true.
  for (int k = 0; k < 4; ++k) {
    if (engine::Animation* a = createMallAnimation(sheet, 4 * k, 4 * k + 1))
      engine::AnimationCache::instance().add(animationName(k), a);
    if (engine::Animation* a = createMallAnimation(sheet, 4 * k + 2, 4 * k + 3))
      engine::AnimationCache::instance().add(animationName(k + 4), a);
  }
  return true;
}

void Mall::removePropAnimations() {
  for (int n = 0; n < kAnimationCount; ++n) engine::AnimationCache::instance().remove(animationName(n));
}

bool Mall::init() {
  if (!quvora::qvLayer::init()) return false;

  MallParts::addBackground(this, engine::Rgba(0, 0, 0, 255));

  animationsAdded_ = addPropAnimations();

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  // The menu must be added under this tag before drawMallPage() runs, because that finds it by tag
  // and draws nothing without it.
  addChild(menu, 0, kTagMenu);
  MallParts::addBackButton(menu, this, engine::menuSelector(&Mall::menuCallback));

  engine::Sprite* title = MallParts::frameSprite("title_mall.png");
  MallParts::addTitle(this, title);

  drawMallPage();
  return true;
}

void Mall::drawMallPage() {
  engine::Node* menu = childWithTag(kTagMenu);
  if (!menu) return;
  const float h = Global::instance()->winSize.height;
  engine::Texture* sheet = quvora::loadViewImage("mallPage.png");
  // Only the outer two of the sheet's three cells become buttons: cell 0 gets tag 1 at x = 25,
  // cell 2 gets tag 3 at x = 565. menuCallback() switches on these tags, so they have to agree
  // with kTagWeapons and kTagProps.
  for (int cell : {0, 2}) {
    engine::TwoImageMenuItem* item = createSheetMenuItem(this, &Mall::menuCallback, cell + 1, sheet, 3, 1, cell, cell);
    if (!item) continue;
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(Vec2(25 + 270.0f * cell, h - 378));
    menu->addChild(item, 0);
  }
}

void Mall::menuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int tag = item ? item->getTag() : kTagBack;
  engine::Layer* menu = menuOf(this);
  if (menu) menu->setTouchEnabled(false);

  switch (tag) {
    case kTagWeapons:
    case kTagProps: {
      engine::Node* page = nullptr;
      if (tag == kTagWeapons) {
        if (game) {
          game->mallPage = 0;
          game->weaponPageOrigin = 1;
        }
        page = WeaponPage::create();
      } else {
        if (game) game->mallPage = 2;
        page = PropPage::create();
      }
      if (page) {
        addChild(page);
      } else {
        engine::log(engine::LogLevel::kError, "mall: the %s page could not be built",
                    tag == kTagWeapons ? "weapon" : "prop");
        if (menu) menu->setTouchEnabled(true);
      }
      break;
    }
    default:
      MallParts::playButton();
      leave(game ? game->screenId : -1);
      break;
  }
}

namespace {
void giveControlBack(int code) {
  if (quvora::qvMenuHost* host = quvora::qvMenuHost::forCode(code))
    host->enableMenu();
  else
    engine::log(engine::LogLevel::kError, "mall: no screen under code %d takes control back", code);
}
}  // namespace

void Mall::leave(int code) {
  // The menu dispatching this callback keeps the mall alive until it
  // returns; once the mall is off its parent nothing here touches it again.
  switch (code) {
    case 0:  // season picker
    case 5:  // level grid
      removeFromParent(true);
      giveControlBack(code);
      break;
    case 1:  // battle HUD
    case 3:  // pause dialog
      giveControlBack(code);
      MallBattle::reloadSwingSheet();
      removeFromParent(true);
      break;
    case 2:  // main menu
    case 4:  // result overlay
      giveControlBack(code);
      removeFromParent(true);
      break;
    default:
      engine::log(engine::LogLevel::kError, "mall: opened under unknown code %d; closing it all the same", code);
      removeFromParent(true);
      giveControlBack(code);
      break;
  }
}

// --- Cards ------------------------------------------------------------------------------

ScrollViewMark* ScrollViewMark::create() { return engine::createWithInit(new ScrollViewMark()); }

float ScrollViewMark::scaleAt(float distance) {
  // A negative distance gives the plain size. From 0 the scale falls in a straight line: 1.4 at
  // distance 0, 1.2 at half of kScaleReach, 1.0 at the full reach. It is not clamped, so farther
  // cards shrink below 1.
  if (distance < 0) return 1.0f;
  return 1.0f + 0.4f * (kScaleReach - distance) / kScaleReach;
}

void ScrollViewMark::notifyPosition(float distance, int /*midIndex*/) { setScale(scaleAt(distance)); }

void ScrollViewMark::clickBtn(int index, float /*value*/) {
  if (!game) return;
  // mallPageKind decides which index is stored, 0 for weapons and 2 for props; it is a separate
  // field from the mallPage that menuCallback() sets. Any other kind leaves both indexes alone.
  switch (game->mallPageKind) {
    case 0:
      game->weaponPageIndex = index;
      break;
    case 2:
      game->propPageIndex = index;
      break;
    default:
      break;
  }
}

}  // namespace quvora
