// The weapon choice before a level: card taps by weapon state, buying with
// gold and what reaches the disk, the first-visit guide, the slot the frame
// marks, start and back, and a screenshot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/animation.h"
#include "engine/formats/image.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvScreens.h"
#include "selection/SelectWeapon.h"
#include "selection/Tollgate.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tests/support/stage_setup.h"
#include "widgets/ScrollView.h"

using quvora::FileUtil;
using quvora::Game;
using quvora::game;
using quvora::Global;
using quvora::kWeaponCount;
using quvora::ScrollViewMarkS;
using quvora::SelectWeapon;
using quvora::Singleton;
using quvora::Tollgate;
using quvora::Weapon;
using quvora::WeaponInfo;
using quvora::weaponUnlockLevelTable;

namespace {

using engine::Vec2;

std::string resourceTree() { return qvtest::resourceTree("v3/weapon_sign.png"); }

using qvtest::collect;

// The loading screen as the weapon choice hands over to it: it notes the
// level and the weapon it was built for.
struct Started {
  int level = -1;
  int weapon = -1;
  int count = 0;
};
Started started;

class FakeLoading : public quvora::qvScene {
 public:
  static FakeLoading* create() {
    ++started.count;
    started.level = game->level;
    started.weapon = game->weapon ? game->weapon->weaponId : -1;
    return engine::createWithInit(new FakeLoading());
  }
};

class SelectWeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = resourceTree();
    ASSERT_FALSE(tree.empty()) << "the generated resource tree is missing: build the 'resources' target";
    engine::SettingsStore::reset();
    stage = qvtest::newStage(tree);
    global = Global::instance();
    Weapon* held = new Weapon();
    game->setWeapon(held);
    held->release();
    root = fx.runScene();
    quvora::qvScreens::clear();
    quvora::qvScreens::install("LoadingScene",
                               [](const quvora::ScreenArgs&) -> engine::Node* { return FakeLoading::create(); });
    started = Started{};
  }
  void TearDown() override {
    quvora::qvScreens::clear();
    if (root) root->removeAllChildren(true);
    fx.step();
    stage = nullptr;
    engine::SettingsStore::reset();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // The level grid's scene with the grid (menu off, touch off) and the
  // weapon choice over it, as the grid opens it.
  SelectWeapon* open(int level = 5) {
    gridScene = quvora::qvScene::create();
    root->addChild(gridScene);
    stage->currentScene = gridScene;
    grid = Tollgate::create();
    gridScene->addChild(grid);
    auto* gridMenu = quvora::qvMenu::create(-128);
    grid->addChild(gridMenu, 0, 100);
    gridMenu->setTouchEnabled(false);
    grid->setTouchEnabled(false);
    game->level = level;
    SelectWeapon* layer = SelectWeapon::create();
    EXPECT_NE(layer, nullptr);
    gridScene->addChild(layer, 1);
    fx.step();
    return layer;
  }

  static engine::Layer* menuOf(engine::Node* n) { return dynamic_cast<engine::Layer*>(n->childWithTag(100)); }
  static engine::MenuItem* layerButton(SelectWeapon* layer, int tag) {
    return dynamic_cast<engine::MenuItem*>(menuOf(layer)->childWithTag(tag));
  }
  static std::vector<engine::Node*> windows(SelectWeapon* layer) {
    std::vector<engine::Node*> out;
    for (const auto& c : layer->getChildren())
      if (c->getTag() == SelectWeapon::kTagWindow) out.push_back(c.get());
    return out;
  }
  static std::string text(engine::Node* window) {
    std::vector<engine::BitmapLabel*> labels;
    collect(window, labels);
    return labels.empty() ? "" : labels.front()->getString();
  }
  // The nth button with that tag of a window, in drawing order.
  static engine::MenuItem* windowButton(engine::Node* window, int tag, int nth = 0) {
    for (const auto& c : window->childWithTag(SelectWeapon::kTagWindowMenu)->getChildren())
      if (c->getTag() == tag && nth-- == 0) return dynamic_cast<engine::MenuItem*>(c.get());
    return nullptr;
  }
  void press(engine::MenuItem* item) {
    ASSERT_NE(item, nullptr);
    const engine::Size s = item->getContentSize();
    fx.tap(item->toWorld(Vec2(s.width / 2, s.height / 2)));
    fx.step();
  }
  // A tap on one of the three cards in view at first (weapons 1..3).
  void tapCard(int weaponId) {
    fx.tap(Vec2(258, 116 + 124 * (weaponId - 1)));
    fx.step();
  }
  // A drag along the list, then frames until it rests.
  void drag(Vec2 from, Vec2 to) {
    fx.touchDown(0, from);
    fx.step();
    fx.touchMove(0, to);
    fx.step();
    fx.touchUp(0, to);
    fx.step(30);
  }
  static int held() { return game->weapon->weaponId; }
  static int badgeCell(SelectWeapon* layer, int weaponId) {
    auto* badge = dynamic_cast<engine::Sprite*>(
        layer->cardOf(weaponId)->childWithTag(SelectWeapon::kTagSign)->childWithTag(SelectWeapon::kTagBadge));
    return badge ? static_cast<int>(badge->getTextureRect().origin.y / badge->getTextureRect().size.height) : -1;
  }
  std::vector<uint8_t> weaponFile() const {
    std::ifstream in(fx.writablePath() + FileUtil::kWeaponFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  engine::testing::HeadlessFixture fx;
  std::string tree;
  Global* global = nullptr;
  engine::RefPtr<Game> stage;
  engine::Scene* root = nullptr;
  quvora::qvScene* gridScene = nullptr;
  Tollgate* grid = nullptr;

  // A yes on the question for weapon 3 while `blocked` cannot be saved (a
  // folder where its temporary file would go): nothing bought, in memory or
  // on disk, and the question stays open.
  void buyWithBlockedSave(const std::string& blocked, const char* logged) {
    engine::SettingsStore::instance().setInt("gold", 2000);
    engine::SettingsStore::instance().flush();
    global->passInfos[weaponUnlockLevelTable[3]].opened = 1;
    game->gold = 2000;
    game->weapon->weaponId = 0;
    SelectWeapon* layer = open();
    tapCard(3);
    const std::string tmp = fx.writablePath() + blocked + ".tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    fx.log().clear();
    press(windowButton(windows(layer).at(0), 3));
    EXPECT_EQ(game->gold, 2000);
    EXPECT_FALSE(SelectWeapon::isOwned(3));
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(badgeCell(layer, 3), 1);
    EXPECT_EQ(windows(layer).size(), 1u) << "the question stays";
    EXPECT_TRUE(fx.log().contains(logged));
    WeaponInfo saved[kWeaponCount];
    if (FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount)) {
      EXPECT_EQ(saved[3].owned, 0);
    }
    rmdir(tmp.c_str());
    engine::SettingsStore::reset();
    EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", -1), 2000);
    EXPECT_FALSE(engine::SettingsStore::instance().hasKey("weaponId"));
  }
};

// The list as built: card 1 in the middle, cards 0..2 in view, each sign
// its weapon's cell, each badge its owned state.
TEST_F(SelectWeaponTest, ListAsBuilt) {
  global->weaponInfos[2].owned = 1;
  game->weapon->weaponId = 2;
  SelectWeapon* layer = open();
  ASSERT_NE(layer->weaponList, nullptr);
  EXPECT_EQ(game->selectWeapon, layer);
  EXPECT_EQ(layer->weaponList->getRestPosition(), Vec2(258, 239.5f));
  for (int i = 0; i < SelectWeapon::kCardCount; ++i) {
    ScrollViewMarkS* card = layer->cardOf(i + 1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->isVisible(), i < 3) << i;
    EXPECT_EQ(badgeCell(layer, i + 1), i + 1 == 2 ? 0 : 1) << i;
    auto* sign = dynamic_cast<engine::Sprite*>(card->childWithTag(SelectWeapon::kTagSign));
    const engine::Rect r = sign->getTextureRect();
    EXPECT_EQ(static_cast<int>(r.origin.x / r.size.width) + 2 * static_cast<int>(r.origin.y / r.size.height), 9 - i);
  }
  auto* picture = dynamic_cast<engine::Sprite*>(layer->childWithTag(SelectWeapon::kTagPicture));
  EXPECT_EQ(picture->getTextureRect(), engine::Rect(300, 0, 150, 150));
  EXPECT_FALSE(layer->selectionFrame->isVisible());
}

// A card tap by the weapon's state, and OK on the question it may ask.
TEST_F(SelectWeaponTest, CardTapByWeaponState) {
  struct Case {
    const char* name;
    int weapon;
    bool owned, opened;
    int gold;
    const char* window;  // "" for none
    int heldAfterTap;
    bool bought;  // after OK on the question
    int goldAfter;
  } cases[] = {
      {"owned", 2, true, true, 50, "", 2, false, 50},
      {"available, more gold", 3, false, true, 1500, "武器未获得，是否购买？", 0, true, 300},
      {"available, exact gold", 3, false, true, 1200, "武器未获得，是否购买？", 0, true, 0},
      {"available, short of gold", 3, false, true, 1199, "武器未获得，是否购买？", 0, false, 1199},
      {"weapon 1 for nothing", 1, false, true, 0, "武器未获得，是否购买？", 0, true, 0},
      {"locked", 1, false, false, 5000, "武器未解锁，请完成第1关卡", 0, false, 5000},
      {"locked, last weapon", 10, false, false, 99999, "武器未解锁，请完成第26关卡", 0, false, 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeAllChildren(true);
    fx.step();
    engine::SettingsStore::reset();
    global->initArrayInfo();
    global->weaponInfos[c.weapon].owned = c.owned;
    global->passInfos[weaponUnlockLevelTable[c.weapon]].opened = c.opened;
    game->gold = c.gold;
    game->weapon->weaponId = 0;
    SelectWeapon* layer = open();
    fx.audio().clearCalls();
    if (c.weapon <= 3)
      tapCard(c.weapon);
    else
      layer->cardOf(c.weapon)->clickBtn(c.weapon - 1, 0);  // the list's call for a card out of view

    EXPECT_TRUE(layer->selectionFrame->isVisible());
    EXPECT_EQ(layer->selectionFrame->getPosition(), layer->cardOf(c.weapon)->getPosition());
    EXPECT_EQ(held(), c.heldAfterTap);
    EXPECT_EQ(layer->cardOf(c.weapon)->isSelected, c.owned);
    EXPECT_EQ(fx.audio().calls().empty() ? "" : fx.audio().calls().front(), "playEffect tone/scroll.mp3");
    const auto open = windows(layer);
    if (!*c.window) {
      EXPECT_TRUE(open.empty());
      EXPECT_TRUE(menuOf(layer)->isTouchEnabled());
      EXPECT_TRUE(layer->weaponList->isTouchEnabled());
      EXPECT_FALSE(engine::SettingsStore::instance().hasKey("weaponId"));
      continue;
    }
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(text(open[0]), c.window);
    EXPECT_FALSE(menuOf(layer)->isTouchEnabled());
    EXPECT_FALSE(layer->weaponList->isTouchEnabled());
    engine::MenuItem* ok = windowButton(open[0], c.weapon);
    if (ok)
      press(ok);
    else
      press(windowButton(open[0], 0));  // the locked window's OK closes it
    EXPECT_EQ(SelectWeapon::isOwned(c.weapon), c.bought);
    EXPECT_EQ(game->gold, c.goldAfter);
    if (c.bought) {
      EXPECT_EQ(held(), c.weapon);
      EXPECT_EQ(windows(layer).size(), 2u);
    } else if (ok) {
      EXPECT_EQ(windows(layer).size(), 1u);  // short of gold: the question stays
      EXPECT_EQ(held(), 0);
    } else {
      EXPECT_TRUE(windows(layer).empty());
      EXPECT_TRUE(menuOf(layer)->isTouchEnabled());
      EXPECT_TRUE(layer->weaponList->isTouchEnabled());
    }
  }
}

// A purchase writes the weapon file, "weaponId" and "gold" together; the
// done window closes both windows; the covered question buys nothing more.
TEST_F(SelectWeaponTest, PurchaseSavesWeaponAndGoldTogether) {
  global->passInfos[weaponUnlockLevelTable[3]].opened = 1;
  game->gold = 2000;
  SelectWeapon* layer = open();
  tapCard(3);
  engine::Node* question = windows(layer).at(0);
  press(windowButton(question, 3));

  const auto file = weaponFile();
  ASSERT_EQ(file.size(), 88u);
  EXPECT_EQ(file[3 * 8], 3);
  EXPECT_EQ(file[3 * 8 + 4], 1);
  engine::SettingsStore::reset();
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", -1), 800);
  EXPECT_EQ(engine::SettingsStore::instance().getInt("weaponId", -1), 3);
  EXPECT_EQ(badgeCell(layer, 3), 0);
  auto* plate = dynamic_cast<engine::Sprite*>(layer->childWithTag(SelectWeapon::kTagNamePlate));
  EXPECT_EQ(plate->getTextureRect(), engine::Rect(118, 30, 118, 30));
  // 800: three digits, the old fourth one gone.
  EXPECT_NE(layer->childWithTag(SelectWeapon::kTagGold + 2), nullptr);
  EXPECT_EQ(layer->childWithTag(SelectWeapon::kTagGold + 3), nullptr);

  const auto both = windows(layer);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(text(both[1]), "购买擀面杖成功！");
  // The question beneath takes no taps, and could not buy twice anyway.
  EXPECT_FALSE(dynamic_cast<engine::Layer*>(question->childWithTag(SelectWeapon::kTagWindowMenu))->isTouchEnabled());
  press(windowButton(question, 3));
  layer->purchaseWeapon(3);
  EXPECT_EQ(game->gold, 800);
  EXPECT_EQ(windows(layer).size(), 2u);
  press(windowButton(both[1], 0));
  EXPECT_TRUE(windows(layer).empty());
  EXPECT_TRUE(menuOf(layer)->isTouchEnabled());
  EXPECT_TRUE(layer->weaponList->isTouchEnabled());
}

// When the weapon file cannot be written nothing is bought: the gold stays,
// in memory and on disk, and the question stays open.
TEST_F(SelectWeaponTest, FailedWeaponSaveTakesNoGold) { buyWithBlockedSave(FileUtil::kWeaponFile, "no gold taken"); }

// The record is saved but the settings cannot be written: the purchase is
// undone whole, the record file put back.
TEST_F(SelectWeaponTest, FailedSettingsWriteTakesNoGoldAndPutsTheRecordBack) {
  buyWithBlockedSave(engine::SettingsStore::kFileName, "the purchase was not stored");
}

// Back hands input back to the grid; start goes to the loading screen with
// the chosen weapon, or straight into the battle when there is none.
TEST_F(SelectWeaponTest, BackAndStart) {
  global->weaponInfos[2].owned = 1;
  SelectWeapon* layer = open(7);
  press(layerButton(layer, SelectWeapon::kBack));
  EXPECT_EQ(game->selectWeapon, nullptr);
  EXPECT_TRUE(grid->isTouchEnabled());
  EXPECT_TRUE(menuOf(grid)->isTouchEnabled());

  root->removeAllChildren(true);
  fx.step();
  layer = open(7);
  tapCard(2);
  fx.audio().clearCalls();
  press(layerButton(layer, SelectWeapon::kStart));
  EXPECT_EQ(started.count, 1);
  EXPECT_EQ(started.level, 7);
  EXPECT_EQ(started.weapon, 2);
  EXPECT_NE(dynamic_cast<FakeLoading*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->selectWeapon, nullptr);
  EXPECT_EQ(game->tollgate, nullptr);
  ASSERT_FALSE(fx.audio().calls().empty());
  EXPECT_EQ(fx.audio().calls().front(), "playEffect tone/btn.mp3");

  quvora::qvScreens::clear();
  quvora::qvScreens::install("GameScene",
                             [](const quvora::ScreenArgs&) -> engine::Node* { return FakeLoading::create(); });
  layer = open(8);
  press(layerButton(layer, SelectWeapon::kStart));
  EXPECT_EQ(started.count, 2);
  EXPECT_EQ(started.level, 8);
}

// First visit: the list is off, back does nothing, start clears the flag on
// disk and leaves; the next visit has no guide.
TEST_F(SelectWeaponTest, FirstVisitGuide) {
  auto guideLayers = [](SelectWeapon* layer) {
    int n = 0;
    for (const auto& c : layer->getChildren())
      if (dynamic_cast<engine::ColorLayer*>(c.get()) && c->getOpacity() == 180) ++n;
    return n;
  };
  game->firstEntryWeapon = true;
  SelectWeapon* layer = open();
  EXPECT_EQ(guideLayers(layer), 2);
  EXPECT_FALSE(layer->weaponList->isTouchEnabled());
  EXPECT_TRUE(menuOf(layer)->isTouchEnabled());
  press(layerButton(layer, SelectWeapon::kBack));
  EXPECT_EQ(game->selectWeapon, layer);
  tapCard(2);
  EXPECT_TRUE(windows(layer).empty());
  press(layerButton(layer, SelectWeapon::kStart));
  EXPECT_EQ(started.count, 1);
  EXPECT_FALSE(game->firstEntryWeapon);
  engine::SettingsStore::reset();
  EXPECT_TRUE(engine::SettingsStore::instance().hasKey("firstEntryWeapon"));
  EXPECT_FALSE(engine::SettingsStore::instance().getBool("firstEntryWeapon", true));
  layer = open();
  EXPECT_EQ(guideLayers(layer), 0);
  EXPECT_TRUE(layer->weaponList->isTouchEnabled());
}

// After a drag the owned card resting in the frame's slot is held; a card
// not owned there changes nothing; before any tap nothing is selected, and
// a new layer starts with no slot.
TEST_F(SelectWeaponTest, SnapIntoTheFrameSlot) {
  global->weaponInfos[1].owned = 1;
  global->weaponInfos[2].owned = 1;
  global->weaponInfos[10].owned = 1;
  SelectWeapon* layer = open();
  drag(Vec2(258, 200), Vec2(258, 324));  // one pitch up: card 0 into the middle
  EXPECT_EQ(held(), 0);

  fx.tap(Vec2(258, 240));  // the middle slot, where card 0 (weapon 1) rests now
  fx.step();
  EXPECT_EQ(layer->selectionFramePosition, Vec2(258, 239.5f));
  EXPECT_EQ(held(), 1);
  // Down by one pitch and a fraction: the list glides back by the fraction.
  drag(Vec2(258.3f, 330.6f), Vec2(258.3f, 206.3f));
  EXPECT_EQ(layer->weaponList->getMidIndex(), 1);
  EXPECT_EQ(held(), 2);
  // Down again: card 2 (weapon 3, not owned) comes into the slot.
  drag(Vec2(258, 330), Vec2(258, 206));
  EXPECT_EQ(layer->weaponList->getMidIndex(), 2);
  EXPECT_EQ(held(), 2);
  // Up by three pitches in steps: card 9 (weapon 10, owned) into the slot.
  drag(Vec2(258, 100), Vec2(258, 224));
  drag(Vec2(258, 100), Vec2(258, 224));
  drag(Vec2(258, 100), Vec2(258, 224));
  EXPECT_EQ(layer->weaponList->getMidIndex(), 9);
  EXPECT_EQ(held(), 10);

  // A new visit: its frame is hidden and a snap selects nothing.
  root->removeAllChildren(true);
  fx.step();
  game->weapon->weaponId = 0;
  layer = open();
  EXPECT_EQ(layer->selectionFramePosition, Vec2(-1, -1));
  drag(Vec2(258, 200), Vec2(258, 324));
  EXPECT_EQ(held(), 0);
}

// After the mall's weapon page: the held weapon is shown and the page's
// weapon gets an owned badge.
TEST_F(SelectWeaponTest, SetSignAfterTheWeaponPage) {
  SelectWeapon* layer = open();
  game->weapon->weaponId = 4;
  game->weaponPageIndex = 4;
  layer->setSign();
  auto* picture = dynamic_cast<engine::Sprite*>(layer->childWithTag(SelectWeapon::kTagPicture));
  EXPECT_EQ(picture->getTextureRect(), engine::Rect(600, 0, 150, 150));
  auto* badge = dynamic_cast<engine::Sprite*>(layer->cardOf(4)->childWithTag(SelectWeapon::kTagSign)->childWithTag(0));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->getTextureRect().origin.y, 0);
  game->weaponPageIndex = 0;  // weapon 0 has no card
  layer->setSign();
}

// The mall's animations live with the layer, except on a low-spec device;
// the registration goes with it.
TEST_F(SelectWeaponTest, AnimationsAndRegistrationLiveWithTheLayer) {
  for (bool lowSpec : {false, true}) {
    SCOPED_TRACE(lowSpec);
    global->lowSpecDevice = lowSpec;
    engine::AnimationCache::instance().removeAll();
    SelectWeapon* layer = open();
    EXPECT_EQ(engine::AnimationCache::instance().count(), lowSpec ? 0u : 8u);
    if (!lowSpec) {
      engine::Animation* a = engine::AnimationCache::instance().find("getProp5");
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->frameCount(), 2u);
    }
    EXPECT_EQ(game->selectWeapon, layer);
    root->removeAllChildren(true);
    fx.step();
    EXPECT_EQ(game->selectWeapon, nullptr);
    EXPECT_EQ(engine::AnimationCache::instance().count(), 0u);
  }
}

