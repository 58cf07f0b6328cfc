// The main menu's drop-down column: its opening and closing with their
// bounces, when its buttons take taps, the panels it opens over the main menu
// and how they give control back, the mall, the more-games button, and a
// screenshot of the open column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/formats/image.h"
#include "framework/qvMenu.h"
#include "framework/qvMenuHost.h"
#include "framework/qvPluma.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "state/FileUtil.h"
#include "tests/frontend/frontend_fixture.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::kScoreCount;
using quvora::ScoreInfo;

namespace {

using engine::Vec2;
using fetest::FrontendTest;
using fetest::StubScreen;

// A panel as the other folders build them: a layer with its menu (tag 100).
class StubPanel : public quvora::qvLayer {
 public:
  // The menu has to carry kTagPanelMenu, the tag by which menu() finds it again. Each call makes a
  // fresh panel.
  static StubPanel* create() {
    StubPanel* p = engine::createWithInit(new StubPanel());
    if (p) p->addChild(quvora::qvMenu::create(-128), 0, EntryLayer::kTagPanelMenu);
    return p;
  }
  engine::Layer* menu() const { return dynamic_cast<engine::Layer*>(childWithTag(EntryLayer::kTagPanelMenu)); }
};

// What a panel factory saw when it was called. The -1 defaults match no value the tests expect.
struct Opened {
  std::string name;
  int code = -1;
  int screenId = -1;
  StubPanel* panel = nullptr;
};

class DropDownTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    fx->runScene();
  }
  // Registers factories that log each request before returning the panel. screenId is sampled
  // inside the factory, so a test can tell that it was already set when the panel was being built.
  // Tests that skip this call have no stub panels to open.
  void installPanels() {
    for (const char* name : {"Music", "Help", "About", "Chart", "Mall"}) {
      quvora::qvScreens::install(name, [this, name](const quvora::ScreenArgs& a) -> engine::Node* {
        StubPanel* p = StubPanel::create();
        opened.push_back({name, a.code, game->screenId, p});
        return p;
      });
    }
  }
  EntryLayer* layer() const { return game->entryLayer; }
  engine::Node* column() const { return layer()->childWithTag(EntryLayer::kTagColumn); }
  engine::Node* toggle() const { return layer()->childWithTag(EntryLayer::kTagToggle); }
  // The column and the toggle each hold a menu of their own under the same tag, so the parent node
  // decides which one is returned.
  engine::Layer* nodeMenu(engine::Node* node) const {
    return dynamic_cast<engine::Layer*>(node->childWithTag(EntryLayer::kTagNodeMenu));
  }
  engine::Layer* modeMenu() const {
    return dynamic_cast<engine::Layer*>(layer()->childWithTag(EntryLayer::kTagModeMenu));
  }
  // Taps the centre of a button of the column (or the toggle) where it is now.
  void tapButton(engine::Node* node, int tag) {
    // The item's position is worked out at the moment of the tap, so the touch lands on the button
    // even while its column is moving. Whether the tap has any effect then depends only on the
    // menu being enabled.
    engine::Node* item = nodeMenu(node)->childWithTag(tag);
    ASSERT_NE(item, nullptr);
    const engine::Size s = item->getContentSize();
    fx->tap(item->toWorld(Vec2(s.width / 2, s.height / 2)));
  }
  void tapToggle() { tapButton(toggle(), EntryLayer::kTagDropDown); }
  // The main menu with the column down and its bounce over.
  void openColumn() {
    openMainMenu();
    tapToggle();
    // Opening takes between 1.35 and 1.45 s including the bounce, so 1.5 s is enough for the
    // column to come to rest and accept taps.
    fx->advance(1.5);
    ASSERT_EQ(layer()->dropDownState(), EntryLayer::DropDown::Open);
  }
  // Counts every sound effect played so far, so tests compare against an earlier count or start
  // from a fresh menu.
  std::size_t clicks() const { return audioCalls("playEffect").size(); }
  // The four inputs of the main menu, all on or all off.
  void expectInputs(bool on) {
    EXPECT_EQ(layer()->isTouchEnabled(), on);
    EXPECT_EQ(nodeMenu(column())->isTouchEnabled(), on);
    EXPECT_EQ(nodeMenu(toggle())->isTouchEnabled(), on);
    EXPECT_EQ(modeMenu()->isTouchEnabled(), on);
  }

  std::vector<Opened> opened;
};

