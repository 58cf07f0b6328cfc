#include "extras/Chart.h"

#include "engine/platform/audio_engine.h"
#include "engine/text/bitmap_label.h"
#include "extras/PanelSupport.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {
constexpr int kMainMenu = 2;
}

Chart* Chart::create() { return engine::createWithInit(new Chart()); }

Chart::~Chart() { extras::releaseImage("chart_bg.png"); }

// Counts the leading records only, stopping at the first score below 1: 300, 120, 0, 50 gives 2. A
// null array gives 0.
int Chart::shownRows(const ScoreInfo* records, int count) {
  int n = 0;
  while (records && n < count && records[n].score >= 1) ++n;
  return n;
}

std::string Chart::dateText(const ScoreInfo& r) {
  return quvora::utilStringFormat(2048, 0, "%d.%d.%d", r.year, r.month, r.day);
}

bool Chart::init() {
  if (!quvora::qvLayer::init()) return false;
  const float H = extras::windowHeight();
  engine::Sprite* bg = createViewImageSprite("chart_bg.png");
  bg->setAnchorPoint(Vec2(0, 0));
  // Puts the picture's top edge at the window's top: a height of 400 in a 480-high window gives y
  // 80.
  bg->setPosition(Vec2(96, H - bg->getContentSize().height));
  addChild(bg, 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return false;
  addChild(menu, 0, kTagMenu);
  if (engine::TwoImageMenuItem* back = extras::backButton(this, engine::menuSelector(&Chart::menuCallback), 657, 21))
    menu->addChild(back, 0);

  // The records are shown as the save file gave them: a corrupt file can
  // bring a '-' the font lacks, which the label skips.
  const Global* g = Global::instance();
  const int rows = shownRows(g->scoreInfos, kRows);
  for (int i = 0; i < rows; ++i) {
    const ScoreInfo& r = g->scoreInfos[i];
    // Row 0 sits at the configured positions, and each later row is one chartRowHeight lower.
    const float dy = static_cast<float>(i) * g->chartRowHeight;
    engine::BitmapLabel* score = engine::BitmapLabel::create(quvora::utilStringFormat(2048, 0, "%d", r.score), kFont);
    score->setAnchorPoint(Vec2(0.5f, 0.5f));
    score->setPosition(Vec2(g->chartScorePos.x, g->chartScorePos.y - dy));
    addChild(score, 0);
    engine::BitmapLabel* date = engine::BitmapLabel::create(dateText(r), kFont);
    date->setAnchorPoint(Vec2(0.5f, 0.5f));
    date->setPosition(Vec2(g->chartDatePos.x, g->chartDatePos.y - dy));
    addChild(date, 0);
  }
  return true;
}

void Chart::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect("tone/btn.mp3");
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || item->getTag() != kTagBack) return;
  // Off for the whole slide: a second back would restart it.
  slidingOut_ = true;
  extras::setMenuTouch(this, kTagMenu, false);
  Global::moveObject(this, this, &Chart::moveCallback, kSlideSeconds, Vec2(0, 0), Vec2(0, extras::windowHeight()));
}

void Chart::moveCallback(engine::Node*) {
  extras::setMenuTouch(this, kTagMenu, false);
  // Uses getParent(), so it has to run before the panel is removed; the removal comes last because
  // it may destroy this object.
  Global::removeMask(getParent(), kTagDim);
  extras::enableHost(kMainMenu, "chart");
  removeFromParent(true);
}

}  // namespace quvora
