#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/scene/layer.h"
#include "engine/sdl/sdl_render_backend.h"
#include "frontend/EntryScene.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/TollScene.h"
#include "selection/WeaponPage.h"
#include "state/FileUtil.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/state/tip_fixture.h"
#include "tests/support/screen_capture.h"
#include "widgets/ScrollView.h"

using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::GameScene;
using quvora::kWeaponCount;
using quvora::ModelScene;
using quvora::PropPage;
using quvora::TipLayerSingle;
using quvora::TollScene;
using quvora::WeaponInfo;
using quvora::WeaponPage;
using quvora::weaponPriceTable;

namespace purse = quvora::purse;

namespace {

using engine::RefPtr;
using engine::Vec2;
using tiptest::TipTest;

class TipLayerSingleTest : public TipTest {
 protected:
  // A headless renderer the director draws on, over a plain green screen;
  // null (the test skipped) without the resource tree or the renderer.
  std::unique_ptr<engine::SdlRenderBackend> screenshotBackend() {
    if (!std::getenv("QV_TEST_ROOT") || tree.empty()) {
      [] { GTEST_SKIP() << "no generated resource tree"; }();
      return nullptr;
    }
    std::unique_ptr<engine::SdlRenderBackend> backend = engine::SdlRenderBackend::createHeadless(800, 480);
    if (!backend) {
      [] { GTEST_SKIP() << "no headless renderer"; }();
      return nullptr;
    }
    fx->director().setBackend(backend.get());
    root->addChild(engine::ColorLayer::create(engine::Rgba(60, 120, 60, 255)), -1);
    return backend;
  }
  // A mall page under a box, as the pages leave it: dimmed, menu and
  // carousel off.
  template <class Page>
  Page* openPage() {
    Page* page = Page::create();
    root->addChild(page);
    engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor);
    page->addChild(dim, 5, TipLayerSingle::kTagPageDim);
    page->disEnableMenu();
    page->scrollView->setTouchEnabled(false);
    return page;
  }
  template <class Page>
  static bool pageBack(Page* page) {
    auto* menu = dynamic_cast<engine::Layer*>(page->childWithTag(100));
    return !page->childWithTag(TipLayerSingle::kTagPageDim) && menu && menu->isTouchEnabled() &&
           page->scrollView->isTouchEnabled();
  }
  // The win screen's hand-over: a dimmed, stopped battle under a kind-7 box.
  TipLayerSingle* unlockBox(int level, int weapon, int gold) {
    startBattle(level);
    game->gold = gold;
    game->battleStatus = 1;
    game->resultChoice = 1;
    TipLayerSingle::stopBattle();
    layer->addChild(engine::ColorLayer::create(global->maskColor), 1, TipLayerSingle::kTagBattleDim);
    TipLayerSingle* box = TipLayerSingle::show(layer, 1, 7, "unlocked", weapon);
    settle();
    return box;
  }
  // OK on the unlock box of weapon 3 while the save of `blocked` cannot be
  // written (a folder where its temporary file would go).
  void buyWithBlockedSave(const char* blocked) {
    RefPtr<TipLayerSingle> box = unlockBox(5, 3, weaponPriceTable[3]);
    ASSERT_TRUE(FileUtil::instance()->saveWeaponInfo(FileUtil::kWeaponFile, global->weaponInfos, kWeaponCount));
    ASSERT_EQ(mkdir((fx->writablePath() + blocked + ".tmp").c_str(), 0755), 0);
    fx->log().clear();
    press(button(box.get(), TipLayerSingle::kOk));
    EXPECT_EQ(game->gold, weaponPriceTable[3]);
    EXPECT_EQ(global->weaponInfos[3].owned, 0);
    EXPECT_TRUE(game->weapon == nullptr || game->weapon->weaponId != 3);
    EXPECT_TRUE(fx->log().contains("nothing bought") || fx->log().contains("the purchase was not stored"));
    WeaponInfo saved[kWeaponCount];
    ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
    EXPECT_EQ(saved[3].owned, 0);
    EXPECT_FALSE(engine::SettingsStore::instance().hasKey("weaponId"));
    TipLayerSingle* notice = game->tipLayer;
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice, box.get()) << "a box of its own";
    EXPECT_EQ(tiptest::labelTexts(notice), std::vector<std::string>{purse::kNotStoredText});
    fx->advance(0.2);
    EXPECT_EQ(box->getParent(), nullptr);
    settle();
    press(button(notice, TipLayerSingle::kOk));
    EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
    EXPECT_EQ(game->level, 6);
  }
  // The back button of a box: the item standing at (745, 430).
  static engine::MenuItem* backButton(TipLayerSingle* box) {
    for (engine::MenuItem* item : buttons(box)) {
      const Vec2 a = item->getAnchorPoint();
      const engine::Size s = item->getContentSize();
      const Vec2 corner = item->getPosition() - Vec2(a.x * s.width, a.y * s.height);
      const Vec2 expected = a.x == 0 ? Vec2(745, 430) : Vec2(745 - s.width / 2, 430 - s.height / 2);
      if (corner == expected) return item;
    }
    return nullptr;
  }
};

