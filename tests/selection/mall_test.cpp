// The mall: control back to each opener, the swing sheet after a battle
// visit, the cards' scale and selection, the low-spec frame, the prop page's
// packs and the weapon page's equip and purchase (a failed record save takes
// no gold), the battle HUD after a purchase, and screenshots of the pages.
#include "selection/Mall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/animation.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScreens.h"
#include "selection/PropPage.h"
#include "selection/SelectionScreens.h"
#include "selection/WeaponChoice.h"
#include "selection/WeaponPage.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"
#include "widgets/ScrollView.h"
#include "widgets/SheetHelpers.h"

using quvora::createMallAnimation;
using quvora::FileUtil;
using quvora::Game;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::Global;
using quvora::gridCellRect;
using quvora::kWeaponCount;
using quvora::Mall;
using quvora::PropPage;
using quvora::propPriceTable;
using quvora::ScrollView;
using quvora::ScrollViewMark;
using quvora::Singleton;
using quvora::TipLayerSingle;
using quvora::Weapon;
using quvora::WeaponChoice;
using quvora::WeaponInfo;
using quvora::WeaponPage;

namespace purse = quvora::purse;

namespace {

using engine::Vec2;

// "<build>/res/" when the generated resource tree is there, else "".
std::string resourceTree() { return qvtest::resourceTree("v3/mallChildMap.png"); }

using qvtest::all;
using qvtest::collect;

std::vector<std::string> labelTexts(engine::Node* node) {
  std::vector<std::string> out;
  for (auto* l : all<engine::BitmapLabel>(node)) out.push_back(l->getString());
  return out;
}

bool hasText(engine::Node* node, const std::string& text) {
  const auto texts = labelTexts(node);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A screen that opened the mall, as the mall sees it: it counts the calls and
// notes whether the mall was still on stage when control came back.
class FakeOpener : public quvora::qvMenuHost {
 public:
  void enableMenu() override {
    ++enabled;
    mallOnStageAtCall = watched && watched->getParent() != nullptr;
  }
  void disEnableMenu() override {}
  int enabled = 0;
  bool mallOnStageAtCall = false;
  engine::RefPtr<engine::Node> watched;
};

// A weapon choice lying under the weapon page.
class FakeChoice : public WeaponChoice {
 public:
  void enableMenu() override { ++enabled; }
  void setSign() override { ++signs; }
  void showGold(int gold) override { shownGold = gold; }
  int enabled = 0, signs = 0, shownGold = -1;
};

class MallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = resourceTree();
    stage = qvtest::newStage(tree);
    global = Global::instance();
    root = fx.runScene();
    engine::SpriteFrameCache::instance().addList(quvora::viewImagePath("mallTexture.plist"));
    quvora::qvScreens::clear();
    quvora::installSelectionScreens();
    GameLogic::setStepObserver(&MallTest::noteStep, this);
    opener = engine::Layer::create();
    root->addChild(opener);
    // Last, so that TearDown finds everything it takes down.
    ASSERT_FALSE(tree.empty()) << "the generated resource tree is missing: build the 'resources' target";
  }
  void TearDown() override {
    GameLogic::setStepObserver(nullptr, nullptr);
    for (int code = 0; code <= 9; ++code) quvora::qvMenuHost::setForCode(code, nullptr);
    WeaponChoice::setCurrent(nullptr);
    battle = nullptr;
    root->removeAllChildren(true);
    fx.step();
    stage = nullptr;
    quvora::qvScreens::clear();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // The mall from the registry, opened with `code` over the opener.
  Mall* openMall(int code) {
    engine::Node* node = quvora::qvScreens::createNode("Mall", {.code = code});
    auto* mall = dynamic_cast<Mall*>(node);
    EXPECT_NE(mall, nullptr);
    if (mall) opener->addChild(mall, 2);
    return mall;
  }
  template <class Page>
  Page* openPage(Mall* mall, int tag) {
    press(item(mall, tag));
    auto pages = all<Page>(mall);
    return pages.empty() ? nullptr : pages.front();
  }

  // A battle as the mall finds it: the battle layer with its logic node, a
  // swing sheet and a HUD weapon icon.
  // A real battle of level 1, with the HUD's weapon icon in its slot.
  void startBattle() {
    game->gameMode = 0;
    game->level = 1;
    battle = GameScene::create();
    ASSERT_NE(battle, nullptr);
    root->addChild(battle.get());
    layer = game->gameLayer;
    ASSERT_NE(layer, nullptr);
    logic = layer->gameLogic;
    ASSERT_NE(logic, nullptr);
    ASSERT_NE(logic->weaponBatch, nullptr);
    logic->propButtonPoints[3] = Vec2(20, 100);
    if (!logic->weaponIcon) {
      logic->weaponIcon = engine::Sprite::create();
      logic->addChild(logic->weaponIcon, 0);
    }
  }

  static engine::Layer* menuOf(engine::Node* node) {
    return node ? dynamic_cast<engine::Layer*>(node->childWithTag(100)) : nullptr;
  }
  // The item of that tag in the node's own menu (tag 100).
  static engine::MenuItem* item(engine::Node* node, int tag) {
    engine::Layer* menu = menuOf(node);
    if (!menu) return nullptr;
    for (const auto& c : menu->getChildren())
      if (c->getTag() == tag)
        if (auto* i = dynamic_cast<engine::MenuItem*>(c.get())) return i;
    return nullptr;
  }
  void press(engine::MenuItem* i) {
    ASSERT_NE(i, nullptr);
    const engine::Size s = i->getContentSize();
    fx.tap(i->toWorld(Vec2(s.width / 2, s.height / 2)));
    fx.step();
  }
  // The box over a page, when there is one.
  static TipLayerSingle* boxOn(engine::Node* page) {
    auto boxes = all<TipLayerSingle>(page);
    return boxes.empty() ? nullptr : boxes.front();
  }
  // Lets the page's box settle and taps its OK; the box is gone after.
  void closeBox(engine::Node* page) {
    TipLayerSingle* box = boxOn(page);
    ASSERT_NE(box, nullptr);
    fx.advance(0.8);
    for (engine::MenuItem* i : all<engine::MenuItem>(box))
      if (i->getTag() == TipLayerSingle::kOk) {
        press(i);
        break;
      }
    fx.advance(0.3);
    EXPECT_EQ(boxOn(page), nullptr);
  }
  // The carousel's elements from left to right.
  static std::vector<engine::Node*> cardsInOrder(ScrollView* view) {
    std::vector<engine::Node*> out;
    for (const auto& c : view->getChildren()) out.push_back(c.get());
    std::sort(out.begin(), out.end(),
              [](engine::Node* a, engine::Node* b) { return a->getPosition().x < b->getPosition().x; });
    return out;
  }
  bool played(const std::string& sound) {
    const auto& c = fx.audio().calls();
    return std::find_if(c.begin(), c.end(), [&](const std::string& s) { return s.find(sound) != std::string::npos; }) !=
           c.end();
  }
  bool called(const char* step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
  static void noteStep(const char* step, void* self) { static_cast<MallTest*>(self)->steps.push_back(step); }
  static int storedInt(const char* key, int def = -12345) { return engine::SettingsStore::instance().getInt(key, def); }

  engine::testing::HeadlessFixture fx;
  std::string tree;
  Global* global = nullptr;
  engine::RefPtr<Game> stage;
  engine::Scene* root = nullptr;
  engine::Layer* opener = nullptr;
  engine::RefPtr<GameScene> battle;
  GameLayer* layer = nullptr;
  GameLogic* logic = nullptr;
  std::vector<std::string> steps;
};

// --- The frame ------------------------------------------------------------------

// The mall's own dispatch on the code, seen by a stand-in under every code:
// only the host of the opener's code is called, after the mall has left for
// the season picker and the level grid, before it leaves for the others, and
// the code stays as it was. The real screens' round trips follow below and
// in the picker's, the grid's and the application's tests.
TEST_F(MallTest, BackGivesControlToTheOpenerOfEachCode) {
  const struct {
    int code;
    bool mallOnStage;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    FakeOpener hosts[6];
    for (int code = 0; code < 6; ++code) quvora::qvMenuHost::setForCode(code, &hosts[code]);
    fx.audio().clearCalls();
    Mall* mall = openMall(c.code);
    ASSERT_NE(mall, nullptr);
    EXPECT_EQ(game->screenId, c.code);
    hosts[c.code].watched = mall;
    press(item(mall, Mall::kTagBack));
    EXPECT_TRUE(played("tone/btn.mp3"));
    EXPECT_EQ(hosts[c.code].enabled, 1);
    EXPECT_EQ(hosts[c.code].mallOnStageAtCall, c.mallOnStage);
    EXPECT_EQ(hosts[c.code].watched->getParent(), nullptr);
    for (int code = 0; code < 6; ++code) {
      if (code != c.code) {
        EXPECT_EQ(hosts[code].enabled, 0) << "code " << code;
      }
    }
    EXPECT_EQ(game->screenId, c.code);
    for (int code = 0; code < 6; ++code) quvora::qvMenuHost::setForCode(code, nullptr);
  }
  // No screen under the code: the mall still goes, with a log line.
  fx.log().clear();
  Mall* mall = openMall(7);
  engine::RefPtr<Mall> keep(mall);
  press(item(mall, Mall::kTagBack));
  EXPECT_EQ(keep->getParent(), nullptr);
  EXPECT_TRUE(fx.log().contains("code 7"));
  // A fault of the game's own wiring: logged as an error, which the monkey
  // fails on.
  for (std::size_t i = 0; i < fx.log().lines().size(); ++i) {
    if (fx.log().lines()[i].find("code 7") != std::string::npos) {
      EXPECT_EQ(fx.log().levels()[i], engine::LogLevel::kError) << fx.log().lines()[i];
    }
  }
}

// The battle screens as real openers: the HUD (code 1) and the pause dialog
// (code 3) open the mall as their buttons do and get their input back from
// its back button.
TEST_F(MallTest, BackGivesTheBattleScreensTheirInputBack) {
  ASSERT_NO_FATAL_FAILURE(startBattle());
  fx.advance(5);  // past the countdown
  ASSERT_TRUE(layer->isTouchEnabled());
  auto mallOn = [](engine::Node* node) {
    auto malls = all<Mall>(node);
    return malls.empty() ? nullptr : malls.front();
  };

  // The HUD's mall button.
  logic->openMall();
  Mall* mall = mallOn(layer);
  ASSERT_NE(mall, nullptr);
  EXPECT_EQ(game->screenId, 1);
  EXPECT_TRUE(logic->isNodePaused());
  EXPECT_FALSE(layer->isTouchEnabled());
  fx.log().clear();
  press(item(mall, Mall::kTagBack));
  EXPECT_EQ(mallOn(layer), nullptr);
  EXPECT_FALSE(fx.log().contains("takes control back"));
  EXPECT_FALSE(logic->isNodePaused());
  EXPECT_TRUE(layer->isTouchEnabled());

  // The pause dialog's mall button.
  GameMenu* dialog = GameMenu::create();
  ASSERT_NE(dialog, nullptr);
  layer->addChild(dialog, 10);
  fx.step();
  press(item(dialog, GameMenu::kMall));
  mall = mallOn(dialog);
  ASSERT_NE(mall, nullptr);
  EXPECT_EQ(game->screenId, 3);
  EXPECT_FALSE(menuOf(dialog)->isTouchEnabled());
  press(item(mall, Mall::kTagBack));
  EXPECT_EQ(mallOn(dialog), nullptr);
  EXPECT_FALSE(fx.log().contains("takes control back"));
  EXPECT_TRUE(menuOf(dialog)->isTouchEnabled());
}

// Leaving a battle visit (codes 1 and 3), the swing sheet follows the held
// weapon and the two other sheets leave the texture cache; from the result
// overlay (4) nothing changes.
TEST_F(MallTest, SwingSheetFollowsTheHeldWeaponAfterABattleVisit) {
  ASSERT_NO_FATAL_FAILURE(startBattle());
  const struct { int id, sheet; } weapons[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {10, 3}};
  for (int code : {1, 3}) {
    for (const auto& w : weapons) {
      SCOPED_TRACE(testing::Message() << "code " << code << " weapon " << w.id);
      for (int s = 1; s <= 3; ++s) quvora::loadViewImage(Weapon::sheetName(s));
      Weapon* held = new Weapon();
      held->weaponId = w.id;
      game->setWeapon(held);
      held->release();
      press(item(openMall(code), Mall::kTagBack));
      engine::TextureCache& cache = engine::TextureCache::instance();
      for (int s = 1; s <= 3; ++s) {
        const std::string key = quvora::viewImagePath(Weapon::sheetName(s));
        if (s == w.sheet) {
          EXPECT_EQ(logic->weaponBatch->getTexture(), cache.find(key));
        } else {
          EXPECT_FALSE(cache.contains(key)) << key;
        }
      }
    }
  }
  engine::Texture* before = logic->weaponBatch->getTexture();
  game->weapon->weaponId = 0;
  press(item(openMall(4), Mall::kTagBack));
  EXPECT_EQ(logic->weaponBatch->getTexture(), before);
}

// A page button opens its page over the frame with the frame's menu off and
// no sound; the page's back button stores the selection, switches the frame's
// menu on and removes the page.
TEST_F(MallTest, PageButtonsOpenThePagesAndTheirBackButtonsReturn) {
  Mall* mall = openMall(2);
  game->weaponPageIndex = 4;
  WeaponPage* weapons = openPage<WeaponPage>(mall, Mall::kTagWeapons);
  ASSERT_NE(weapons, nullptr);
  EXPECT_FALSE(played("tone/btn.mp3"));
  EXPECT_EQ(game->mallPage, 0);
  EXPECT_EQ(game->weaponPageOrigin, 1);
  EXPECT_EQ(game->mallPageKind, 0);
  EXPECT_FALSE(menuOf(mall)->isTouchEnabled());
  press(item(weapons, WeaponPage::kTagBack));
  EXPECT_TRUE(played("tone/btn.mp3"));
  EXPECT_EQ(storedInt("wid"), 4);
  EXPECT_TRUE(all<WeaponPage>(mall).empty());
  EXPECT_TRUE(menuOf(mall)->isTouchEnabled());

  game->propPageIndex = 6;
  PropPage* props = openPage<PropPage>(mall, Mall::kTagProps);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(game->mallPage, 2);
  EXPECT_EQ(game->mallPageKind, 2);
  EXPECT_FALSE(menuOf(mall)->isTouchEnabled());
  press(item(props, 0));
  EXPECT_EQ(storedInt("pid"), 6);
  EXPECT_TRUE(all<PropPage>(mall).empty());
  EXPECT_TRUE(menuOf(mall)->isTouchEnabled());
  EXPECT_EQ(game->propPage, nullptr);
}

// A card's scale by its distance from the rest position.
TEST_F(MallTest, CardScaleByDistance) {
  const struct { float distance, scale; } cases[] = {{0, 1.4f}, {133, 1.2015f}, {266, 1.003f}, {268, 1.0f}, {-1, 1.0f}};
  engine::RefPtr<ScrollViewMark> card(ScrollViewMark::create());
  for (const auto& c : cases) {
    card->notifyPosition(c.distance, 3);
    EXPECT_NEAR(card->getScale(), c.scale, 5e-4) << c.distance;
  }
}

// A card tap or snap selects for the open page only.
TEST_F(MallTest, CardSelectionGoesToTheOpenPage) {
  engine::RefPtr<ScrollViewMark> card(ScrollViewMark::create());
  const struct { int kind, weapon, prop; } cases[] = {{0, 6, 1}, {2, 1, 6}, {1, 1, 1}};
  for (const auto& c : cases) {
    game->weaponPageIndex = 1;
    game->propPageIndex = 1;
    game->mallPageKind = c.kind;
    card->clickBtn(6, 1.0f);
    EXPECT_EQ(game->weaponPageIndex, c.weapon) << c.kind;
    EXPECT_EQ(game->propPageIndex, c.prop) << c.kind;
  }
}

// On a low-spec device the frame is black, registers no animations and
// removes none; otherwise it registers the eight and removes them with its
// own textures.
TEST_F(MallTest, AnimationsAndBackgroundByDeviceClass) {
  engine::AnimationCache& anims = engine::AnimationCache::instance();
  {
    engine::RefPtr<Mall> mall(Mall::create());
    for (int n = 0; n < 8; ++n) EXPECT_NE(anims.find(Mall::animationName(n)), nullptr) << n;
    EXPECT_EQ(anims.find("getProp8"), nullptr);
    EXPECT_TRUE(engine::TextureCache::instance().contains(quvora::viewImagePath("mallPage.png")));
  }
  fx.step();
  for (int n = 0; n < 8; ++n) EXPECT_EQ(anims.find(Mall::animationName(n)), nullptr) << n;
  EXPECT_FALSE(engine::TextureCache::instance().contains(quvora::viewImagePath("mallPage.png")));

  global->lowSpecDevice = true;
  engine::Animation* kept = createMallAnimation(quvora::loadViewImage("getProp.png"), 0, 1);
  anims.add("getProp0", kept);
  {
    engine::RefPtr<Mall> mall(Mall::create());
    EXPECT_EQ(anims.count(), 1u);
    auto* background = dynamic_cast<engine::ColorLayer*>(mall->getChildren().front().get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getColor(), engine::Rgb(0, 0, 0));
    // The pages show still buttons on their green background.
    WeaponPage* page = WeaponPage::create();
    mall->addChild(page);
    auto* green = dynamic_cast<engine::ColorLayer*>(page->getChildren().front().get());
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getColor(), engine::Rgb(119, 170, 34));
    EXPECT_EQ(page->buyNormalSprite, nullptr);
    EXPECT_NE(item(page, WeaponPage::kTagBuy), nullptr);
  }
  fx.step();
  EXPECT_EQ(anims.find("getProp0"), kept);
}

// --- The prop page ----------------------------------------------------------------

// The cards start with the slot before the selected one; each card's tag is
// its slot and only the selected card is enlarged.
TEST_F(MallTest, PropCardsStartWithTheSlotBeforeTheSelection) {
  const struct {
    int selected;
    std::vector<int> order;
  } cases[] = {{0, {7, 0, 1, 2, 3, 4, 5, 6}}, {7, {6, 7, 0, 1, 2, 3, 4, 5}}, {3, {2, 3, 4, 5, 6, 7, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    game->propPageIndex = c.selected;
    engine::RefPtr<PropPage> page(PropPage::create());
    std::vector<int> order;
    for (engine::Node* card : cardsInOrder(page->scrollView)) {
      order.push_back(card->getTag());
      EXPECT_FLOAT_EQ(card->getScale(), card->getTag() == c.selected ? 1.4f : 1.0f);
    }
    EXPECT_EQ(order, c.order);
    EXPECT_TRUE(hasText(page.get(), std::to_string(propPriceTable[c.selected])));
  }
}

// A pack costs its size times the slot's price; the count goes to the slot's
// prop kind (6 and 7 exchanged against the picture), and the count and the
// gold are stored. Too little gold buys nothing and gives the controls back.
TEST_F(MallTest, PropPacksByGold) {
  const struct {
    const char* name;
    int slot, tag, gold;
    bool bought;
    int kind, added, goldAfter;
  } cases[] = {
      {"x2 rage potion", 0, 1, 1000, true, 4, 2, 580},    {"x10 rain of fire", 1, 3, 6000, true, 6, 10, 0},
      {"x5 lightning", 2, 2, 7000, true, 7, 5, 1000},     {"x5 trap, exact", 7, 2, 450, true, 0, 5, 0},
      {"x10 hail, short", 4, 3, 4999, false, 5, 0, 4999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeChild(opener, true);
    opener = engine::Layer::create();
    root->addChild(opener);
    fx.step();
    engine::SettingsStore::instance().setInt("gold", -1);
    game->gold = c.gold;
    game->propPageIndex = c.slot;
    for (int& n : game->propCount) n = 3;
    Mall* mall = openMall(2);
    PropPage* page = openPage<PropPage>(mall, Mall::kTagProps);
    ASSERT_NE(page, nullptr);
    press(item(page, c.tag));
    EXPECT_EQ(game->gold, c.goldAfter);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(game->propCount[k], k == c.kind ? 3 + c.added : 3) << "kind " << k;
    TipLayerSingle* box = boxOn(page);
    if (c.bought) {
      EXPECT_EQ(storedInt(quvora::utilStringFormat(64, 0, "prop%d", c.kind).c_str()), 3 + c.added);
      EXPECT_EQ(storedInt("gold"), c.goldAfter);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(global->tipKind, c.tag + 1);
      char* name = Global::getPropName(c.kind);
      EXPECT_TRUE(hasText(box, std::string("购买") + name + "成功！"));
      std::free(name);
    } else {
      EXPECT_EQ(storedInt("gold"), -1);
      EXPECT_EQ(box, nullptr);
      EXPECT_TRUE(menuOf(page)->isTouchEnabled());
      EXPECT_TRUE(page->scrollView->isTouchEnabled());
    }
  }
}

// While the purchase message is up the page is dimmed and its controls are
// off; OK takes the dim layer away and gives both back.
TEST_F(MallTest, PurchaseMessageRoundTrip) {
  game->gold = 10000;
  Mall* mall = openMall(2);
  PropPage* page = openPage<PropPage>(mall, Mall::kTagProps);
  press(item(page, 1));
  TipLayerSingle* box = boxOn(page);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(page->childWithTag(PropPage::kTagDim), nullptr);
  EXPECT_FALSE(menuOf(page)->isTouchEnabled());
  EXPECT_FALSE(page->scrollView->isTouchEnabled());
  fx.advance(0.8);
  EXPECT_FLOAT_EQ(box->getPosition().y, 0);
  auto buttons = all<engine::MenuItem>(box);
  auto ok = std::find_if(buttons.begin(), buttons.end(),
                         [](engine::MenuItem* i) { return i->getTag() == TipLayerSingle::kOk; });
  ASSERT_NE(ok, buttons.end());
  press(*ok);
  fx.advance(0.3);
  EXPECT_EQ(boxOn(page), nullptr);
  EXPECT_EQ(page->childWithTag(PropPage::kTagDim), nullptr);
  EXPECT_TRUE(menuOf(page)->isTouchEnabled());
  EXPECT_TRUE(page->scrollView->isTouchEnabled());
}

// Over a live battle (the HUD, or the pause dialog above it) a purchase
// redraws the prop counts; over the result overlay it does not.
TEST_F(MallTest, PropPurchaseOverABattleRedrawsTheCounts) {
  ASSERT_NO_FATAL_FAILURE(startBattle());
  for (int code : {1, 3, 4}) {
    SCOPED_TRACE(code);
    steps.clear();
    game->gold = 10000;
    Mall* mall = openMall(code);
    PropPage* page = openPage<PropPage>(mall, Mall::kTagProps);
    press(item(page, 1));
    EXPECT_EQ(called("drawPropDigtal"), code != 4);
    mall->removeFromParent(true);
    fx.step();
  }
}

// A tap on the right-hand card selects it without moving the carousel.
TEST_F(MallTest, TapOnASideCardSelectsItInPlace) {
  game->propPageIndex = 2;
  Mall* mall = openMall(2);
  PropPage* page = openPage<PropPage>(mall, Mall::kTagProps);
  std::vector<Vec2> before;
  for (engine::Node* card : cardsInOrder(page->scrollView)) before.push_back(card->getPosition());
  fx.tap(Vec2(667, global->winSize.height - 253));
  fx.step(3);
  EXPECT_EQ(game->propPageIndex, 3);
  std::vector<Vec2> after;
  for (engine::Node* card : cardsInOrder(page->scrollView)) after.push_back(card->getPosition());
  EXPECT_EQ(after, before);
  EXPECT_FLOAT_EQ(page->scrollView->childWithTag(3)->getScale(), 1.0f);
  // The next pack is of the tapped prop: the roadblock, kind 3.
  game->gold = 100000;
  press(item(page, 1));
  EXPECT_EQ(game->propCount[3], 2);
  EXPECT_EQ(game->gold, 100000 - 2 * propPriceTable[3]);
}

// --- The weapon page --------------------------------------------------------------

// The cards start with the weapon before the selection; names, attacks and
// badges follow the weapon.
TEST_F(MallTest, WeaponCardsStartWithTheWeaponBeforeTheSelection) {
  global->weaponInfos[4].owned = 1;
  game->weaponPageIndex = 0;
  engine::RefPtr<WeaponPage> page(WeaponPage::create());
  std::vector<int> order;
  for (engine::Node* element : cardsInOrder(page->scrollView)) order.push_back(element->getTag());
  EXPECT_EQ(order, (std::vector<int>{10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(WeaponPage::nameCell(0), 0);
  EXPECT_EQ(WeaponPage::nameCell(1), 10);
  EXPECT_EQ(WeaponPage::nameCell(10), 1);
  EXPECT_EQ(WeaponPage::attackCell(0), 10);
  EXPECT_EQ(WeaponPage::attackCell(1), 0);
  EXPECT_EQ(WeaponPage::attackCell(10), 9);
  engine::Texture* badges = quvora::loadViewImage("weapon_get.png");
  for (int id : {0, 3, 4}) {
    auto* card = page->scrollView->childWithTag(id)->childWithTag(WeaponPage::kTagCard);
    ASSERT_NE(card, nullptr);
    auto* badge = dynamic_cast<engine::Sprite*>(card->childWithTag(WeaponPage::kTagBadge));
    ASSERT_NE(badge, nullptr);
    engine::Rect cell;
    ASSERT_TRUE(gridCellRect(badges, 1, 2, id == 3 ? 1 : 0, cell));
    EXPECT_EQ(badge->getTextureRect(), cell) << id;
    EXPECT_FLOAT_EQ(page->scrollView->childWithTag(id)->getScale(), id == 0 ? 1.4f : 1.0f);
  }
  EXPECT_TRUE(hasText(page.get(), "24000"));
}

// The buy button by the state of the selected weapon.
TEST_F(MallTest, BuyButtonByTheWeaponsState) {
  const struct {
    const char* name;
    int weapon, gold, openedLevel;
    bool owned, bought;
    int heldAfter, goldAfter;
    const char* message;  // null: no box
  } cases[] = {
      {"owned and held", 0, 50, -1, true, false, 0, 50, "您已经购买过该武器，无需再次购买！"},
      {"owned", 6, 50, -1, true, false, 6, 50, "您已经购买过该武器，无需再次购买！"},
      {"locked", 2, 5000, 2, false, false, 0, 5000, "武器未解锁，请完成第3关卡"},
      {"free once level 2 is opened", 1, 0, 1, false, true, 1, 0, "购买椅子腿成功！"},
      {"bought", 3, 1500, 5, false, true, 3, 300, "购买擀面杖成功！"},
      {"short", 3, 1199, 5, false, false, 0, 1199, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeChild(opener, true);
    opener = engine::Layer::create();
    root->addChild(opener);
    fx.step();
    global->initArrayInfo();
    if (c.owned) global->weaponInfos[c.weapon].owned = 1;
    if (c.openedLevel >= 0) global->passInfos[c.openedLevel].opened = 1;
    engine::SettingsStore::instance().setInt("weaponId", -1);
    game->setWeapon(static_cast<Weapon*>(nullptr));
    game->gold = c.gold;
    game->weaponPageIndex = c.weapon;
    WeaponPage* page = openPage<WeaponPage>(openMall(2), Mall::kTagWeapons);
    ASSERT_NE(page, nullptr);
    press(item(page, WeaponPage::kTagBuy));
    ASSERT_NE(game->weapon, nullptr);
    EXPECT_EQ(game->weapon->weaponId, c.heldAfter);
    EXPECT_EQ(game->gold, c.goldAfter);
    const bool bought = c.bought;
    EXPECT_EQ(global->weaponInfos[c.weapon].owned != 0, c.owned || bought);
    EXPECT_EQ(storedInt("weaponId"), c.owned || bought ? c.weapon : -1);
    TipLayerSingle* box = boxOn(page);
    if (c.message) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(global->tipKind, 1);
      EXPECT_TRUE(hasText(box, c.message)) << labelTexts(box).size();
      EXPECT_NE(page->childWithTag(WeaponPage::kTagDim), nullptr);
    } else {
      EXPECT_EQ(box, nullptr);
      EXPECT_TRUE(menuOf(page)->isTouchEnabled());
      EXPECT_TRUE(page->scrollView->isTouchEnabled());
    }
    if (bought) {
      EXPECT_EQ(storedInt("gold"), c.goldAfter);
      WeaponInfo saved[kWeaponCount];
      ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
      EXPECT_EQ(saved[c.weapon].owned, 1);
      auto* badge = dynamic_cast<engine::Sprite*>(
          page->scrollView->childWithTag(c.weapon)->childWithTag(WeaponPage::kTagCard)->childWithTag(0));
      engine::Rect ownedCell;
      gridCellRect(quvora::loadViewImage("weapon_get.png"), 1, 2, 0, ownedCell);
      ASSERT_NE(badge, nullptr);
      EXPECT_EQ(badge->getTextureRect(), ownedCell);
    }
  }
}

// A weapon record that cannot be saved buys nothing: no gold taken, the
// weapon neither owned nor held, nothing stored; the box says so and its OK
// gives the controls back.
TEST_F(MallTest, FailedRecordSaveTakesNoGold) {
  global->passInfos[5].opened = 1;
  game->gold = 1500;
  game->weaponPageIndex = 3;
  engine::SettingsStore::instance().setInt("gold", 1500);
  engine::SettingsStore::instance().setInt("weaponId", 0);
  ASSERT_EQ(mkdir((fx.writablePath() + FileUtil::kWeaponFile + ".tmp").c_str(), 0755), 0);
  WeaponPage* page = openPage<WeaponPage>(openMall(1), Mall::kTagWeapons);
  press(item(page, WeaponPage::kTagBuy));
  EXPECT_EQ(game->gold, 1500);
  EXPECT_EQ(global->weaponInfos[3].owned, 0);
  EXPECT_EQ(game->weapon->weaponId, 0);
  EXPECT_EQ(storedInt("gold"), 1500);
  EXPECT_EQ(storedInt("weaponId"), 0);
  EXPECT_TRUE(hasText(boxOn(page), purse::kNotStoredText));
  closeBox(page);
  EXPECT_TRUE(menuOf(page)->isTouchEnabled());
  EXPECT_TRUE(page->scrollView->isTouchEnabled());
  EXPECT_TRUE(fx.log().contains("file write error"));
}

// A pack is sold whole or not at all: one that fits up to 99,999 is bought;
// one that would pass it is refused with the box that says so, charging
// nothing, in memory or on disk, and the page answers after its OK. Over a
// battle (the HUD's mall) the battle gets its input back afterwards.
TEST_F(MallTest, PackThatWouldPassTheLargestCountIsRefusedWhole) {
  struct Case {
    const char* what;
    bool overBattle;  // the HUD's mall, else the main menu's
    int slot, kind;
    int button;  // 1 two, 2 five, 3 ten
    int held;
    bool bought;
  };
  const Case cases[] = {
      {"ten rain of fire up to the largest", false, 1, 6, 3, 99989, true},
      {"ten rain of fire one past the largest", false, 1, 6, 3, 99990, false},
      {"two traps on a full count, over a battle", true, 7, 0, 1, 99999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mall* mall = nullptr;
    if (c.overBattle) {
      ASSERT_NO_FATAL_FAILURE(startBattle());
      fx.advance(5);  // past the countdown
      logic->openMall();
      auto malls = all<Mall>(layer);
      ASSERT_EQ(malls.size(), 1u);
      mall = malls.front();
    } else {
      mall = openMall(2);
    }
    engine::SettingsStore& store = engine::SettingsStore::instance();
    const std::string key = purse::propKey(c.kind);
    game->gold = 10000;
    game->propCount[c.kind] = c.held;
    store.setInt("gold", game->gold);
    store.setInt(key, c.held);
    ASSERT_TRUE(store.flush());
    game->propPageIndex = c.slot;
    PropPage* page = openPage<PropPage>(mall, Mall::kTagProps);
    ASSERT_NE(page, nullptr);
    fx.log().clear();
    press(item(page, c.button));

    const int pack = c.button == 1 ? 2 : c.button == 2 ? 5 : 10;
    const int cost = pack * GameLogic::propPrice(c.kind);
    EXPECT_EQ(game->propCount[c.kind], c.bought ? c.held + pack : c.held);
    EXPECT_EQ(game->gold, c.bought ? 10000 - cost : 10000);
    TipLayerSingle* box = boxOn(page);
    ASSERT_NE(box, nullptr);
    if (c.bought) {
      EXPECT_EQ(game->propCount[c.kind], purse::kPropCountMax);
      EXPECT_NE(labelTexts(box).front().find("成功"), std::string::npos);
    } else {
      EXPECT_EQ(labelTexts(box), std::vector<std::string>{purse::kOverLimitText});
      EXPECT_TRUE(fx.log().contains("would pass its largest count 99999"));
    }
    closeBox(page);
    EXPECT_TRUE(menuOf(page)->isTouchEnabled());
    EXPECT_TRUE(page->scrollView->isTouchEnabled());

    // What the next start reads.
    engine::SaveWriter::instance().waitAll();
    engine::SettingsStore::reset();
    EXPECT_EQ(storedInt(key.c_str()), game->propCount[c.kind]);
    EXPECT_EQ(storedInt("gold"), game->gold);

    press(item(page, 0));
    press(item(mall, Mall::kTagBack));
    if (c.overBattle) {
      EXPECT_TRUE(all<Mall>(layer).empty());
      EXPECT_FALSE(logic->isNodePaused());
      EXPECT_TRUE(layer->isTouchEnabled());
      // The bar still works from the count it holds: a trap is selected.
      engine::Node* bar = logic->childWithTag(GameLogic::kTagPropBarMenu);
      ASSERT_NE(bar, nullptr);
      logic->propSelectedDone(bar->childWithTag(c.kind));
      EXPECT_EQ(logic->selectedProp, c.kind);
      EXPECT_EQ(game->propCount[c.kind], c.held);
      root->removeAllChildren(true);
      battle = nullptr;
      opener = engine::Layer::create();
      root->addChild(opener);
      fx.step();
    } else {
      opener->removeAllChildren(true);
      fx.step();
    }
  }
}

// A purchase whose settings write fails (a folder where the store writes its
// temporary file) is neither charged nor given, in memory or on disk, and
// the weapon's record is put back. The page shows the failure in its box, not
// the success; a later write of the store stores none of the purchase.
TEST_F(MallTest, PurchaseWhoseSettingsCannotBeWrittenChangesNothing) {
  struct Case {
    const char* what;
    bool weapon;
    int gold;
  };
  for (const Case& c : {Case{"weapon 3", true, 1500}, Case{"10 rain of fire", false, 7000}}) {
    SCOPED_TRACE(c.what);
    opener->removeAllChildren(true);
    fx.step();
    std::filesystem::remove_all(fx.writablePath() + "settings.xml.tmp");
    global->initArrayInfo();
    global->passInfos[5].opened = 1;
    ASSERT_TRUE(FileUtil::instance()->saveWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount));
    engine::SettingsStore& store = engine::SettingsStore::instance();
    game->gold = c.gold;
    for (int& n : game->propCount) n = 4;
    store.setInt("gold", c.gold);
    store.setInt("prop6", 4);
    store.setInt("weaponId", 0);
    ASSERT_TRUE(store.flush());
    game->setWeapon(engine::makeAutoreleased<Weapon>());
    game->weaponPageIndex = 3;
    game->propPageIndex = 1;  // rain of fire
    ASSERT_EQ(mkdir((fx.writablePath() + "settings.xml.tmp").c_str(), 0755), 0);
    fx.log().clear();

    engine::Node* page = nullptr;
    if (c.weapon) {
      page = openPage<WeaponPage>(openMall(2), Mall::kTagWeapons);
      press(item(page, WeaponPage::kTagBuy));
    } else {
      page = openPage<PropPage>(openMall(2), Mall::kTagProps);
      press(item(page, 3));
    }
    EXPECT_EQ(game->gold, c.gold);
    EXPECT_EQ(game->propCount[6], 4);
    EXPECT_EQ(global->weaponInfos[3].owned, 0);
    EXPECT_EQ(game->weapon->weaponId, 0);
    EXPECT_TRUE(fx.log().contains("the purchase was not stored"));
    TipLayerSingle* box = boxOn(page);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(labelTexts(box), std::vector<std::string>{purse::kNotStoredText}) << "no success";
    closeBox(page);
    EXPECT_TRUE(menuOf(page)->isTouchEnabled());

    // The disk: the record file as it was, the settings without the purchase,
    // even after the store writes again for something else.
    WeaponInfo saved[kWeaponCount];
    ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
    EXPECT_EQ(saved[3].owned, 0);
    std::filesystem::remove_all(fx.writablePath() + "settings.xml.tmp");
    store.setInt("wid", 3);
    ASSERT_TRUE(store.flush());
    engine::SettingsStore::reset();
    engine::SettingsStore& disk = engine::SettingsStore::instance();
    EXPECT_EQ(disk.getInt("gold", -1), c.gold);
    EXPECT_EQ(disk.getInt("prop6", -1), 4);
    EXPECT_EQ(disk.getInt("weaponId", -1), 0);
  }
}

// After a tap on a side card the buy button acts on the tapped weapon.
TEST_F(MallTest, BuyActsOnTheTappedSideCard) {
  global->weaponInfos[7].owned = 1;
  game->weaponPageIndex = 8;
  WeaponPage* page = openPage<WeaponPage>(openMall(2), Mall::kTagWeapons);
  fx.tap(Vec2(135, global->winSize.height - 253));
  fx.step(3);
  EXPECT_EQ(game->weaponPageIndex, 7);
  press(item(page, WeaponPage::kTagBuy));
  EXPECT_EQ(game->weapon->weaponId, 7);
  EXPECT_EQ(storedInt("weaponId"), 7);
}

// Equipped over a live battle (codes 1 and 3), the HUD icon becomes the new
// weapon's, placed over the top slot of the left prop column; over the result
// overlay it stays. Over the season picker (code 0) only a weapon choice
// beneath would be refreshed.
TEST_F(MallTest, EquipOverABattleReplacesTheHudIcon) {
  ASSERT_NO_FATAL_FAILURE(startBattle());
  global->weaponInfos[5].owned = 1;
  for (int code : {1, 3, 4}) {
    SCOPED_TRACE(code);
    engine::RefPtr<engine::Sprite> old(logic->weaponIcon);
    game->weaponPageIndex = 5;
    Mall* mall = openMall(code);
    press(item(openPage<WeaponPage>(mall, Mall::kTagWeapons), WeaponPage::kTagBuy));
    if (code == 4) {
      EXPECT_EQ(logic->weaponIcon, old.get());
      continue;
    }
    ASSERT_NE(logic->weaponIcon, old.get());
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(logic->weaponIcon->getParent(), logic);
    EXPECT_FLOAT_EQ(logic->weaponIcon->getScale(), 0.4f);
    EXPECT_EQ(logic->weaponIcon->getPosition(), Vec2(20 + 33, 100 + 33 + 74));
    engine::Rect cell;
    gridCellRect(quvora::loadViewImage("sweapon.png"), 6, 2, 5, cell);
    EXPECT_EQ(logic->weaponIcon->getTextureRect(), cell);
    mall->removeFromParent(true);
    fx.step();
  }
}

// Over the season picker with a weapon choice beneath: equipping refreshes
// its badges, buying also its gold counter, and back gives it its input.
TEST_F(MallTest, WeaponChoiceBeneathFollowsThePage) {
  FakeChoice choice;
  global->weaponInfos[2].owned = 1;
  global->passInfos[7].opened = 1;
  game->gold = 3000;
  game->weaponPageIndex = 2;
  WeaponPage* page = openPage<WeaponPage>(openMall(0), Mall::kTagWeapons);
  press(item(page, WeaponPage::kTagBuy));  // nobody beneath
  Global::removeMask(page, WeaponPage::kTagDim);
  page->removeChild(boxOn(page), true);
  WeaponChoice::setCurrent(&choice);
  page->enableMenu();
  press(item(page, WeaponPage::kTagBuy));
  EXPECT_EQ(choice.signs, 1);
  Global::removeMask(page, WeaponPage::kTagDim);
  page->removeChild(boxOn(page), true);
  game->weaponPageIndex = 4;
  page->enableMenu();
  press(item(page, WeaponPage::kTagBuy));
  EXPECT_EQ(choice.signs, 2);
  EXPECT_EQ(choice.shownGold, 200);
  Global::removeMask(page, WeaponPage::kTagDim);
  page->removeChild(boxOn(page), true);
  game->weaponPageOrigin = 0;
  page->enableMenu();
  press(item(page, WeaponPage::kTagBack));
  EXPECT_EQ(choice.enabled, 1);
}

// --- Screenshots ------------------------------------------------------------------

// mall_pages.png in the build folder: the frame, the weapon page and the prop
// page, side by side, each over a plain scene.
TEST_F(MallTest, ScreenshotsOfThePages) {
  const char* out = std::getenv("QV_TEST_ROOT");
  if (!out || tree.empty()) GTEST_SKIP() << "no generated resource tree";
  std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
  if (!backend) GTEST_SKIP() << "no headless renderer";
  fx.director().setBackend(backend.get());
  global->weaponInfos[1].owned = 1;
  game->weaponPageIndex = 1;
  game->propPageIndex = 1;

  engine::formats::Image sheet(2400, 480);
  auto grab = [&](int x) {
    engine::formats::Image frame;
    frame.rgba = backend->readPixels(&frame.width, &frame.height);
    ASSERT_TRUE(frame.valid());
    sheet.blit(frame, x, 0);
  };
  Mall* mall = openMall(2);
  fx.advance(0.5);
  grab(0);
  // Back in the top right corner, the weapons and the props cards side by
  // side below the title.
  qvtest::expectPlaced(*backend, {{"the back button", item(mall, Mall::kTagBack), {746, 480 - 3}, {0, 1}},
                                  {"the weapons card", item(mall, Mall::kTagWeapons), {25, 480 - 378}, {0, 0}},
                                  {"the props card", item(mall, Mall::kTagProps), {565, 480 - 378}, {0, 0}}});
  WeaponPage* weapons = openPage<WeaponPage>(mall, Mall::kTagWeapons);
  fx.advance(0.5);
  grab(800);
  press(item(weapons, WeaponPage::kTagBack));
  openPage<PropPage>(mall, Mall::kTagProps);
  fx.advance(0.5);
  grab(1600);
  EXPECT_TRUE(engine::formats::writePng(std::string(out) + "/mall_pages.png", sheet));
  fx.director().setBackend(&fx.backend());
}

}  // namespace
