// The sign-in screen: its cards per day, the claim, the arrows and the drag,
// the back key, and a screenshot of the strip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"

using quvora::Game;
using quvora::game;
using quvora::SigninLayer;
using quvora::SigninScene;

namespace {

using engine::Vec2;

// "<build>/res/" when the generated resource tree is there, else "".
std::string resourceTree() { return qvtest::resourceTree("v3/signin_bg2.png"); }

using qvtest::collect;

// The main menu as the sign-in screen hands over to it.
class FakeMainMenu : public quvora::qvScene {
 public:
  static FakeMainMenu* create() { return engine::createWithInit(new FakeMainMenu()); }
};

class SigninScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = resourceTree();
    qvtest::useTree(tree);
    stage = engine::RefPtr<Game>::adopt(new Game());
    root = fx.runScene();
    quvora::qvScreens::install("EntryScene",
                               [](const quvora::ScreenArgs&) -> engine::Node* { return FakeMainMenu::create(); });
  }
  void TearDown() override {
    quvora::qvScreens::clear();
    root->removeAllChildren(true);
    fx.step();
    stage = nullptr;
    Game::iCurrentDay = 1;
    quvora::qvDevice::purgeDevice();
  }

  // The screen of a sign-in day, due and not yet claimed, on stage.
  SigninLayer* open(int day, int gold = 0) {
    engine::SettingsStore& s = engine::SettingsStore::instance();
    s.setInt("gold", gold);
    s.setInt("iCURRENT", day - 1);
    s.flush();
    Game::iCurrentDay = day;
    scene = SigninScene::create();
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    root->addChild(scene);
    stage->currentScene = scene;
    fx.step();
    std::vector<SigninLayer*> layers;
    collect(scene, layers);
    return layers.empty() ? nullptr : layers.front();
  }

  // The cards in strip order, each with its status text.
  struct Card {
    float x;
    std::string title, status;
  };
  static std::vector<Card> cards(SigninLayer* page) {
    std::vector<Card> out(SigninLayer::kCardCount);
    for (const auto& child : page->strip->getChildren()) {
      std::vector<engine::BitmapLabel*> labels;
      collect(child.get(), labels);
      if (labels.size() != 3) continue;
      const int i = static_cast<int>((child->getPositionX() - 50) / SigninLayer::kCardPitch);
      out.at(i) = Card{child->getPositionX(), labels[0]->getString(), labels[2]->getString()};
    }
    return out;
  }
  // The rotating rays on the strip (behind today's card).
  static int raysOnStrip(SigninLayer* page) {
    int n = 0;
    for (const auto& child : page->strip->getChildren())
      if (child->getScale() == 0.5f) ++n;
    return n;
  }
  static std::string labelAt(engine::Node* parent, Vec2 pos) {
    for (const auto& child : parent->getChildren())
      if (auto* l = dynamic_cast<engine::BitmapLabel*>(child.get()); l && l->getPosition() == pos)
        return l->getString();
    return "";
  }
  void press(engine::MenuItem* item) {
    ASSERT_NE(item, nullptr);
    const engine::Size s = item->getContentSize();
    fx.tap(item->toWorld(Vec2(s.width / 2, s.height / 2)));
    fx.step();
  }
  engine::MenuItem* claimButton(SigninLayer* page) {
    return dynamic_cast<engine::MenuItem*>(page->childWithTag(SigninLayer::kTagMenu)->childWithTag(0));
  }

  engine::testing::HeadlessFixture fx;
  std::string tree;
  engine::RefPtr<Game> stage;
  engine::RefPtr<engine::Scene> root;  // kept: the back key ends the director
  SigninScene* scene = nullptr;
};