// Every kind and button against what it does to the screen below.
TEST_F(TipLayerSingleTest, DispatchTable) {
  enum Below { kWeaponPage, kPropPage, kBattle };
  struct Case {
    int kind;
    int tag;
    Below below;
    bool resumes;      // the battle is running again, input on
    const char* rule;  // the battle rule called, or null
    bool toMainMenu;
  } cases[] = {
      {1, TipLayerSingle::kOk, kWeaponPage, false, nullptr, false},
      {1, TipLayerSingle::kBack, kWeaponPage, false, nullptr, false},
      {2, TipLayerSingle::kOk, kPropPage, false, nullptr, false},
      {4, TipLayerSingle::kBack, kPropPage, false, nullptr, false},
      {6, TipLayerSingle::kOk, kBattle, true, "useProp", false},
      {10, TipLayerSingle::kOk, kBattle, true, "purchaseProp", false},
      {10, TipLayerSingle::kCancel, kBattle, true, nullptr, false},
      {10, TipLayerSingle::kBack, kBattle, true, nullptr, false},
      {11, TipLayerSingle::kOk, kBattle, true, nullptr, false},
      {12, TipLayerSingle::kOk, kBattle, true, "purchaseWeapon", false},
      {12, TipLayerSingle::kCancel, kBattle, true, nullptr, false},
      {14, TipLayerSingle::kOk, kBattle, false, nullptr, true},
      {18, TipLayerSingle::kBack, kBattle, true, nullptr, false},
      // The start value of the kind: no row, yet its back button closes it.
      {-1, TipLayerSingle::kBack, kBattle, false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " button " << c.tag);
    restart();
    WeaponPage* weaponPage = c.below == kWeaponPage ? openPage<WeaponPage>() : nullptr;
    PropPage* propPage = c.below == kPropPage ? openPage<PropPage>() : nullptr;
    RefPtr<TipLayerSingle> box;
    if (c.below == kBattle) {
      startBattle();
      global->selectedPropId = 5;
      box = TipLayerSingle::showInBattle(c.kind, "text");
    } else {
      box = TipLayerSingle::show(root, 2, c.kind, "text");
    }
    ASSERT_TRUE(box);
    settle();
    if (c.below == kBattle) {
      EXPECT_TRUE(logic->isStopped);
      EXPECT_FALSE(layer->isTouchEnabled());
    }
    press(c.tag == TipLayerSingle::kBack ? backButton(box.get()) : button(box.get(), c.tag));
    fx->advance(0.2);

    EXPECT_FALSE(box->isRunning()) << "the box closes";
    if (!c.toMainMenu) {
      EXPECT_EQ(box->getParent(), nullptr);
    }
    EXPECT_TRUE(played("playEffect tone/btn.mp3"));
    if (weaponPage) {
      EXPECT_TRUE(pageBack(weaponPage));
    }
    if (propPage) {
      EXPECT_TRUE(pageBack(propPage));
    }
    if (c.toMainMenu) {
      EXPECT_NE(dynamic_cast<EntryScene*>(stage->currentScene), nullptr);
      EXPECT_EQ(game->screenId, 2);
      EXPECT_TRUE(played("stopAllEffects"));
      continue;  // the battle screen is gone
    }
    if (c.below != kBattle) continue;
    EXPECT_EQ(c.resumes, !logic->isStopped);
    EXPECT_EQ(c.resumes, layer->isTouchEnabled());
    EXPECT_EQ(c.resumes, propBar->isTouchEnabled());
    if (c.resumes) {
      EXPECT_EQ(layer->childWithTag(TipLayerSingle::kTagBattleDim), nullptr);
      EXPECT_EQ(logic->childWithTag(TipLayerSingle::kTagPropBarDim), nullptr);
    }
    for (const char* rule : {"useProp", "purchaseProp", "purchaseWeapon"})
      EXPECT_EQ(called(rule), c.rule && std::string(c.rule) == rule) << rule;
    if (c.kind == 6) {
      EXPECT_EQ(logic->selectedProp, -1) << "an instant prop leaves nothing selected";
    }
    if (c.kind == -1) {
      EXPECT_TRUE(fx->log().contains("kind -1"));
    }
  }
}

