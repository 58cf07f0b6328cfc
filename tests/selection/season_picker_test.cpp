// The season picker: its first page, the season-pass sequence, the badges,
// paging by arrows and by drag, where its buttons lead, the mall over it, and
// a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "tests/selection/selection_fixture.h"

using quvora::game;
using quvora::Mall;
using quvora::ModelScene;
using quvora::StroyLayer;
using quvora::TollScene;

namespace {

using engine::Vec2;
using seltest::SelectionTest;

constexpr float W = 800;

class SeasonPickerTest : public SelectionTest {
 protected:
  StroyLayer* open(int level) {
    game->level = level;
    show(ModelScene::create());
    return picker();
  }
  StroyLayer* picker() const { return game->stroyLayer; }
  quvora::qvScrollLayer* pages() const { return picker()->scrollLayer; }
  engine::Node* topMenu() const { return picker()->childWithTag(StroyLayer::kTagTopMenu); }
  engine::Node* cardMenu() const { return pages()->childWithTag(StroyLayer::kTagCardMenu); }
  engine::Node* titleMenu() const { return picker()->childWithTag(StroyLayer::kTagTitleMenu); }
  engine::MenuItem* card(int i) const { return dynamic_cast<engine::MenuItem*>(cardMenu()->childWithTag(i)); }
  engine::MenuItem* title() const {
    return dynamic_cast<engine::MenuItem*>(titleMenu()->childWithTag(StroyLayer::kTagTitle));
  }
  // The top menu's item standing at x.
  engine::MenuItem* topItemAt(float x) const {
    for (const auto& c : topMenu()->getChildren())
      if (c->getPositionX() == x) return dynamic_cast<engine::MenuItem*>(c.get());
    return nullptr;
  }
  engine::MenuItem* back() const { return topItemAt(20); }
  engine::MenuItem* mall() const { return topItemAt(90); }
  // The title row shows cell `page` of "title_season.png" (4 rows of 60).
  int titleCell() const {
    auto* item = dynamic_cast<engine::TwoImageMenuItem*>(title());
    auto* image = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
    return image ? static_cast<int>(image->getTextureRect().origin.y / 60) : -1;
  }
  // The badges: the sprites straight under the scroll layer.
  std::vector<engine::Sprite*> badges() const {
    std::vector<engine::Sprite*> out;
    for (const auto& c : pages()->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(c.get())) out.push_back(s);
    return out;
  }
  // Cell of a badge in "story_prize.png" (2 cells of 120).
  static int badgeCell(const engine::Sprite* badge) { return static_cast<int>(badge->getTextureRect().origin.x / 120); }
  void expectArrows(bool left, bool right) const {
    EXPECT_EQ(picker()->leftArrow->isVisible(), left);
    EXPECT_EQ(picker()->rightArrow->isVisible(), right);
  }
  // The mall lying over the picker, or null.
  Mall* mallOver() const {
    std::vector<Mall*> malls = seltest::all<Mall>(picker());
    return malls.size() == 1 ? malls[0] : nullptr;
  }
  void closeMall() {
    Mall* mall = mallOver();
    ASSERT_NE(mall, nullptr);
    tapOn(mall->childWithTag(Mall::kTagMenu)->childWithTag(Mall::kTagBack));
  }
  // A drag of the pages by dx from the middle of the window, in steps.
  void drag(float dx) {
    const Vec2 from(400, 230);
    fx->touchDown(0, from);
    fx->step();
    for (int i = 1; i <= 5; ++i) {
      fx->touchMove(0, from + Vec2(dx * i / 5, 0));
      fx->step();
    }
    fx->touchUp(0, from + Vec2(dx, 0));
  }
  // The sprite of the gold counter's icon.
  engine::Sprite* goldIcon() const {
    engine::Texture* icon = quvora::loadViewImage("game_gold.png");
    for (const auto& c : picker()->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(c.get()); s && s->getTexture() == icon) return s;
    return nullptr;
  }
  static bool touchOf(engine::Node* n) { return dynamic_cast<engine::Layer*>(n)->isTouchEnabled(); }
  bool anyPassKey() const {
    for (int k = 0; k < 4; ++k)
      if (store().hasKey("seaon_pass_" + std::to_string(k))) return true;
    return false;
  }
};

TEST_F(SeasonPickerTest, OpensOnSpringWhenNoSeasonWasJustFinished) {
  for (int level : {0, 3, 9}) {
    SCOPED_TRACE(level);
    game->seasonPage = 2;
    open(level);
    EXPECT_EQ(pages()->getPositionX(), 0);
    EXPECT_EQ(game->seasonPage, 0);
    EXPECT_EQ(titleCell(), 0);
    expectArrows(false, true);
    EXPECT_FALSE(anyPassKey());
    EXPECT_TRUE(badges().empty());
    EXPECT_FALSE(picker()->isPassSequenceRunning());
    // Layout: the cards one window apart, all with the spring card's size.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(card(i)->getPosition(), Vec2(150 + i * W, 80)) << i;
    EXPECT_EQ(title()->getPosition(), Vec2(288, 385));
    // The back picture is 40 px high.
    EXPECT_EQ(back()->getPosition(), Vec2(20, 480 - 40 - 3));
    // The arrow picture is 47 px wide.
    EXPECT_EQ(picker()->rightArrow->getPosition(), Vec2(W - 47 - 9, 200));
  }
}

// The sequence after a season's last level, sampled over time.
TEST_F(SeasonPickerTest, SeasonPassSequence) {
  struct Sample {
    double at;  // seconds after the picker was built
    float x;    // scroll position
    float tolerance;
    float scale;  // badge scale, 0 for no badge
    int page;
  };
  struct Case {
    int level;
    bool keySet;  // the key was already true
    std::vector<Sample> samples;
    int lastPage;
  } cases[] = {
      // Summer in 0.2 s, badge 1 -> 0.4 -> 0.6, swing, 0.5 s, autumn in 1 s.
      {16,
       false,
       {{0.1, -400, 70, 0, 0},
        {0.3, -W, 0, 0.7f, 1},
        {0.4, -W, 0, 0.4f, 1},
        {0.55, -W, 0, 0.6f, 1},
        {1.4, -W, 0, 0.6f, 1},
        {1.95, -1200, 30, 0.6f, 1},
        {2.5, -2 * W, 0, 0.6f, 2}},
       2},
      // Nothing to move: 0.1 s, the badge on spring, then summer.
      {8, false, {{0.05, 0, 0, 0, 0}, {0.15, 0, 0, 0.85f, 0}, {1.3, 0, 0, 0.6f, 0}, {2.4, -W, 0, 0.6f, 1}}, 1},
      // Winter in 0.4 s and it stays there.
      {32, false, {{0.2, -1200, 100, 0, 0}, {0.45, -3 * W, 0, 0.85f, 3}, {3.0, -3 * W, 0, 0.6f, 3}}, 3},
      // Passed before: no sequence, the badge drawn at 0.6.
      {16, true, {{0.02, 0, 0, 0.6f, 0}, {2.5, 0, 0, 0.6f, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.keySet ? " again" : ""));
    for (int k = 0; k < 4; ++k) store().setBool("seaon_pass_" + std::to_string(k), false);
    const int k = c.level / 8 - 1;
    if (c.keySet) store().setBool("seaon_pass_" + std::to_string(k), true);
    store().flush();
    open(c.level);
    EXPECT_TRUE(reopenedStore().getBool("seaon_pass_" + std::to_string(k), false)) << "written and flushed";
    EXPECT_EQ(picker()->isPassSequenceRunning(), !c.keySet);
    if (!c.keySet) {
      EXPECT_FALSE(picker()->leftArrow->isEnabled()) << "arrows off during the sequence";
      EXPECT_FALSE(picker()->rightArrow->isEnabled());
    }
    double now = 1.0 / 64;  // the frame that put the picker on stage
    for (const Sample& s : c.samples) {
      fx->advance(s.at - now);
      now = s.at;
      SCOPED_TRACE(s.at);
      EXPECT_NEAR(pages()->getPositionX(), s.x, s.tolerance);
      std::vector<engine::Sprite*> b = badges();
      if (s.scale == 0) {
        EXPECT_TRUE(b.empty());
      } else {
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0]->getPosition(), Vec2(k * W + 156, 352));
        EXPECT_NEAR(b[0]->getScale(), s.scale, 0.06f);
      }
      EXPECT_EQ(game->seasonPage, s.page);
    }
    EXPECT_EQ(game->seasonPage, c.lastPage);
    EXPECT_EQ(titleCell(), c.lastPage);
    expectArrows(c.lastPage != 0, c.lastPage != 3);
    EXPECT_FALSE(picker()->isPassSequenceRunning());
    EXPECT_TRUE(picker()->leftArrow->isEnabled());
    EXPECT_TRUE(picker()->rightArrow->isEnabled());
  }
}