// Times add up from the tap: at 0.4 s the toggle has reached 205, at 0.8 s the column has come
// down to 10, at 1.35 s its menu is still off, and by 1.45 s it is on. The column's resting place
// is y 10, against 440 when parked.
TEST_F(DropDownTest, OpeningSlidesTheToggleUpThenTheColumnDownAndBounces) {
  openMainMenu();
  EXPECT_EQ(column()->getPosition(), Vec2(0, 440));
  EXPECT_EQ(toggle()->getPosition(), Vec2(0, 0));
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());  // parked above the screen
  EXPECT_TRUE(nodeMenu(toggle())->isTouchEnabled());
  tapToggle();
  fx->advance(0.2);
  tapToggle();  // its menu is off: nothing happens
  EXPECT_EQ(clicks(), 1u);
  fx->advance(0.2);
  EXPECT_NEAR(toggle()->getPositionY(), 205, 0.5);
  fx->advance(0.4);
  EXPECT_NEAR(column()->getPositionY(), 10, 0.5);
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());
  fx->advance(0.55);  // 1.35 s: the bounce is nearly over
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());
  fx->advance(0.1);
  EXPECT_TRUE(nodeMenu(column())->isTouchEnabled());
  EXPECT_EQ(column()->getPosition(), Vec2(0, 10));
  EXPECT_FALSE(nodeMenu(toggle())->isTouchEnabled());
  // Open, the close button stands where the toggle stood.
  EXPECT_EQ(nodeMenu(column())->childWithTag(EntryLayer::kTagClose)->toWorld(Vec2(0, 0)), Vec2(740, 420));
}

// Both nodes are back in place about 0.6 s after the tap, but the toggle still bounces. Its menu
// is off at 1.15 s and on at 1.25 s, so arrival and readiness must not be treated as the same
// moment.
TEST_F(DropDownTest, ClosingBringsTheToggleBackTappableOnlyAfterItsBounce) {
  openColumn();
  tapButton(column(), EntryLayer::kTagClose);
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());
  fx->advance(0.6);
  EXPECT_NEAR(column()->getPositionY(), 440, 1);
  EXPECT_NEAR(toggle()->getPositionY(), 0, 1);
  fx->advance(0.55);
  EXPECT_FALSE(nodeMenu(toggle())->isTouchEnabled());
  fx->advance(0.1);
  EXPECT_TRUE(nodeMenu(toggle())->isTouchEnabled());
  EXPECT_EQ(toggle()->getPosition(), Vec2(0, 0));
  EXPECT_EQ(layer()->dropDownState(), EntryLayer::DropDown::Closed);
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());
}

TEST_F(DropDownTest, ButtonsAreLiveOnlyOnceOpenAndNotUnderAPanel) {
  installPanels();
  openMainMenu();
  tapToggle();
  // At 1.0 s the column has already arrived but its menu is not yet enabled, so this tap on Help
  // must open nothing.
  fx->advance(1.0);  // the column is down and bouncing
  tapButton(column(), EntryLayer::kTagHelp);
  fx->step();
  EXPECT_TRUE(opened.empty());
  fx->advance(0.5);
  tapButton(column(), EntryLayer::kTagHelp);
  // A panel is looked for only after a frame has run following the tap.
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  // Under the panel the column's buttons take no tap.
  tapButton(column(), EntryLayer::kTagAbout);
  fx->step();
  EXPECT_EQ(opened.size(), 1u);
  // The panel closes as the panels do.
  opened[0].panel->removeFromParent();
  // Detaching the panel is only half of closing it. The panel also has to call enableMenu on the
  // host for code 2, the code it was opened with, to give the main menu its input back.
  quvora::qvMenuHost::forCode(2)->enableMenu();
  tapButton(column(), EntryLayer::kTagAbout);
  fx->step();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].name, "About");
}

// Two things decide whether the column takes taps: the end of its bounce and whether a panel
// covers it. Here the bounce ends while the host is disabled, so the state becomes Open but the
// menu stays off until enableMenu is called.
TEST_F(DropDownTest, ABounceEndingUnderAPanelLeavesTheColumnOff) {
  openMainMenu();
  tapToggle();
  fx->advance(1.0);
  quvora::qvMenuHost::forCode(2)->disEnableMenu();  // a panel opened meanwhile
  // Brings the total to 1.6 s, past the point where the menu would have been switched on.
  fx->advance(0.6);
  EXPECT_EQ(layer()->dropDownState(), EntryLayer::DropDown::Open);
  EXPECT_FALSE(nodeMenu(column())->isTouchEnabled());
  quvora::qvMenuHost::forCode(2)->enableMenu();
  EXPECT_TRUE(nodeMenu(column())->isTouchEnabled());
}

