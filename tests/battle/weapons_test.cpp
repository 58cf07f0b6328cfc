#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "combat_fixture.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/text/bitmap_label.h"
#include "framework/qvDevice.h"
#include "state/FileUtil.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"
#include "widgets/SheetHelpers.h"

using quvora::FileUtil;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::gridCellRect;
using quvora::kWeaponCount;
using quvora::TipLayerSingle;
using quvora::WeaponInfo;

namespace purse = quvora::purse;

using engine::Vec2;

namespace {

class WeaponsTest : public battle_testing::CombatFixture {
 protected:
  // Writes all ten flags, so nothing remains from an earlier row of a table. Flag i stands for
  // weapon i + 1: showTips(5) sets tollTip0 to tollTip4 and clears tollTip5 to tollTip9, while
  // showTips(0) clears them all.
  void showTips(int upToWeapon) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    for (int i = 0; i < 10; ++i) store.setBool("tollTip" + std::to_string(i), i + 1 <= upToWeapon);
  }
  // Hands out the live array that the purchase changes, not a copy, so a test can both prepare
  // ownership through it and see the result in it.
  WeaponInfo* records() {
    Global* global = Global::instance();
    if (!global->weaponInfos) global->initArrayInfo();
    return global->weaponInfos;
  }
  // The text of the message box now on the battle.
  static std::string findText(const engine::Node* node) {
    // A label ends the descent on its branch, even with an empty text; the caller then goes on
    // with the next sibling, as an empty string counts as not found.
    if (auto* label = dynamic_cast<const engine::BitmapLabel*>(node)) return label->getString();
    for (const auto& child : node->getChildren()) {
      std::string t = findText(child.get());
      if (!t.empty()) return t;
    }
    return {};
  }
  std::string boxText() const { return game->tipLayer ? findText(game->tipLayer) : std::string(); }
  int pointers() const {
    int n = 0;
    // The comparison adds 0 or 1 per child. Only direct children of the battle node are counted,
    // so a pointer nested deeper would be missed.
    for (const auto& child : logic->getChildren()) n += child->getTag() == GameLogic::kTagHelpPointer;
    return n;
  }
};

// The help offer: the highest shown unlock tip above the held weapon, else
// the spell pack, else a pointer at the spell the player has.
TEST_F(WeaponsTest, HelpOfferByTipsHeldWeaponAndSpells) {
  // The second row has both spells in stock and still expects kind 12, which shows that the weapon
  // offer outranks the spell pointer. Where the tips give no better weapon, spells decide: none in
  // stock gives kind 10, and lightning wins over rain when both are there.
  struct Case {
    int tipsUpTo, held, rain, lightning;
    int kind;      // -1: no box
    Vec2 pointer;  // where the hand is drawn, when there is no box
    int suggested;
  } cases[] = {
      {5, 4, 0, 0, 12, {}, 5},         {5, 2, 3, 3, 12, {}, 5},
      {0, 0, 0, 0, 10, {}, 0},         {5, 5, 0, 0, 10, {}, 0},  // holds the suggestion already
      {5, 7, 0, 0, 10, {}, 0},                                   // holds a better one: no downgrade offered
      {0, 0, 0, 2, -1, {770, 103}, 0},                           // lightning
      {0, 0, 1, 0, -1, {770, 28}, 0},                            // rain of fire only
      {0, 0, 1, 1, -1, {770, 103}, 0},
  };
  for (const Case& c : cases) {
    openHeld(0, 3, c.held);
    // Cleared for each row, since a row that opens no box must find -1 here and not the kind left
    // by the row before.
    Global::instance()->tipKind = -1;
    showTips(c.tipsUpTo);
    game->propCount[6] = c.rain;
    game->propCount[7] = c.lightning;
    weapon()->suggestedId = 0;
    logic->decide_weapon();
    EXPECT_EQ(Global::instance()->tipKind, c.kind) << c.tipsUpTo << " " << c.held;
    EXPECT_EQ(weapon()->suggestedId, c.suggested);
    // The store has five flags set for showTips(5), yet only tollTip[4] may be true in the game:
    // the read starts at the top and stops at the first hit.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(game->tollTip[i], i + 1 == c.tipsUpTo) << "read down to the first shown";
    if (c.kind >= 0) {
      EXPECT_TRUE(logic->isStopped);
      EXPECT_NE(game->gameLayer->childWithTag(6666), nullptr) << "dimmed";
      EXPECT_FALSE(game->gameLayer->isTouchEnabled());
      EXPECT_EQ(boxText(), c.kind == 12 ? "武器伤害不足，是\n否更换更好的武器？" : "当前关卡难度较大，是否购买道具？");
      continue;
    }
    ASSERT_EQ(pointers(), 1);
    EXPECT_EQ(logic->childWithTag(GameLogic::kTagHelpPointer)->getPosition(), c.pointer);
    logic->decide_weapon();
    EXPECT_EQ(pointers(), 1) << "no second pointer";
  }
}