TEST_F(SeasonPickerTest, TheCardSwingsDuringTheSequence) {
  open(16);
  auto* summer = dynamic_cast<engine::TwoImageMenuItem*>(card(1));
  const float rest = summer->getNormalImage()->getPositionX();
  fx->advance(0.75);  // half-way through the swing out
  EXPECT_GT(summer->getNormalImage()->getPositionX(), rest + 5);
  EXPECT_EQ(summer->getPosition(), Vec2(150 + W, 80)) << "the picture swings, not the item";
  fx->advance(0.3);
  EXPECT_NEAR(summer->getNormalImage()->getPositionX(), rest, 0.01f);
}

TEST_F(SeasonPickerTest, BadgeShowsThreeStarsOnlyWhenEveryLevelHasThem) {
  struct Case {
    int stars[8];
    int cell;
  } cases[] = {{{3, 3, 3, 3, 3, 3, 3, 3}, 0}, {{3, 3, 3, 3, 3, 3, 3, 2}, 1}, {{0, 0, 0, 0, 0, 0, 0, 0}, 1}};
  for (const Case& c : cases) {
    store().setBool("seaon_pass_2", true);
    for (int i = 0; i < 8; ++i) global->passInfos[16 + i].stars = c.stars[i];
    open(0);
    ASSERT_EQ(badges().size(), 1u);
    EXPECT_EQ(badges()[0]->getPosition(), Vec2(2 * W + 156, 352));
    EXPECT_EQ(badgeCell(badges()[0]), c.cell);
  }
}