// Closing puts back whatever the battle's stop state was before the box.
TEST_F(TipLayerSingleTest, BattleStopRoundTrip) {
  for (bool stoppedBefore : {false, true}) {
    SCOPED_TRACE(stoppedBefore ? "already stopped" : "running");
    restart();
    startBattle();
    logic->isStopped = stoppedBefore;
    TipLayerSingle* box = TipLayerSingle::showInBattle(11, "bought");
    EXPECT_TRUE(logic->isStopped);
    EXPECT_EQ(logic->savedStopped, stoppedBefore);
    EXPECT_FALSE(propBar->isTouchEnabled());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_NE(layer->childWithTag(TipLayerSingle::kTagBattleDim), nullptr);
    settle();
    press(button(box, TipLayerSingle::kOk));
    EXPECT_EQ(logic->isStopped, stoppedBefore);
    EXPECT_TRUE(propBar->isTouchEnabled());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->childWithTag(TipLayerSingle::kTagBattleDim), nullptr);
  }
}

// Slide-in 0.15 s, bounce 0.2 s down and back within 0.4 s: the buttons come
// on at 0.75 s.
TEST_F(TipLayerSingleTest, ButtonsAreDeadUntilTheBounceEnds) {
  startBattle();
  RefPtr<TipLayerSingle> box = TipLayerSingle::showInBattle(11, "bought");
  fx->advance(0.7);
  press(button(box.get(), TipLayerSingle::kOk));
  EXPECT_FALSE(played("playEffect tone/btn.mp3"));
  EXPECT_TRUE(logic->isStopped);
  fx->advance(0.07);
  press(button(box.get(), TipLayerSingle::kOk));
  EXPECT_TRUE(played("playEffect tone/btn.mp3"));
  EXPECT_FALSE(logic->isStopped);
}

