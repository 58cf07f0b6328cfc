/*
 * Builds a panel of fixed text lines over a background picture, with one button that closes it.
 * init() creates the picture, the labels and the menu; menuCallback() later finds that menu by its
 * tag to switch its touch off, enables the host again and removes the panel.
 */
#include "extras/About.h"

#include "engine/platform/audio_engine.h"
#include "engine/text/truetype_label.h"
#include "extras/PanelSupport.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "widgets/SheetHelpers.h"

using engine::Vec2;

namespace {
constexpr int kMainMenu = 2;
}

// The service line and the disclaimer are placeholders: no real number.
const char* const About::lines[kLineCount] = {
    "名    称：青菜堡垒联赛版",
    "类    型：益智",
    "版 本 号：1.6",
    "客服电话：000-0000-0000（示例号码）",
    "开 发 商：蓝橙游乐网络科技有限公司",
    "免责声明：本游戏仅供娱乐，游戏中的人物、情节与名称均为虚构，如有雷同，纯属巧合。请合理安排游戏时间，注意休息。",
};

About* About::create() { return engine::createWithInit(new About()); }

About::~About() { extras::releaseImage("signin_bg_new.png"); }

bool About::init() {
  if (!quvora::qvLayer::init()) return false;
  engine::Sprite* bg = createViewImageSprite("signin_bg_new.png");
  bg->setAnchorPoint(Vec2(0, 0));
  bg->setPosition(Vec2(0, 0));
  addChild(bg, 0);

  for (int i = 0; i < kLineCount; ++i) {
    engine::TrueTypeLabel* label =
        engine::TrueTypeLabel::create(quvora::utilStringFormat(2048, 1, "%s", lines[i]), "", kFontSize,
                                      engine::Size(kLineWidth, 0), engine::TextAlign::Left);
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(Vec2(150, 375 - 34.0f * static_cast<float>(i)));
    label->setColor(engine::Rgb(2, 2, 131));
    addChild(label, 0);
  }

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return false;
  addChild(menu, 0, kTagMenu);
  if (engine::TwoImageMenuItem* back = extras::backButton(this, engine::menuSelector(&About::menuCallback), 746, 3))
    menu->addChild(back, 0);
  return true;
}

void About::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect("tone/btn.mp3");
  auto* item = dynamic_cast<engine::Node*>(sender);
  // The click sound has played by now, but only a node tagged kTagBack closes the panel.
  if (!item || item->getTag() != kTagBack) return;
  extras::setMenuTouch(this, kTagMenu, false);
  extras::enableHost(kMainMenu, "about panel");
  // Stays last: leaving the parent may destroy this object, so no member may be used afterwards.
  removeFromParent(true);
}