TEST_F(SeasonPickerTest, ArrowsTurnThePages) {
  open(0);
  // Right: one page in 0.2 s; a second tap during the move does nothing.
  tapOn(picker()->rightArrow);
  EXPECT_FALSE(picker()->rightArrow->isEnabled());
  fx->tap(centreOf(picker()->rightArrow));
  fx->step(12, 1.0f / 60);
  EXPECT_EQ(pages()->getPositionX(), -W);
  EXPECT_EQ(game->seasonPage, 1);
  EXPECT_EQ(titleCell(), 1);
  expectArrows(true, true);
  EXPECT_TRUE(picker()->rightArrow->isEnabled());
  // To the last page: the right arrow goes.
  for (int i = 0; i < 2; ++i) {
    tapOn(picker()->rightArrow);
    fx->advance(0.25);
  }
  EXPECT_EQ(game->seasonPage, 3);
  expectArrows(true, false);
  // Left back to the first: the left arrow goes.
  for (int i = 0; i < 3; ++i) {
    tapOn(picker()->leftArrow);
    fx->advance(0.25);
  }
  EXPECT_EQ(pages()->getPositionX(), 0);
  EXPECT_EQ(game->seasonPage, 0);
  expectArrows(false, true);
  EXPECT_EQ(effects(), std::vector<std::string>(6, "tone/scroll.mp3"));
}