TEST_F(SigninScreenTest, CardsAndTextsPerDay) {
  struct {
    int day;
    int today;  // 0-based card
    float stripX;
    bool left, right;
    const char* popup;
    const char* summary;
  } rows[] = {
      {1, 0, 0, false, true, "恭喜您获得100金币", "你已连续登陆1天,可获得金币100"},
      {3, 2, 0, false, true, "恭喜您获得200金币", "你已连续登陆3天,可获得金币200"},
      {5, 4, 0, false, true, "恭喜您获得400金币", "你已连续登陆5天,可获得金币400"},
      {6, 5, -140, true, true, "恭喜您获得500金币", "你已连续登陆6天,可获得金币500"},
      {11, 10, -840, true, false, "恭喜您获得2600金币", "你已连续登陆11天,可获得金币2600"},
      {12, 10, -840, true, false, "恭喜您获得2600金币", "你已连续登陆12天,可获得金币2600"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "day " << r.day);
    SigninLayer* page = open(r.day);
    ASSERT_NE(page, nullptr);
    fx.advance(0.3);  // the opening scroll
    const std::vector<Card> all = cards(page);
    for (int i = 0; i < SigninLayer::kCardCount; ++i) {
      const char* status = i < r.today        ? "已领取"
                           : i == r.today     ? "今日领取"
                           : i == r.today + 1 ? "明日领取"
                                              : "以后领取";
      EXPECT_EQ(all[i].status, status) << "card " << i;
      EXPECT_EQ(all[i].title, SigninLayer::signinDayTitles[i]);
    }
    EXPECT_EQ(raysOnStrip(page), 1);
    ASSERT_NE(page->todayHighlight, nullptr);
    EXPECT_EQ(page->todayHighlight->getPositionX(), 140.f * r.today + 50);
    EXPECT_EQ(page->strip->getPositionX(), r.stripX);
    EXPECT_EQ(page->leftArrow->isVisible(), r.left);
    EXPECT_EQ(page->rightArrow->isVisible(), r.right);
    EXPECT_EQ(labelAt(page->childWithTag(SigninLayer::kTagPopup), Vec2(0, -40)), r.popup);
    EXPECT_EQ(labelAt(page, Vec2(392, 137)), r.summary);
    root->removeChild(scene, true);
    fx.step();
  }
}

// Two quick taps pay once; the popup runs 3 s, then the main menu replaces
// the screen, and a new screen for the same day pays nothing.
TEST_F(SigninScreenTest, ClaimPaysOnceThenTheMainMenuFollows) {
  SigninLayer* page = open(3, 50);
  ASSERT_NE(page, nullptr);
  engine::MenuItem* button = claimButton(page);
  press(button);
  press(button);
  EXPECT_EQ(game->gold, 250);
  EXPECT_TRUE(page->childWithTag(SigninLayer::kTagDim)->isVisible());
  EXPECT_EQ(page->todayHighlight, nullptr);
  engine::SettingsStore::reset();
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold"), 250);
  EXPECT_EQ(engine::SettingsStore::instance().getInt("iCURRENT"), 3);

  fx.advance(2.9);
  EXPECT_EQ(stage->currentScene, scene);
  fx.advance(0.2);
  EXPECT_NE(dynamic_cast<FakeMainMenu*>(stage->currentScene), nullptr);
  fx.step();

  Game::iCurrentDay = 3;
  engine::RefPtr<SigninScene> again(SigninScene::create());
  root->addChild(again.get());
  fx.step();
  std::vector<SigninLayer*> layers;
  collect(again.get(), layers);
  ASSERT_EQ(layers.size(), 1u);
  press(claimButton(layers[0]));
  EXPECT_EQ(game->gold, 250) << "day 3 is paid already";
  root->removeChild(again.get(), true);
}

// Arrow taps, even many in a row or during the opening scroll, move the strip
// one whole page at a time and never past its ends; the arrow toward an end
// hides there.
TEST_F(SigninScreenTest, ArrowsPageWithinTheStrip) {
  SigninLayer* page = open(7);
  ASSERT_NE(page, nullptr);
  press(page->rightArrow);  // during the opening scroll: ignored
  fx.advance(0.3);
  EXPECT_EQ(page->strip->getPositionX(), -280);

  for (int i = 0; i < 8; ++i) {
    press(page->rightArrow);
    EXPECT_TRUE(page->isStripMoving());
    EXPECT_FALSE(page->rightArrow->isEnabled());
    EXPECT_FALSE(page->leftArrow->isEnabled());
    press(page->rightArrow);  // inert until the move ends
    fx.advance(0.25);
    EXPECT_FALSE(page->isStripMoving());
    const float x = page->strip->getPositionX();
    EXPECT_GE(x, -840);
    EXPECT_EQ(static_cast<int>(x) % 140, 0) << x;
    if (!page->rightArrow->isVisible()) break;
  }
  EXPECT_EQ(page->strip->getPositionX(), -840);
  EXPECT_FALSE(page->rightArrow->isVisible());
  EXPECT_TRUE(page->leftArrow->isVisible());

  for (int i = 0; i < 6; ++i) {
    press(page->leftArrow);
    fx.advance(0.25);
  }
  EXPECT_EQ(page->strip->getPositionX(), 0);
  EXPECT_FALSE(page->leftArrow->isVisible());
  EXPECT_TRUE(page->rightArrow->isVisible());
}