// OK on the offer: equip an owned weapon free, buy one with gold, or nothing.
TEST_F(WeaponsTest, PurchaseEquipsOwnedBuysOrChangesNothing) {
  // Weapon 5 costs 3800 here, so the last two rows sit on both sides of the price: 3800 gold buys
  // it and leaves 0, 3799 buys nothing and keeps weapon 4.
  struct Case {
    int held, suggested, gold;
    bool owned, higherOwned;
    int heldAfter, goldAfter;
    const char* notice;
  } cases[] = {
      {2, 5, 100, true, false, 5, 100, "更换武器成功"},
      {2, 5, 100, true, true, 5, 100, "更换武器成功"},  // a higher one owned too: still free
      {4, 5, 3800, false, false, 5, 0, "购买水管成功！"},
      {4, 5, 3799, false, false, 4, 3799, nullptr},
  };
  engine::SettingsStore& store = engine::SettingsStore::instance();
  for (const Case& c : cases) {
    openHeld(0, 3, c.held);
    WeaponInfo* info = records();
    for (int i = 0; i < kWeaponCount; ++i) info[i] = WeaponInfo{i, 0, {0, 0, 0}};
    info[c.suggested].owned = c.owned;
    if (c.higherOwned) info[9].owned = 1;
    game->gold = c.gold;
    // No purchase results in -1, so finding it afterwards proves that the key was not written.
    store.setInt("gold", -1);
    store.setInt("weaponId", -1);
    weapon()->suggestedId = c.suggested;
    Global::instance()->tipKind = -1;
    logic->purchaseWeapon();
    EXPECT_EQ(weapon()->weaponId, c.heldAfter);
    EXPECT_EQ(game->gold, c.goldAfter);
    if (!c.notice) {
      EXPECT_EQ(Global::instance()->tipKind, -1) << "no box";
      EXPECT_EQ(store.getInt("weaponId", -1), -1);
      EXPECT_EQ(info[c.suggested].owned, 0);
      continue;
    }
    EXPECT_EQ(Global::instance()->tipKind, 18);
    EXPECT_EQ(boxText(), c.notice);
    EXPECT_EQ(store.getInt("weaponId", -1), c.heldAfter);
    EXPECT_EQ(info[c.suggested].owned, 1);
    if (!c.owned) {
      EXPECT_EQ(store.getInt("gold", -1), c.goldAfter);
      WeaponInfo saved[kWeaponCount];
      // Reads the records back from the file, because the array in memory would look right even if
      // the save had been left out.
      ASSERT_TRUE(FileUtil::instance()->readWeaponInfo(FileUtil::kWeaponFile, saved, kWeaponCount));
      EXPECT_EQ(saved[c.suggested].owned, 1);
    } else {
      EXPECT_EQ(store.getInt("gold", -1), -1) << "nothing paid";
    }
  }
}