TEST_F(SeasonPickerTest, ADragSettlesOnAPageAndRefreshes) {
  open(0);
  struct Case {
    float dx;
    int page;
  } cases[] = {{-100, 0}, {-300, 1}, {-700, 2}, {+100, 2}, {+300, 1}, {-1500, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    // The drag starts on a card: the pages still follow the finger.
    const Vec2 from(400, 230);
    fx->touchDown(0, from);
    fx->step(3);
    fx->touchMove(0, from + Vec2(c.dx / 2, 0));
    fx->step();
    fx->touchMove(0, from + Vec2(c.dx, 0));
    fx->step();
    fx->touchUp(0, from + Vec2(c.dx, 0));
    fx->advance(0.6);
    EXPECT_EQ(pages()->getPositionX(), -c.page * W);
    EXPECT_EQ(game->seasonPage, c.page);
    EXPECT_EQ(titleCell(), c.page);
    expectArrows(c.page != 0, c.page != 3);
    EXPECT_TRUE(opened.empty()) << "a drag is no tap";
  }
}

TEST_F(SeasonPickerTest, CardsTheTitleAndBackLeaveThePicker) {
  stub("EntryScene");
  struct Case {
    const char* what;
    int page;
    int target;  // 0..3 a card, 4 the title, 5 back
    int level;   // -1: the main menu
    const char* sound;
  } cases[] = {
      {"card 0", 0, 0, 1, "tone/scroll.mp3"},
      {"card 3", 3, 3, 25, "tone/scroll.mp3"},
      {"title on page 2", 2, 4, 17, "tone/btn.mp3"},
      {"back", 1, 5, -1, "tone/btn.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(0);
    for (int i = 0; i < c.page; ++i) {
      tapOn(picker()->rightArrow);
      fx->advance(0.25);
    }
    ASSERT_EQ(game->seasonPage, c.page);
    fx->audio().clearCalls();
    opened.clear();
    engine::RefPtr<quvora::qvScene> before(stage->currentScene);  // kept to look at after it left
    tapOn(c.target < 4 ? card(c.target) : c.target == 4 ? title() : back());
    EXPECT_EQ(effects(), std::vector<std::string>{c.sound});
    fx->step();
    EXPECT_NE(stage->currentScene, before.get());
    EXPECT_EQ(before->getParent(), nullptr) << "swapped in place";
    if (c.level < 0) {
      EXPECT_TRUE(wasOpened("EntryScene"));
    } else {
      EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
      EXPECT_EQ(game->level, c.level);
    }
  }
}

TEST_F(SeasonPickerTest, BackWithoutAMainMenuStaysUsable) {
  open(0);
  quvora::qvScene* before = stage->currentScene;
  tapOn(back());
  fx->step();
  EXPECT_EQ(stage->currentScene, before);
  EXPECT_TRUE(fx->log().contains("season picker: the main menu could not be opened"));
  tapOn(card(0));
  fx->step();
  EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
}

// The real mall over the picker (code 0): the picker's five controls go off
// while it is open; its back button removes it, then gives all five back.
TEST_F(SeasonPickerTest, MallOverThePickerGivesEveryControlBack) {
  game->gold = 900;
  open(0);
  ASSERT_EQ(shownNumber(picker(), StroyLayer::kTagGold), 900);
  game->screenId = 2;
  tapOn(mall());
  EXPECT_EQ(game->screenId, 0);
  ASSERT_NE(mallOver(), nullptr);
  EXPECT_EQ(mallOver()->getZOrder(), 2);
  EXPECT_FALSE(touchOf(topMenu()));
  EXPECT_FALSE(touchOf(titleMenu()));
  EXPECT_FALSE(touchOf(pages()));
  EXPECT_FALSE(picker()->isTouchEnabled());
  // Touches under the open mall reach no control of the picker.
  drag(-400);
  fx->advance(0.6);
  EXPECT_EQ(pages()->getPositionX(), 0);
  tapOn(card(0));
  EXPECT_EQ(dynamic_cast<TollScene*>(stage->currentScene), nullptr);

  // A purchase in the mall, then its back button.
  game->gold = 250;
  fx->log().clear();
  closeMall();
  EXPECT_EQ(mallOver(), nullptr);
  EXPECT_FALSE(fx->log().contains("no screen under code"));
  EXPECT_EQ(shownNumber(picker(), StroyLayer::kTagGold), 250) << "the counter follows the purchase";
  EXPECT_TRUE(picker()->isTouchEnabled());
  // Each control responds: arrows, a drag from a card, then a card.
  tapOn(picker()->rightArrow);
  fx->advance(0.25);
  EXPECT_EQ(game->seasonPage, 1);
  fx->touchDown(0, Vec2(400, 230));
  fx->step();
  fx->touchMove(0, Vec2(0, 230));
  fx->step();
  fx->touchUp(0, Vec2(0, 230));
  fx->advance(0.6);
  EXPECT_EQ(game->seasonPage, 2);
  tapOn(card(2));
  fx->step();
  EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 17);
}

// While the season-pass sequence moves the pages a drag moves nothing, so
// the pages end on the sequence's last page, never past the last season or
// between two pages. Afterwards the pages drag again.
TEST_F(SeasonPickerTest, DragDuringTheSeasonPassSequenceIsIgnored) {
  const struct {
    int level;
    double at;  // when the drag starts
    int lastPage;
  } cases[] = {{8, 0.5, 1}, {16, 0.6, 2}, {16, 1.5, 2}, {24, 0.7, 3}, {32, 0.7, 3}};
  for (const auto& c : cases) {
    for (float dx : {-500.0f, 500.0f}) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << " drag " << dx << " at " << c.at);
      for (int k = 0; k < 4; ++k) store().setBool("seaon_pass_" + std::to_string(k), false);
      open(c.level);
      ASSERT_TRUE(picker()->isPassSequenceRunning());
      fx->advance(c.at);
      EXPECT_FALSE(touchOf(pages()));
      const float before = pages()->getPositionX();
      drag(dx);
      if (c.at < 1.5) {
        EXPECT_EQ(pages()->getPositionX(), before) << "the pages do not follow the finger";
      }
      fx->advance(3.0);
      EXPECT_FALSE(picker()->isPassSequenceRunning());
      EXPECT_EQ(pages()->getPositionX(), -c.lastPage * W);
      EXPECT_EQ(game->seasonPage, c.lastPage);
      EXPECT_TRUE(touchOf(pages()));
      // Now a drag turns one page.
      const int next = c.lastPage == 3 ? 2 : c.lastPage + 1;
      drag(next > c.lastPage ? -500.0f : 500.0f);
      fx->advance(0.6);
      EXPECT_EQ(pages()->getPositionX(), -next * W);
      EXPECT_EQ(game->seasonPage, next);
    }
  }
}