// select_weapon.png in the build folder: the choice with weapon 2 held and
// framed, the purchase question over it, and the first-visit guide.
TEST_F(SelectWeaponTest, Screenshot) {
  qvtest::ScreenCapture capture(fx);
  if (const char* missing = capture.missing()) GTEST_SKIP() << missing;
  global->weaponInfos[1].owned = 1;
  global->weaponInfos[2].owned = 1;
  global->passInfos[weaponUnlockLevelTable[3]].opened = 1;
  game->gold = 12345;
  SelectWeapon* layer = open();
  tapCard(2);
  fx.advance(1.0);
  engine::formats::Image sheet(2400, 480);
  engine::formats::Image frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  sheet.blit(frame, 0, 0);
  // The held weapon's picture and name on the right above start; back in the
  // top left corner.
  engine::Node* menu = layer->childWithTag(SelectWeapon::kTagMenu);
  ASSERT_NE(menu, nullptr);
  capture.expectPlaced(
      {{"the back button", menu->childWithTag(SelectWeapon::kBack), {10, 480 - 8}, {0, 1}},
       {"the start button", menu->childWithTag(SelectWeapon::kStart), {630, 74}, {0.5f, 0.5f}},
       {"the weapon's picture", layer->childWithTag(SelectWeapon::kTagPicture), {632, 323}, {0.5f, 0.5f}},
       {"the weapon's name", layer->childWithTag(SelectWeapon::kTagNamePlate), {635, 222}, {0.5f, 0.5f}}});
  tapCard(3);
  ASSERT_EQ(windows(layer).size(), 1u);
  fx.advance(0.5);
  frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  sheet.blit(frame, 800, 0);
  root->removeAllChildren(true);
  fx.step();
  game->firstEntryWeapon = true;
  open();
  fx.advance(1.0);
  frame = capture.grab();
  ASSERT_TRUE(frame.valid());
  sheet.blit(frame, 1600, 0);
  EXPECT_TRUE(capture.write(sheet, "select_weapon.png"));
}

}  // namespace