// A weapon record that cannot be saved buys nothing: the gold, the held
// weapon and the store stay as they were, and the box says it failed.
TEST_F(WeaponsTest, FailedWeaponSaveTakesNoGold) {
  openHeld(0, 3, 1);
  WeaponInfo* info = records();
  for (int i = 0; i < kWeaponCount; ++i) info[i] = WeaponInfo{i, 0, {0, 0, 0}};
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt("gold", 5000);
  store.flush();
  game->gold = 5000;
  weapon()->suggestedId = 4;
  ASSERT_EQ(mkdir((fx->writablePath() + "st_weaponInfo.txt.tmp").c_str(), 0755), 0);  // the save cannot write
  Global::instance()->tipKind = -1;
  logic->purchaseWeapon();
  EXPECT_EQ(game->gold, 5000);
  EXPECT_EQ(weapon()->weaponId, 1);
  EXPECT_EQ(info[4].owned, 0);
  EXPECT_EQ(Global::instance()->tipKind, 18) << "the failure is told";
  EXPECT_EQ(boxText(), purse::kNotStoredText);
  engine::SettingsStore::reset();
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", -1), 5000);
  EXPECT_FALSE(engine::SettingsStore::instance().hasKey("weaponId"));
}

// The HUD icon and the swing sheet follow the held weapon.
TEST_F(WeaponsTest, RefreshReplacesTheIconAndSwitchesTheSwingSheet) {
  openHeld(0, 3, 1);
  auto* old = engine::Sprite::create();
  logic->addChild(old, 0);
  logic->weaponIcon = old;
  logic->propButtonPoints[3] = Vec2(20, 280);
  weapon()->weaponId = 9;
  logic->refreshWeapon();
  ASSERT_NE(logic->weaponIcon, old);
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(logic->weaponIcon->getParent(), logic);
  EXPECT_EQ(logic->weaponIcon->getPosition(), Vec2(20 + 33, 280 + 33 + 74));
  EXPECT_FLOAT_EQ(logic->weaponIcon->getScale(), 0.4f);
  engine::Rect cell;
  ASSERT_TRUE(gridCellRect(quvora::loadViewImage("sweapon.png"), 6, 2, 9, cell));
  EXPECT_EQ(logic->weaponIcon->getTextureRect(), cell);
  engine::TextureCache& cache = engine::TextureCache::instance();
  EXPECT_EQ(logic->weaponBatch->getTexture(), cache.find(quvora::viewImagePath("allweapon3.png")));
  // Not being found in the cache means the sheets of the other weapons were let go, not merely
  // left unused.
  EXPECT_EQ(cache.find(quvora::viewImagePath("allweapon1.png")), nullptr);
  EXPECT_EQ(cache.find(quvora::viewImagePath("allweapon2.png")), nullptr);
}

// The trial of weapon 10 in the boss wave of the first level.
TEST_F(WeaponsTest, TrialOpensOnceAfterNineSecondsAndLendsWeaponTen) {
  openHeld(0, 1, 1);
  logic->countdownRunning = false;  // wave 6 is long after it
  game->waveNumber = 6;
  engine::SettingsStore::instance().setInt("weaponId", 1);
  WeaponInfo* info = records();
  info[10].owned = 0;
  const std::size_t before = logic->getChildrenCount();

  logic->tryWeapon(8.99f);
  EXPECT_FALSE(logic->trialShown);
  weapon()->isSwinging = true;
  logic->tryWeapon(0.02f);
  EXPECT_FALSE(logic->trialShown) << "not during a swing";
  weapon()->isSwinging = false;
  logic->tryWeapon(0.0f);
  ASSERT_TRUE(logic->trialShown);
  engine::Node* trial = logic->childWithTag(GameLogic::kTagTrialBox);
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->getPosition(), Vec2(400, 240));
  EXPECT_TRUE(paused());
  EXPECT_FALSE(game->gameLayer->isTouchEnabled()) << "the box is modal";
  logic->tryWeapon(1.0f);
  EXPECT_EQ(logic->getChildrenCount(), before + 1) << "once";

  engine::Node* iconBefore = logic->weaponIcon;
  logic->replaceWeapon(nullptr);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagTrialBox), nullptr);
  EXPECT_FALSE(paused());
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());
  EXPECT_EQ(weapon()->weaponId, 10);
  EXPECT_EQ(engine::SettingsStore::instance().getInt("weaponId", -1), 1) << "not saved";
  EXPECT_EQ(info[10].owned, 0) << "not owned";
  EXPECT_EQ(logic->weaponIcon, iconBefore);
  engine::TextureCache& cache = engine::TextureCache::instance();
  EXPECT_EQ(logic->weaponBatch->getTexture(), cache.find(quvora::viewImagePath("allweapon3.png")));
  EXPECT_EQ(logic->getChildrenCount(), before) << "the one swing batch, no second";
}

