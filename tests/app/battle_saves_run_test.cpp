// The saves of a battle on the real application: written by the save writer
// after their frame, never on the frame thread; background, leaving the
// battle and the application's end wait until they are on the disk; a
// purchase shows its box only with its snapshot on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/entry.h"
#include "battle/GameLogic.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameScene.h"
#include "engine/platform/save_writer.h"
#include "engine/text/bitmap_label.h"
#include "framework/qvScreens.h"
#include "state/Purse.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tests/app/battle_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::game;
using quvora::GameLogic;
using quvora::GameScene;
using quvora::kPropKinds;
using quvora::TipLayerSingle;
using quvora::Weapon;

namespace purse = quvora::purse;

namespace {

using engine::SaveWriter;

class BattleSavesRunTest : public qvtest::BattleRunFixture {
 protected:
  BattleSavesRunTest() { firstLevel = 3; }

  void TearDown() override {
    SaveWriter::instance().observeSteps(nullptr);
    BattleRunFixture::TearDown();
  }

  void reachBattle() {
    ASSERT_GE(stepUntil<GameScene>(900), 0) << currentName();
    for (int i = 0; i < 600 && logic() && logic()->countdownRunning; ++i) fx->step(1, kFrame);
    ASSERT_NE(logic(), nullptr);
    fx->step(1, kFrame);
  }

  // The settings file as a kill right now would leave it: no waiting.
  std::string settingsOnDisk() const {
    std::ifstream in(engine::FileUtils::instance().getWritablePath() + engine::SettingsStore::kFileName,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int goldOnDisk() const {
    const std::string text = settingsOnDisk();
    const std::string key = "<entry key=\"gold\" type=\"int\">";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
  }
  static std::string goldEntry(int gold) {
    return "<entry key=\"gold\" type=\"int\">" + std::to_string(gold) + "</entry>";
  }

  static std::string boxText(const engine::Node* node) {
    std::string text;
    if (auto* label = dynamic_cast<const engine::BitmapLabel*>(node)) text += label->getString();
    for (const auto& child : node->getChildren()) text += boxText(child.get());
    return text;
  }

  // Every write of the settings takes a while, as on a busy disk.
  static void slowSettingsWrites() {
    SaveWriter::instance().observeSteps([](const std::string& path, SaveWriter::Step step, const std::string&) {
      if (step == SaveWriter::Step::TempWritten && path.find(engine::SettingsStore::kFileName) != std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
  }
};

// Twenty seconds of battle with monsters struck: the saves are written, none
// of them on the frame thread.
TEST_F(BattleSavesRunTest, NoSaveIsWrittenOnTheFrameThread) {
  reachBattle();
  if (HasFatalFailure()) return;
  std::atomic<int> onFrameThread{0};
  std::atomic<int> elsewhere{0};
  SaveWriter::instance().observeSteps(
      [&, frame = std::this_thread::get_id()](const std::string&, SaveWriter::Step step, const std::string&) {
        if (step != SaveWriter::Step::TempWritten) return;
        ++(std::this_thread::get_id() == frame ? onFrameThread : elsewhere);
      });
  if (!game->weapon) game->setWeapon(engine::makeAutoreleased<Weapon>());
  battlesim::AutoPlayer player(*fx);
  for (int f = 0; f < 60 * 20 && game->battleStatus == 0; ++f) {
    player.answerBoxes(30);
    if (f % 15 == 0) player.strikeFirstMonster();
    fx->step(1, kFrame);
  }
  SaveWriter::instance().waitAll();
  EXPECT_GT(elsewhere.load(), 0);
  EXPECT_EQ(onFrameThread.load(), 0);
  EXPECT_NE(settingsOnDisk().find(goldEntry(game->gold)), std::string::npos) << "the last gold is stored";
}

// A save handed over at a frame's end, its write slow: the background (the
// host's pause entry), leaving the battle and the application's end each
// return only once it is on the disk.
TEST_F(BattleSavesRunTest, BackgroundLeavingAndTheEndWaitForEverySaveHandedOver) {
  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"the host's pause", [] { quvora::app::onPause(); }},
      {"leaving the battle",
       [this] {
         game->relpaceScene(game->currentScene, quvora::qvScreens::create<quvora::qvScene>("EntryScene"));
         fx->step(1, kFrame);
         EXPECT_EQ(current<GameScene>(), nullptr);
       }},
      {"the application's end", [] { quvora::app::gameHooks().shutdown(); }},
  };
  int gold = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reachBattle();
    if (HasFatalFailure()) return;
    slowSettingsWrites();
    gold += 10000;      // above all gold of the cases before
    game->gold = gold;  // leaving the battle stores the gold held
    engine::SettingsStore::instance().setInt("gold", gold);
    engine::SettingsStore::instance().flush();
    fx->step(1, kFrame);  // handed over; the writer is still at it
    c.act();
    // The gold saved, or a later one the way out stored (coins in flight).
    EXPECT_GE(goldOnDisk(), gold);
    SaveWriter::instance().observeSteps(nullptr);
    quvora::app::onResume();
    fx->step(2, kFrame);
    if (!current<GameScene>()) {
      game->relpaceScene(game->currentScene, quvora::openBattleStraight(0, 3));
      fx->step(2, kFrame);
    }
  }
}

// A bar purchase (no bombs left, gold for them) through a tap on the bar:
// with the settings writable its success box comes with the purchase on the
// disk; with a folder where the store writes its temporary file, the box
// says nothing was bought, and nothing was, in memory or on the disk.
TEST_F(BattleSavesRunTest, ABarPurchaseShowsItsBoxOnlyWithItsSnapshotOnTheDisk) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "settings cannot be written" : "settings writable");
    reachBattle();
    if (HasFatalFailure()) return;
    engine::SettingsStore& store = engine::SettingsStore::instance();
    game->gold = 950;
    store.setInt("gold", game->gold);
    for (int k = 0; k < kPropKinds; ++k) {
      game->propCount[k] = 0;
      store.setInt(purse::propKey(k), 0);
    }
    store.flush();
    fx->step(1, kFrame);
    SaveWriter::instance().waitAll();
    const std::string tmp = engine::FileUtils::instance().getWritablePath() + "settings.xml.tmp";
    if (blocked) {
      ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    }
    slowSettingsWrites();
    engine::Node* button = logic()->childWithTag(GameLogic::kTagPropBarMenu)->childWithTag(2);
    ASSERT_NE(button, nullptr);
    tapOn(button, 1);
    TipLayerSingle* box = game->tipLayer;
    ASSERT_NE(box, nullptr);
    const bool failureBox = boxText(box).find(purse::kNotStoredText) != std::string::npos;
    if (blocked) {
      EXPECT_TRUE(failureBox);
      EXPECT_EQ(game->gold, 950);
      EXPECT_EQ(game->propCount[2], 0);
      EXPECT_NE(settingsOnDisk().find(goldEntry(950)), std::string::npos);
      rmdir(tmp.c_str());
    } else {
      EXPECT_FALSE(failureBox);
      EXPECT_LT(game->gold, 950);
      EXPECT_GT(game->propCount[2], 0);
      EXPECT_NE(settingsOnDisk().find(goldEntry(game->gold)), std::string::npos) << "on the disk with its box";
    }
    SaveWriter::instance().observeSteps(nullptr);
    game->relpaceScene(game->currentScene, quvora::openBattleStraight(0, 3));
    fx->step(2, kFrame);
  }
}

}  // namespace