TEST_F(DropDownTest, PanelsOpenOverTheMainMenuAndGiveControlBack) {
  // One row per button. Panels with dims set get a dimming node behind them and slide in; the
  // others stand in place at once.
  struct Case {
    int tag;
    const char* name;
    bool dims;  // and slides in from the top
  } cases[] = {{EntryLayer::kTagMusic, "Music", true},
               {EntryLayer::kTagHelp, "Help", false},
               {EntryLayer::kTagAbout, "About", false},
               {EntryLayer::kTagChart, "Chart", true}};
  installPanels();
  openColumn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    // Taken afresh for each case, because opening the column has already played a click.
    const std::size_t clicksBefore = clicks();
    tapButton(column(), c.tag);
    fx->step();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    EXPECT_EQ(opened[0].name, c.name);
    EXPECT_EQ(opened[0].code, 2);
    EXPECT_EQ(opened[0].screenId, 2);
    StubPanel* panel = opened[0].panel;
    EXPECT_EQ(panel->getParent(), layer());
    EXPECT_EQ(layer()->childWithTag(EntryLayer::kTagDim) != nullptr, c.dims);
    expectInputs(false);
    if (c.dims) {
      // One frame after the tap the panel is still near the top, and its own menu must be off so
      // that nothing can be pressed while it moves. After another 0.25 s it is at the origin and
      // live.
      EXPECT_GT(panel->getPositionY(), 400);
      EXPECT_FALSE(panel->menu()->isTouchEnabled());
      fx->advance(0.25);
      EXPECT_EQ(panel->getPosition(), Vec2(0, 0));
    } else {
      EXPECT_EQ(panel->getPosition(), Vec2(0, 0));
    }
    EXPECT_TRUE(panel->menu()->isTouchEnabled());
    panel->removeFromParent();
    // The test itself detaches only the panel; by the end of this call the dimming node must be
    // gone too.
    quvora::qvMenuHost::forCode(2)->enableMenu();
    EXPECT_EQ(layer()->childWithTag(EntryLayer::kTagDim), nullptr);
    // All four inputs come back together, including the toggle's menu, which opening the column
    // had switched off.
    expectInputs(true);
  }
}

TEST_F(DropDownTest, TheChartReadsTheScoreFileAtEachOpening) {
  installPanels();
  openColumn();
  // Writes a different score before each opening. Reading the file once and keeping the result
  // would show 111 again on the second pass.
  for (int score : {111, 222}) {
    ScoreInfo stored[kScoreCount] = {};
    stored[0] = {score, 2026, 5, 1, 1, {0, 0, 0}};
    FileUtil::instance()->saveScoreInfo(FileUtil::kScoreFile, stored, kScoreCount);
    tapButton(column(), EntryLayer::kTagChart);
    fx->step();
    EXPECT_EQ(global->scoreInfos[0].score, score);
    // Lets the panel finish sliding in before it is closed, so the next tap meets a settled menu.
    fx->advance(0.3);
    opened.back().panel->removeFromParent();
    quvora::qvMenuHost::forCode(2)->enableMenu();
  }
  EXPECT_EQ(opened.size(), 2u);
}

// Without installPanels the music screen cannot be built. The failure has to be logged and must
// leave neither a dimming node nor a disabled menu behind, or the player would be stuck.
TEST_F(DropDownTest, AMissingPanelLeavesTheMainMenuAsItWas) {
  openColumn();
  tapButton(column(), EntryLayer::kTagMusic);
  fx->step();
  EXPECT_TRUE(fx->log().contains("main menu: the music settings could not be opened"));
  EXPECT_EQ(layer()->childWithTag(EntryLayer::kTagDim), nullptr);
  EXPECT_TRUE(nodeMenu(column())->isTouchEnabled());
  EXPECT_TRUE(modeMenu()->isTouchEnabled());
}