// The first row meets every condition and opens the trial; each other row changes exactly one of
// them, so a failure points at a single check. One call with 9.0 is enough to reach the time
// limit.
TEST_F(WeaponsTest, NoTrialWithWeaponTenOrOverAHaltedOrEndedBattle) {
  struct Case {
    int weapon, level, wave, status;
    bool stopped, opens;
  } cases[] = {
      {1, 1, 6, 0, false, true}, {10, 1, 6, 0, false, false}, {1, 1, 6, 1, false, false},
      {1, 1, 6, 0, true, false}, {1, 1, 5, 0, false, false},  {1, 2, 6, 0, false, false},
  };
  for (const Case& c : cases) {
    openHeld(0, c.level, c.weapon);
    game->waveNumber = c.wave;
    game->battleStatus = c.status;
    logic->isStopped = c.stopped;
    logic->tryWeapon(9.0f);
    EXPECT_EQ(logic->trialShown, c.opens) << c.weapon << " " << c.level << " " << c.wave << " " << c.status;
  }
}

}  // namespace

namespace {

// The offer's box stops and dims the battle; its OK resumes it and buys.
TEST_F(WeaponsTest, OfferBoxStopsTheBattleAndItsOkResumesAndBuys) {
  openHeld(0, 3, 4);
  logic->countdownRunning = false;  // past the start countdown, so input comes back
  game->gameLayer->setTouchEnabled(true);
  showTips(5);
  WeaponInfo* info = records();
  // Weapon 5 must be unowned for the OK to cost anything: 5000 - 3800 leaves the 1200 checked
  // below.
  info[5].owned = 0;
  game->gold = 5000;
  logic->decide_weapon();
  ASSERT_NE(game->tipLayer, nullptr);
  EXPECT_TRUE(logic->isStopped);
  // The box keeps the state from before it opened; false here is what lets the OK set the battle
  // going again.
  EXPECT_FALSE(logic->savedStopped);
  EXPECT_FALSE(game->gameLayer->isTouchEnabled());
  // Kept to tell the two boxes apart: the purchase runs inside this callback and puts its notice
  // into game->tipLayer, which halts the battle a second time until that box is closed too.
  TipLayerSingle* offer = game->tipLayer;
  offer->menuCallback(nullptr);  // OK
  EXPECT_EQ(weapon()->weaponId, 5);
  EXPECT_EQ(game->gold, 1200);
  ASSERT_NE(game->tipLayer, offer) << "the notice follows";
  EXPECT_EQ(Global::instance()->tipKind, 18);
  EXPECT_TRUE(logic->isStopped);
  game->tipLayer->menuCallback(nullptr);
  EXPECT_FALSE(logic->isStopped);
  EXPECT_TRUE(game->gameLayer->isTouchEnabled());
  // The dimming is checked only after half a second of frames, not right after the box closes.
  fx->step(30, 1.0f / 60);
  EXPECT_EQ(game->gameLayer->childWithTag(6666), nullptr);
}

}  // namespace