// A mall opened during the sequence: closed before the sequence ends, the
// pages' drag still waits for the end; the sequence ending under the open
// mall leaves the drag off until the mall closes.
TEST_F(SeasonPickerTest, MallDuringTheSeasonPassSequenceKeepsTheDragOff) {
  for (bool closeEarly : {true, false}) {
    SCOPED_TRACE(closeEarly ? "closed during the sequence" : "closed after it");
    for (int k = 0; k < 4; ++k) store().setBool("seaon_pass_" + std::to_string(k), false);
    open(16);
    fx->advance(0.3);
    tapOn(mall());
    ASSERT_NE(mallOver(), nullptr);
    if (closeEarly) {
      closeMall();
      EXPECT_TRUE(picker()->isPassSequenceRunning());
      EXPECT_FALSE(touchOf(pages()));
      EXPECT_TRUE(touchOf(topMenu()));
    }
    fx->advance(3.0);
    EXPECT_FALSE(picker()->isPassSequenceRunning());
    EXPECT_EQ(touchOf(pages()), closeEarly);
    if (!closeEarly) closeMall();
    EXPECT_TRUE(touchOf(pages()));
    EXPECT_EQ(pages()->getPositionX(), -2 * W);
  }
}

TEST_F(SeasonPickerTest, MallMissingKeepsThePicker) {
  quvora::qvScreens::install("Mall", nullptr);
  open(0);
  game->screenId = 2;
  tapOn(mall());
  EXPECT_TRUE(fx->log().contains("season picker: the mall could not be opened"));
  EXPECT_EQ(game->screenId, 2);
  EXPECT_TRUE(dynamic_cast<engine::Layer*>(topMenu())->isTouchEnabled());
  EXPECT_TRUE(pages()->isTouchEnabled());
}

TEST_F(SeasonPickerTest, LeavingTakesItsPicturesOutOfTheCache) {
  open(0);
  engine::TextureCache& cache = engine::TextureCache::instance();
  const std::string spring = quvora::viewImagePath("map_cspring.png");
  const std::string digits = quvora::viewImagePath("digtal.png");
  ASSERT_TRUE(cache.contains(spring));
  show(seltest::StubScene::create());
  fx->step();
  EXPECT_FALSE(cache.contains(spring));
  EXPECT_TRUE(cache.contains(digits));
}

TEST_F(SeasonPickerTest, Screenshot) {
  // Spring as first opened, and summer with its badge just after its pass.
  screenshotPair(
      "selection_season_picker.png",
      [this] {
        game->gold = 12345;
        open(0);
        fx->step();
      },
      [this] {
        open(16);
        fx->advance(0.7);
      },
      [this](qvtest::ScreenCapture& capture) {
        // The design's places: the buttons hang 3 pt under the top edge by
        // the back button's height (the taller mall button reaches past the
        // edge), the right arrow stands 9 pt in from the right edge halfway
        // up, and the card is centred with its top 100 pt under the top edge.
        const float backHeight = back()->getContentSize().height;
        capture.expectPlaced({{"the back button", back(), {20, 480 - 3}, {0, 1}},
                              {"the mall button", mall(), {90, 480 - 3 - backHeight}, {0, 0}},
                              {"the gold icon", goldIcon(), {575, 430}, {0, 0}},
                              {"the right arrow", picker()->rightArrow, {800 - 9, 240}, {1, 0.5f}},
                              {"the spring card", card(0), {400, 480 - 100}, {0.5f, 1}},
                              {"the season's title", title(), {288, 385}, {0, 0}, 0.1f}});
      });
}

}  // namespace