TEST_F(TipLayerSingleTest, ButtonLayouts) {
  struct Place {
    int tag;
    Vec2 anchor;
    Vec2 pos;
  };
  engine::Texture* sheet = engine::TextureCache::instance().load("v3/sureOrcancel.png");
  const float rowH = sheet->contentSize().height / 2;
  const Vec2 centre(0.5f, 0.5f), corner(0, 0);
  struct Case {
    int kind;
    int level;
    std::vector<Place> places;
  } cases[] = {
      {11, 5, {{0, centre, Vec2(400, 170)}, {2, corner, Vec2(745, 430)}}},
      {10, 5, {{0, corner, Vec2(280, 200 - rowH)}, {1, corner, Vec2(410, 200 - rowH)}, {2, corner, Vec2(745, 430)}}},
      {7, 1, {{0, centre, Vec2(400, 95)}, {0, centre, Vec2(745, 430)}}},
      {7, 5, {{0, centre, Vec2(400, 95)}, {2, corner, Vec2(745, 430)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
    restart();
    game->level = c.level;
    TipLayerSingle* box = TipLayerSingle::show(root, 1, c.kind, "text", 3);
    const auto items = buttons(box);
    ASSERT_EQ(items.size(), c.places.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->getTag(), c.places[i].tag) << i;
      EXPECT_EQ(items[i]->getAnchorPoint(), c.places[i].anchor) << i;
      EXPECT_EQ(items[i]->getPosition(), c.places[i].pos) << i;
    }
    EXPECT_EQ(global->tipText, "") << "the text is used up";
    if (!tree.empty() && c.kind == 7) {
      // The OK of an unlock box outside level 1 is the one-cell "lockSure.png".
      const engine::Size ok = items[0]->getContentSize();
      EXPECT_EQ(ok, c.level == 1 ? engine::Size(120, 48) : engine::Size(160, 52));
    }
  }
}

// Gold exactly the price: the weapon is saved, owned, equipped and stored,
// and a second box confirms the purchase.
TEST_F(TipLayerSingleTest, UnlockedWeaponBoughtWithTheLastGold) {
  RefPtr<TipLayerSingle> box = unlockBox(5, 3, weaponPriceTable[3]);
  press(button(box.get(), TipLayerSingle::kOk));
  EXPECT_EQ(game->gold, 0);
  EXPECT_EQ(global->tipKind, 9);
  EXPECT_EQ(global->weaponInfos[3].owned, 1);
  ASSERT_NE(game->weapon, nullptr);
  EXPECT_EQ(game->weapon->weaponId, 3);
  engine::SettingsStore& store = engine::SettingsStore::instance();
  EXPECT_EQ(store.getInt("gold", -1), 0);
  EXPECT_EQ(store.getInt("weaponId", -1), 3);
  WeaponInfo saved[kWeaponCount];
  ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
  EXPECT_EQ(saved[3].owned, 1);

  TipLayerSingle* confirm = game->tipLayer;
  ASSERT_NE(confirm, nullptr);
  ASSERT_NE(confirm, box.get());
  EXPECT_EQ(confirm->getParent(), battle.get());
  EXPECT_EQ(tiptest::labelTexts(confirm), std::vector<std::string>{"购买擀面杖成功！"});
  fx->advance(0.2);
  EXPECT_EQ(box->getParent(), nullptr);

  // Its OK goes on with the win screen's choice: level select after a win.
  settle();
  press(button(confirm, TipLayerSingle::kOk));
  EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 6);
}

// On level 1 the back button buys weapon 1 for nothing and the game goes on
// at once, without a second box.
TEST_F(TipLayerSingleTest, FirstLevelBackButtonBuysAndGoesOn) {
  TipLayerSingle* box = unlockBox(1, 1, 50);
  game->resultChoice = 0;
  press(backButton(box));
  EXPECT_EQ(game->gold, 50);
  EXPECT_EQ(global->weaponInfos[1].owned, 1);
  EXPECT_EQ(game->weapon->weaponId, 1);
  EXPECT_EQ(battle->keepTextures, 1);
  EXPECT_EQ(battle->getChildrenCount(), 0u) << "no confirmation box";
  auto* replay = dynamic_cast<GameScene*>(stage->currentScene);
  ASSERT_NE(replay, nullptr);
  EXPECT_NE(replay, battle.get());
  EXPECT_TRUE(tiptest::all<TipLayerSingle>(replay).empty());
}

// Too little gold: the box stays, OK does nothing, back goes on.
TEST_F(TipLayerSingleTest, TooLittleGoldKeepsTheBoxUntilBack) {
  RefPtr<TipLayerSingle> box = unlockBox(5, 3, weaponPriceTable[3] - 1);
  press(button(box.get(), TipLayerSingle::kOk));
  EXPECT_EQ(global->tipKind, 20);
  press(button(box.get(), TipLayerSingle::kOk));
  fx->advance(0.2);
  EXPECT_NE(box->getParent(), nullptr);
  EXPECT_EQ(game->gold, weaponPriceTable[3] - 1);
  EXPECT_EQ(global->weaponInfos[3].owned, 0);
  EXPECT_EQ(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  press(backButton(box.get()));
  EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  EXPECT_EQ(game->level, 6);
}

// The weapon record cannot be saved: the gold stays, nothing is owned or
// stored, a log line says so, and instead of the confirmation a box says
// the purchase failed; its OK goes on as after back.
TEST_F(TipLayerSingleTest, UnsavableWeaponRecordCostsNoGold) { buyWithBlockedSave(FileUtil::kWeaponFile); }

// The same when the settings cannot be written after the record was: the
// record file is put back.
TEST_F(TipLayerSingleTest, UnsavableSettingsCostNoGoldAndPutTheRecordBack) {
  buyWithBlockedSave(engine::SettingsStore::kFileName);
}

// A weapon id an unlock cannot offer: no picture, no purchase, OK goes on.
TEST_F(TipLayerSingleTest, UnlockBoxWithABadWeaponIdSellsNothing) {
  for (int id : {0, 11, -3}) {
    SCOPED_TRACE(id);
    restart();
    TipLayerSingle* box = unlockBox(5, id, 100000);
    EXPECT_TRUE(fx->log().contains("cannot be unlocked"));
    press(button(box, TipLayerSingle::kOk));
    EXPECT_EQ(game->gold, 100000);
    EXPECT_NE(dynamic_cast<TollScene*>(stage->currentScene), nullptr);
  }
}

// The win screen's choice after an unlock tip.
TEST_F(TipLayerSingleTest, LockWeaponOperateFollowsTheResultChoice) {
  enum Next { kBattle, kGrid, kSeasons };
  struct Case {
    int choice;
    int level;
    bool nextOpened;   // the next level's record has been opened
    int seasonPassed;  // index of a season key set true, or -1
    Next next;
    int levelAfter;
    int keepTextures;
    bool childrenKept;
  } cases[] = {
      {0, 5, false, -1, kBattle, 5, 1, false},    {1, 5, false, -1, kGrid, 6, 0, false},
      {1, 16, false, -1, kSeasons, 16, 0, false}, {1, 32, false, 3, kGrid, 32, 0, false},
      {2, 5, true, -1, kBattle, 6, 1, false},     {2, 5, false, -1, kGrid, 6, 0, false},
      {2, 8, true, -1, kSeasons, 8, 0, true},     {2, 8, true, 0, kBattle, 9, 1, false},
      {2, 32, false, 3, kGrid, 32, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "choice " << c.choice << " level " << c.level);
    restart();
    engine::SettingsStore::instance().setBool("seaon_pass_0", false);
    engine::SettingsStore::instance().setBool("seaon_pass_3", false);
    if (c.seasonPassed >= 0)
      engine::SettingsStore::instance().setBool("seaon_pass_" + std::to_string(c.seasonPassed), true);
    startBattle(c.level);
    game->battleStatus = 1;
    game->resultChoice = c.choice;
    if (c.level < 32) global->passInfos[c.level].opened = c.nextOpened ? 1 : 0;
    layer->addChild(engine::ColorLayer::create(global->maskColor), 1, TipLayerSingle::kTagBattleDim);
    battle->keepTextures = 7;

    TipLayerSingle::lockWeaponOperate();
    fx->step();
    quvora::qvScene* now = stage->currentScene;
    switch (c.next) {
      case kBattle:
        EXPECT_NE(dynamic_cast<GameScene*>(now), nullptr);
        EXPECT_NE(now, battle.get());
        break;
      case kGrid:
        EXPECT_NE(dynamic_cast<TollScene*>(now), nullptr);
        EXPECT_EQ(game->screenId, 0);
        break;
      case kSeasons:
        EXPECT_NE(dynamic_cast<ModelScene*>(now), nullptr);
        EXPECT_NE(game->stroyLayer, nullptr);
        break;
    }
    EXPECT_EQ(game->level, c.levelAfter);
    EXPECT_EQ(battle->keepTextures, c.keepTextures);
    EXPECT_EQ(battle->getChildrenCount() > 0, c.childrenKept);
    EXPECT_EQ(battle->getParent(), nullptr) << "the battle screen has left";
  }
}

// The boxes open the screens above them by name: with a screen missing from
// the registry nothing opens, the battle screen stays and the log says why.
TEST_F(TipLayerSingleTest, MissingScreensOpenNothing) {
  struct Case {
    const char* missing;
    int choice;
    int level;
  } cases[] = {{"GameScene", 0, 5}, {"TollScene", 1, 5}, {"ModelScene", 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    restart();
    engine::SettingsStore::instance().setBool("seaon_pass_1", false);
    quvora::qvScreens::install(c.missing, nullptr);
    startBattle(c.level);
    game->resultChoice = c.choice;
    TipLayerSingle::lockWeaponOperate();
    fx->step();
    EXPECT_EQ(stage->currentScene, battle.get());
    EXPECT_TRUE(fx->log().contains(std::string("no screen named \"") + c.missing + "\""));
    quvora::installSelectionScreens();
    quvora::installBattleScreens();
  }

  // The endless run's end wants the main menu.
  restart();
  quvora::qvScreens::install("EntryScene", nullptr);
  startBattle(5);
  TipLayerSingle* box = TipLayerSingle::showInBattle(14, "done");
  settle();
  press(button(box, TipLayerSingle::kOk));
  EXPECT_EQ(stage->currentScene, battle.get());
  EXPECT_TRUE(fx->log().contains("no screen named \"EntryScene\""));
}

// A box whose own callback removes it with the whole battle screen (run
// this under the sanitizer build too).
TEST_F(TipLayerSingleTest, BoxRemovedWithItsScreenInsideItsOwnCallback) {
  startBattle(5);
  game->resultChoice = 0;
  TipLayerSingle::stopBattle();
  TipLayerSingle* box = TipLayerSingle::show(battle.get(), 1, 9, "bought");
  settle();
  ASSERT_EQ(game->tipLayer, box);
  press(button(box, TipLayerSingle::kOk));
  EXPECT_EQ(battle->getChildrenCount(), 0u);
  fx->step(3);
  EXPECT_EQ(game->tipLayer, nullptr) << "the box is gone";
  if (game->gameLayer) {
    EXPECT_EQ(game->gameLayer->getParent(), stage->currentScene) << "only the replay's own battle layer is left";
  }
  EXPECT_NE(dynamic_cast<GameScene*>(stage->currentScene), nullptr);
}

// tip_boxes.png in the build folder: an unlock box and a two-button offer
// side by side, each over a plain screen.
TEST_F(TipLayerSingleTest, ScreenshotOfTwoBoxKinds) {
  const char* out = std::getenv("QV_TEST_ROOT");
  std::unique_ptr<engine::SdlRenderBackend> backend = screenshotBackend();
  if (!backend) return;

  engine::formats::Image sheet(1600, 480);
  struct Shot {
    int kind;
    const char* text;
    int param;
  } shots[] = {{7, "恭喜您已经解锁了\n新武器：棒球棒", 4}, {10, "是否购买道具？", 0}};
  int x = 0;
  for (const Shot& s : shots) {
    game->level = 7;
    RefPtr<TipLayerSingle> box = TipLayerSingle::show(root, 1, s.kind, s.text, s.param);
    settle();
    engine::formats::Image frame;
    frame.rgba = backend->readPixels(&frame.width, &frame.height);
    ASSERT_TRUE(frame.valid());
    // The window covers the middle of the screen.
    EXPECT_NE(frame.pixel(400, 240), engine::Rgba(60, 120, 60, 255));
    sheet.blit(frame, x, 0);
    x += 800;
    box->removeFromParent(true);
  }
  EXPECT_TRUE(engine::formats::writePng(std::string(out) + "/tip_boxes.png", sheet));
  fx->director().setBackend(&fx->backend());
}

// tip_failure_boxes.png in the build folder: the boxes that say a purchase
// failed, whose texts are the longest a plain box shows. Each text is drawn
// where the box puts it, and every pixel of it stays inside the window.
TEST_F(TipLayerSingleTest, ScreenshotOfTheFailureBoxesKeepsTheirTextsInsideTheWindow) {
  const char* out = std::getenv("QV_TEST_ROOT");
  std::unique_ptr<engine::SdlRenderBackend> backend = screenshotBackend();
  if (!backend) return;

  const char* const texts[] = {purse::kNotStoredText, purse::kOverLimitText};
  engine::formats::Image sheet(800 * std::size(texts), 480);
  int x = 0;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    RefPtr<TipLayerSingle> box = TipLayerSingle::show(root, 1, 1, text);
    settle();
    const std::vector<engine::BitmapLabel*> labels = tiptest::all<engine::BitmapLabel>(box.get());
    ASSERT_EQ(labels.size(), 1u);
    engine::Node* window = nullptr;
    for (engine::Sprite* sprite : tiptest::all<engine::Sprite>(box.get()))
      if (sprite->getTexture() && sprite->getTexture()->key().find("tipWindow.png") != std::string::npos)
        window = sprite;
    ASSERT_NE(window, nullptr);
    const engine::Size ws = window->getContentSize(), ls = labels[0]->getContentSize();
    const Vec2 windowLow = window->toWorld(Vec2(0, 0)), windowHigh = window->toWorld(Vec2(ws.width, ws.height));
    const Vec2 low = labels[0]->toWorld(Vec2(0, 0)), high = labels[0]->toWorld(Vec2(ls.width, ls.height));
    // The window's frame is drawn inside its picture: the text keeps clear of it.
    constexpr float kFrame = 24;
    EXPECT_GE(low.x, windowLow.x + kFrame);
    EXPECT_LE(high.x, windowHigh.x - kFrame);
    EXPECT_GE(low.y, windowLow.y + kFrame);
    EXPECT_LE(high.y, windowHigh.y - kFrame);
    // And it paints only there.
    qvtest::expectPlaced(*backend, {{"the text", labels[0], {400, 260}, {0.5f, 0.5f}, 0.05f}});
    engine::formats::Image frame;
    frame.rgba = backend->readPixels(&frame.width, &frame.height);
    ASSERT_TRUE(frame.valid());
    sheet.blit(frame, x, 0);
    x += 800;
    box->removeFromParent(true);
  }
  EXPECT_TRUE(engine::formats::writePng(std::string(out) + "/tip_failure_boxes.png", sheet));
  fx->director().setBackend(&fx->backend());
}

}  // namespace