TEST_F(DropDownTest, TheMallPausesTheMenuAndItsFramesGoWithTheMainMenu) {
  if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
  installPanels();
  openColumn();
  // A short action on the main-menu layer acts as a probe for pausing: it would fire after 0.1 s,
  // so still being unset after 0.5 s shows that the layer's actions stand still.
  bool timerRan = false;
  layer()->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), engine::CallFunc::create([&timerRan] { timerRan = true; })}));
  tapButton(column(), EntryLayer::kTagMall);
  fx->step();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "Mall");
  EXPECT_EQ(opened[0].code, 2);
  EXPECT_EQ(opened[0].panel->getZOrder(), 3);
  // Opening the mall loads its frame list, and the flag on the enclosing EntryScene records that.
  EXPECT_TRUE(engine::SpriteFrameCache::instance().hasList("v3/mallTexture.plist"));
  EXPECT_TRUE(dynamic_cast<EntryScene*>(layer()->getParent())->mallFramesLoaded);
  expectInputs(false);
  fx->advance(0.5);
  EXPECT_FALSE(timerRan);  // the main-menu layer is paused under the mall
  // The mall's back, with Game::screenId 2.
  opened[0].panel->removeFromParent();
  quvora::qvMenuHost::forCode(game->screenId)->enableMenu();
  // The delay continues once the layer resumes, and 0.2 s is more than its full length.
  fx->advance(0.2);
  EXPECT_TRUE(timerRan);
  expectInputs(true);

  // The mall's frames outlive the mall panel and are dropped only when the main-menu screen itself
  // is replaced. Two frames are stepped before the cache is checked.
  stage->relpaceScene(stage->currentScene, StubScreen::create({}));
  fx->step(2);
  EXPECT_FALSE(engine::SpriteFrameCache::instance().hasList("v3/mallTexture.plist"));
}

// The channel kind is set before each new main menu is opened. Kind 0 gets no button at all, while
// kinds 1 and 2 get the same one.
TEST_F(DropDownTest, MoreGamesButtonHangsUnderTheMallButtonForCarrierChannels) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    game->channelKind = kind;
    openMainMenu();
    quvora::MoreGameLayer* more = nullptr;
    // The layer is searched for by type among the column's direct children, so the test does not
    // depend on a tag.
    for (const auto& child : column()->getChildren())
      if (auto* m = dynamic_cast<quvora::MoreGameLayer*>(child.get())) more = m;
    if (kind == 0) {
      EXPECT_EQ(more, nullptr);
      continue;
    }
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->getZOrder(), 128);
    EXPECT_EQ(more->getProductCode(), quvora::kMoreGameProductCode);
    quvora::qvMenu* menu = nullptr;
    for (const auto& child : more->getChildren())
      if (auto* m = dynamic_cast<quvora::qvMenu*>(child.get())) menu = m;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTouchPriority(), -129);
    ASSERT_NE(menu->childWithTag(0), nullptr);
    EXPECT_EQ(menu->childWithTag(0)->getPosition(), Vec2(740, 130));
  }
}

TEST_F(DropDownTest, ScreenshotOfTheOpenColumn) {
  qvtest::ScreenCapture capture(fx, !tree.empty());
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  store().setBool("firstEntryScene", false);
  // Returns once the bounce is over, so the grabbed frame shows the column at rest.
  openColumn();
  const engine::formats::Image frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  EXPECT_TRUE(capture.write(frame, "frontend_drop_down.png"));
}

// At rest the open column's close button covers the toggle pixel for pixel:
// the "菜单" button does not move when the column opens.
TEST_F(DropDownTest, TheMenuButtonLooksTheSameClosedAndOpen) {
  qvtest::ScreenCapture capture(fx, !tree.empty());
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  store().setBool("firstEntryScene", false);
  openMainMenu();
  fx->advance(0.1);
  const engine::formats::Image closed = capture.grab();
  tapToggle();
  fx->advance(1.5);
  ASSERT_EQ(layer()->dropDownState(), EntryLayer::DropDown::Open);
  const engine::formats::Image open = capture.grab();
  ASSERT_TRUE(closed.valid() && open.valid());
  // The button's square from (740, 420) to the window's top, in the
  // image's rows (top down), with a margin of 12 px at its side and 2 px
  // under it (the music button begins 3 px lower).
  int differing = 0, painted = 0;
  for (int y = 0; y < 480 - 420 + 2; ++y)
    for (int x = 740 - 12; x < 800; ++x) {
      differing += closed.pixel(x, y) != open.pixel(x, y);
      painted += closed.pixel(x, y) != closed.pixel(799, 479 - 100);
    }
  EXPECT_GT(painted, 1000) << "the button is drawn";
  EXPECT_LT(differing, 20) << "the button moved";
}

}  // namespace
