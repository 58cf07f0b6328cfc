#include "extras/Help.h"

#include <string>

#include "engine/platform/audio_engine.h"
#include "engine/scene/sprite.h"
#include "extras/PanelSupport.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvMenuHost.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kScrollSound = "tone/scroll.mp3";
constexpr int kMainMenu = 2;

std::string numbered(const char* format, int k) { return quvora::utilStringFormat(2048, 0, format, k); }

}  // namespace

void ScrollViewMarkH::playerEffect() { engine::AudioEngine::instance().playEffect(kScrollSound); }

Help* Help::create() { return engine::createWithInit(new Help()); }

Help::~Help() {
  // The children (carousel included) go with the node itself; sprites that
  // still show a page keep its texture until then.
  extras::releaseImages({"help_bg.png", "help_btn.png", "help_monster.png", "weapon1.png"});
  // These names repeat the formats and counts used by drawElement and pageCount. A page picture
  // added there needs a release here too, or its texture is not dropped when the screen closes.
  for (int k = 1; k <= 3; ++k) extras::releaseImage(numbered("help_intro%d.png", k));
  for (int k = 1; k <= 2; ++k) extras::releaseImage(numbered("help_prop%d.png", k));
  for (int k = 1; k <= kWeaponPages; ++k) extras::releaseImage(numbered("help_%d.png", k));
}

bool Help::init() {
  if (!quvora::qvLayer::init()) return false;
  engine::Sprite* bg = createViewImageSprite("help_bg.png");
  bg->setAnchorPoint(Vec2(0, 0));
  bg->setPosition(Vec2(0, 0));
  addChild(bg, 0);
  currentPage = 0;
  drawBtn(0);
  setPage(0);
  return true;
}

// Page 1 takes cell 0 and the rest count down: page 2 gives 10, page 3 gives 9, page 11 gives 1.
// Pages 1..11 so use cells 0..10 once each, within the 4 by 3 grid.
int Help::weaponIconCell(int page) { return page == 1 ? 0 : 12 - page; }

int Help::pageCount(int tab) {
  switch (tab) {
    case 0:
      return 3;
    case 1:
      return 2;
    case 2:
      return kWeaponPages;
    case 3:
      return 1;
    default:
      return 0;
  }
}

void Help::drawBtn(int tab) {
  // Called from this menu's own tap too: the engine keeps the old menu alive
  // until the tap has been delivered.
  if (childWithTag(kTagMenu)) removeChildWithTag(kTagMenu, true);
  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return;
  addChild(menu, 0, kTagMenu);
  if (engine::TwoImageMenuItem* back = extras::backButton(this, engine::menuSelector(&Help::menuCallback), 746, 3))
    menu->addChild(back, 0);

  const float H = extras::windowHeight();
  engine::Texture* tabs = quvora::loadViewImage("help_btn.png");
  for (int r = 0; r < kTabCount; ++r) {
    // Each tab owns two neighbouring cells, the even one highlighted and the odd one plain. With
    // tab 1 the four rows take cells 1, 2, 5 and 7.
    const int cell = r == tab ? 2 * r : 2 * r + 1;
    engine::TwoImageMenuItem* item = createSheetMenuItem(this, &Help::menuCallback, r + 1, tabs, 2, 4, cell, cell);
    if (!item) continue;
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(Vec2(94, H - 172 - 73.0f * static_cast<float>(r)));
    menu->addChild(item, 0);
  }
}

void Help::setPage(int tab) { drawElement(tab); }

void Help::drawElement(int tab) {
  // The pointer is cleared along with the removal, so a failed create below leaves null and not a
  // removed node.
  if (scrollView) {
    scrollView->removeFromParent(true);
    scrollView = nullptr;
  }
  ScrollView* carousel = ScrollView::create();
  if (!carousel) return;
  scrollView = carousel;
  addChild(carousel, 0, kTagCarousel);
  carousel->setViewRect(engine::Rect(216, extras::windowHeight() - 408, 460, 290));
  carousel->setScrollDirection(ScrollHorizontal);

  const int n = pageCount(tab);
  // An unknown tab leaves an empty carousel in place; scrollView is still set.
  if (n == 0) return;
  if (tab == 3) carousel->setTouchEnabled(false);  // a single page does not drag
  carousel->setAttribute(465, 290, 0, n, 1);

  auto addPage = [carousel](engine::Node* content, Vec2 at) {
    engine::RefPtr<ScrollViewMarkH> page = engine::RefPtr<ScrollViewMarkH>::adopt(new ScrollViewMarkH());
    if (!page->init()) return;
    // The picture is centred on the page's own origin, so `at` moves page and picture together.
    content->setAnchorPoint(Vec2(0.5f, 0.5f));
    content->setPosition(Vec2(0, 0));
    page->addChild(content);
    page->setPosition(at);
    carousel->addElement(page.get(), 0);
  };
  if (tab == 2) {
    engine::Texture* icons = quvora::loadViewImage("weapon1.png");
    for (int k = 1; k <= kWeaponPages; ++k) {
      // The weapon icon is the page's content and the large picture its child, placed in the
      // icon's coordinates; it therefore travels with the icon when the page is dragged.
      engine::Sprite* icon = spriteOrPlaceholder(createGridCellSprite(icons, 4, 3, weaponIconCell(k)));
      engine::Sprite* picture = createViewImageSprite(numbered("help_%d.png", k).c_str());
      picture->setAnchorPoint(Vec2(0, 0));
      picture->setPosition(Vec2(304, 60));
      icon->addChild(picture);
      addPage(icon, Vec2(357, 214));
    }
    return;
  }
  for (int k = 1; k <= n; ++k) {
    const std::string name = tab == 0   ? numbered("help_intro%d.png", k)
                             : tab == 1 ? numbered("help_prop%d.png", k)
                                        : std::string("help_monster.png");
    addPage(createViewImageSprite(name.c_str()), Vec2(449, 214));
  }
}

void Help::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect(kButtonSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  const int tag = item->getTag();
  if (tag == kTagBack) {
    // The removal stays last, since it can release this object; the opener must have its menu back
    // before that.
    extras::setMenuTouch(this, kTagMenu, false);
    extras::enableHost(kMainMenu, "help screen");
    removeFromParent(true);
    return;
  }
  if (tag < 1 || tag > kTabCount) return;
  // Item tags are one above the tab index: tag 3 opens tab 2. A tap on the tab already shown
  // rebuilds it as well.
  drawBtn(tag - 1);
  currentPage = tag - 1;
  setPage(currentPage);
}

}  // namespace quvora