// A drag released between pages settles on a page, and the arrows follow.
TEST_F(SigninScreenTest, DragSettlesOnAPage) {
  SigninLayer* page = open(1);
  ASSERT_NE(page, nullptr);
  fx.touchDown(1, Vec2(600, 250));
  for (float x = 600; x >= 350; x -= 25) {
    fx.touchMove(1, Vec2(x, 250));
    fx.step();
  }
  fx.touchUp(1, Vec2(350, 250));
  fx.advance(0.6);
  const float x = page->strip->getPositionX();
  EXPECT_EQ(static_cast<int>(x) % 140, 0) << x;
  EXPECT_LT(x, 0);
  EXPECT_TRUE(page->leftArrow->isVisible());
  EXPECT_EQ(page->rightArrow->isVisible(), x > -840);
}

TEST_F(SigninScreenTest, BackKeyEndsTheGameWithoutPaying) {
  ASSERT_NE(open(4, 70), nullptr);
  fx.key(engine::Key::Back);
  fx.step();
  EXPECT_EQ(fx.bridge().exitRequests(), 1);
  engine::SettingsStore::reset();
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold"), 70);
  EXPECT_EQ(engine::SettingsStore::instance().getInt("iCURRENT"), 3);
}

// signin_strip.png in the build folder: day 7 with its strip scrolled, and
// the same screen with the reward popup up.
TEST_F(SigninScreenTest, ScreenshotOfTheStrip) {
  qvtest::ScreenCapture capture(fx, !tree.empty());
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  SigninLayer* page = open(7);
  ASSERT_NE(page, nullptr);
  fx.advance(1.0);

  engine::formats::Image sheet(1600, 480);
  engine::formats::Image frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  sheet.blit(frame, 0, 0);
  engine::Node* menu = page->childWithTag(SigninLayer::kTagMenu);
  ASSERT_NE(menu, nullptr);
  // The arrows hug the sides at half height; the strip has scrolled two cards
  // on, so today's frame (day 7) is the fifth card, 140 points a card.
  capture.expectPlaced({{"the title", qvtest::childAt(page, 1), {400, 400}, {0.5f, 0.5f}},
                        {"the claim button", claimButton(page), {400, 45}, {0.5f, 0.5f}},
                        {"the left arrow", menu->childWithTag(SigninLayer::kTagLeftArrow), {3, 240}, {0, 0.5f}},
                        {"the right arrow", menu->childWithTag(SigninLayer::kTagRightArrow), {797, 240}, {1, 0.5f}},
                        {"today's frame", page->todayHighlight, {140 * 6 + 50 - 2 * 140, 480 - 318}, {0, 0}, 0.1f}});
  press(claimButton(page));
  fx.advance(1.0);
  frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  sheet.blit(frame, 800, 0);
  EXPECT_TRUE(capture.write(sheet, "signin_strip.png"));
  // The popup's coins above the middle of the screen, its text below.
  engine::Node* popup = page->childWithTag(SigninLayer::kTagPopup);
  ASSERT_NE(popup, nullptr);
  capture.expectPlaced(
      {{"the popup's coins", popup->childWithTag(SigninLayer::kTagPopupCoin), {400, 290}, {0.5f, 0.5f}, 0.15f},
       {"the popup's text", popup->childWithTag(SigninLayer::kTagPopupText), {400, 200}, {0.5f, 0.5f}, 0.03f}});
}

}  // namespace
