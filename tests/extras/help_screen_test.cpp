// The help screen: its tabs, the pages of each tab in the carousel, wrapping,
// taps and drags on the pages, and closing.
#include <gtest/gtest.h>

#include <cmath>

#include "extras/Help.h"
#include "panels_fixture.h"

using quvora::Help;

namespace {

using engine::Vec2;
using panels::PanelTest;

class HelpScreenTest : public PanelTest {
 protected:
  Help* openHelp() { return open<Help>("Help", kMainMenu, false, false); }

  // The page resting in the middle of the carousel (-1 when none does).
  static int middlePage(Help* h) {
    for (const auto& c : h->scrollView->getChildren())
      if (c->isVisible() && std::fabs(c->getPositionX() - h->scrollView->getRestPosition().x) < 0.5f)
        return c->getTag();
    return -1;
  }
  // The cell a tab button shows (its normal image's column in the 2 x 4 sheet).
  static int tabColumn(Help* h, int tab) {
    auto* button = dynamic_cast<engine::TwoImageMenuItem*>(h->childWithTag(Help::kTagMenu)->childWithTag(tab + 1));
    auto* image = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
    return image ? (image->getTextureRect().origin.x > 0 ? 1 : 0) : -1;
  }
  // A drag through the carousel by dx, in small moves, then its glide.
  void drag(float dx) {
    const Vec2 from(446, 214);
    fx.touchDown(0, from);
    fx.step();
    for (int i = 1; i <= 8; ++i) {
      fx.touchMove(0, Vec2(from.x + dx * static_cast<float>(i) / 8, from.y));
      fx.step();
    }
    fx.touchUp(0, Vec2(from.x + dx, from.y));
    fx.advance(1.5);
  }
  void tapTab(Help* h, int tab) { tapOn(item(h, tab + 1)); }
};

TEST_F(HelpScreenTest, OpensOnTheFirstIntroPage) {
  Help* h = openHelp();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->currentPage, 0);
  for (int tab = 0; tab < Help::kTabCount; ++tab) EXPECT_EQ(tabColumn(h, tab), tab == 0 ? 0 : 1) << tab;
  ASSERT_NE(h->scrollView, nullptr);
  EXPECT_EQ(h->scrollView->getChildrenCount(), 3u);
  EXPECT_EQ(h->scrollView->getRestPosition(), Vec2(449, 214));
  EXPECT_EQ(middlePage(h), 0);
}

TEST_F(HelpScreenTest, IntroPagesWrapBothWays) {
  Help* h = openHelp();
  ASSERT_NE(h, nullptr);
  drag(300);  // back from the first page
  EXPECT_EQ(middlePage(h), 2);
  drag(-300);
  EXPECT_EQ(middlePage(h), 0);
  for (int expected : {1, 2, 0}) {
    drag(-300);
    EXPECT_EQ(middlePage(h), expected);
  }
  EXPECT_EQ(played("tone/scroll.mp3"), 5);  // once per drag
}

TEST_F(HelpScreenTest, ShortTapsAndTheMonsterTabDoNotTurnPages) {
  Help* h = openHelp();
  ASSERT_NE(h, nullptr);
  fx.tap(Vec2(600, 214));  // on the page: pages have no tap action
  fx.advance(0.5);
  EXPECT_EQ(middlePage(h), 0);
  EXPECT_EQ(played("tone/scroll.mp3"), 0);
  drag(-4);  // 5 points or less is a tap too
  EXPECT_EQ(h->scrollView->getMidIndex(), 0);
  EXPECT_NEAR(h->scrollView->childWithTag(0)->getPositionX(), 449, 5);

  tapTab(h, 3);
  const Vec2 at = h->scrollView->childWithTag(0)->getPosition();
  const int sounds = played("tone/scroll.mp3");
  drag(-300);
  EXPECT_EQ(h->scrollView->childWithTag(0)->getPosition(), at);
  EXPECT_EQ(played("tone/scroll.mp3"), sounds);
}

// Tapping tabs rebuilds the menu from inside its own tap: one menu and one
// carousel stay, on the first page of the tab last tapped.
TEST_F(HelpScreenTest, TabTapsLeaveOneMenuAndOneCarousel) {
  Help* h = openHelp();
  ASSERT_NE(h, nullptr);
  drag(-300);
  for (int tab : {2, 2, 1, 3, 0, 2}) {
    SCOPED_TRACE(tab);
    tapTab(h, tab);
    EXPECT_EQ(h->currentPage, tab);
    int menus = 0, carousels = 0;
    for (const auto& c : h->getChildren()) {
      menus += c->getTag() == Help::kTagMenu;
      carousels += c->getTag() == Help::kTagCarousel;
    }
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(carousels, 1);
    EXPECT_EQ(h->scrollView->getChildrenCount(), static_cast<size_t>(Help::pageCount(tab)));
    EXPECT_EQ(middlePage(h), 0);
    for (int r = 0; r < Help::kTabCount; ++r) EXPECT_EQ(tabColumn(h, r), r == tab ? 0 : 1);
  }
  EXPECT_EQ(played("tone/btn.mp3"), 6);
}

TEST_F(HelpScreenTest, WeaponPagesSitOnTheirIcons) {
  const int cells[] = {0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  for (int k = 1; k <= Help::kWeaponPages; ++k) EXPECT_EQ(Help::weaponIconCell(k), cells[k - 1]) << k;
}

TEST_F(HelpScreenTest, BackGivesTheMainMenuItsButtons) {
  Help* h = openHelp();
  ASSERT_NE(h, nullptr);
  tapOn(item(h, Help::kTagBack));
  EXPECT_FALSE(onStage(h));
  EXPECT_EQ(mainMenu.enabled, 1);
}

TEST_F(HelpScreenTest, Screenshot) {
  Help* h = nullptr;
  screenshot(
      "extras_help_screen.png",
      [&] {
        h = openHelp();
        if (h) tapTab(h, 2);
      },
      [&](qvtest::ScreenCapture& capture) {
        ASSERT_NE(h, nullptr);
        capture.expectPlaced({{"the back button", item(h, Help::kTagBack), {746, 480 - 3}, {0, 1}}});
        // The four tabs down the left, 73 points apart.
        for (int r = 0; r < 4; ++r)
          capture.expectPlaced({{"a tab", item(h, r + 1), {94, 480 - 172 - 73.0f * r}, {0, 0}}});
      });
}

}  // namespace
