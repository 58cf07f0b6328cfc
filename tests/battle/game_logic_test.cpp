#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle/GameRandom.h"
#include "battle_scene/GameLayer.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/Singleton.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/Weapon.h"
#include "tests/support/stage_setup.h"

using quvora::Enemy;
using quvora::EnInfo;
using quvora::Entry;
using quvora::game;
using quvora::GameLayer;
using quvora::GameLogic;
using quvora::GameMap;
using quvora::Global;
using quvora::RetainedArray;
using quvora::Singleton;
using quvora::TipLayerProp;
using quvora::Weapon;

using engine::Vec2;

namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary: 64 frames are one second

// Collects the names of the rules the frame update calls.
void observe(const char* step, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(step); }

bool contains(const std::vector<std::string>& steps, const std::string& name) {
  return std::find(steps.begin(), steps.end(), name) != steps.end();
}

// The GameLogic pointer that startBattle returns is borrowed: it is good while the layer held here
// keeps its battle, and not after that layer is replaced or the logic is removed from it.
class GameLogicTest : public ::testing::Test {
 protected:
  // Without a resource tree fx stays null and the test is skipped before the shared state is set
  // up. TearDown still runs after a skip and checks the same null.
  void SetUp() override {
    fx = qvtest::engineOnTree("map/map1.tmx", res);
    if (!fx) GTEST_SKIP() << "no generated resource tree";
    Global::instance()->init();
    engine::SpriteFrameCache::instance().addList("v3/game_texturePack.plist");
    // The observer keeps the address of this fixture's list, so it has to be unset before the
    // fixture object goes away.
    GameLogic::setStepObserver(observe, &steps);
  }

  void TearDown() override {
    // Comes before the early return and before the battle is taken down, so that no late step is
    // written into the list of a finished test.
    GameLogic::setStepObserver(nullptr, nullptr);
    if (!fx) return;
    // The order is layer, engine, then singletons, so that a node destroyed on the way still finds
    // the engine and the shared game state.
    layer = nullptr;
    fx.reset();
    quvora::qvStage::destroy();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // A battle on `level` as the battle layer builds it.
  GameLogic* startBattle(int level, int mode = 0) {
    // Level and mode go into the shared game state first, because GameLayer::create takes no
    // arguments.
    game->level = level;
    game->gameMode = mode;
    layer = GameLayer::create();
    // ASSERT_NE needs a function that returns void, so the failure is recorded with EXPECT_NE and
    // null is returned by hand.
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer.get());
    fx->runScene(scene);
    return layer->gameLogic;
  }

  // The five seconds of the countdown, and nothing of the battle after them.
  void runCountdown(GameLogic* logic) {
    // 5 * 64 = 320 frames. The 320th ends the countdown but starts no wave yet, so the caller's
    // next single step is the first battle frame.
    fx->step(5 * 64, kDt);
    // A failed ASSERT leaves only this helper; the calling test would still go on.
    ASSERT_FALSE(logic->countdownRunning);
    // Drops the construction steps, so a later comparison begins with the first battle frame.
    steps.clear();
  }

  std::string res;
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
  engine::RefPtr<GameLayer> layer;
  std::vector<std::string> steps;
};

TEST_F(GameLogicTest, ConstructionBuildsTheDimmedBattle) {
  GameLogic* logic = startBattle(3);
  GameMap* map = layer->gameMap;

  EXPECT_EQ(game->waveNumber, 1);
  EXPECT_EQ(game->weaponHintBlock, 3);
  EXPECT_TRUE(logic->countdownRunning);
  EXPECT_EQ(logic->selectedProp, -1);
  EXPECT_EQ(logic->vegetablesLeft, 6);
  EXPECT_FLOAT_EQ(logic->rageMax, 12.0f);
  EXPECT_EQ(logic->rageBar, nullptr);
  EXPECT_FLOAT_EQ(logic->trialTimer, 0);
  EXPECT_FALSE(logic->trialShown);
  EXPECT_EQ(logic->entryArray, map->getEntryArray());
  // The list has not been cleared since SetUp, so this is the whole construction sequence and any
  // added, lost or moved step fails here.
  EXPECT_EQ(steps,
            (std::vector<std::string>{"drawBarrier", "drawVegetableAnimate", "drawVeFigure", "drawLAndRFrame",
                                      "drawTopFrame", "drawMenuAndPause", "drawProp", "drawPropDigtal", "initArray"}));

  // Plots: half a tile right of the target's corner, 30 px apart.
  const Vec2 corner = map->positionForTileCoord(map->targetEntry->tile);
  // The 100 is the same shift to the right that map entries get in their position; the 30 is half
  // of a 60 px tile. A corner at (480, 180) gives the centre (610, 180) and plots at x 580, 610
  // and 640.
  const Vec2 centre(corner.x + 100 + 30, corner.y);
  EXPECT_EQ(logic->plotPoints[0], centre - Vec2(30, 0));
  EXPECT_EQ(logic->plotPoints[1], centre);
  EXPECT_EQ(logic->plotPoints[2], centre + Vec2(30, 0));

  // Badges 40 px apart from the first badge's point, at z 2.
  for (int i = 0; i < 3; ++i) {
    // The three badges carry the tags 750, 751 and 752, from left to right.
    engine::Node* badge = logic->childWithTag(750 + i);
    ASSERT_NE(badge, nullptr) << i;
    EXPECT_EQ(badge->getPosition(), logic->plotBadgePoint + Vec2(40.0f * i, 0));
    EXPECT_EQ(badge->getZOrder(), 2);
    EXPECT_GT(badge->getContentSize().width, 0) << "the badge frame comes from the battle's frame list";
  }

  ASSERT_NE(logic->propBatch, nullptr);
  EXPECT_EQ(logic->propBatch->getZOrder(), 1);
  ASSERT_NE(logic->forceFireBatch, nullptr);
  EXPECT_EQ(logic->forceFireSize, logic->forceFireBatch->getTexture()->contentSize());
  ASSERT_NE(logic->flameBatch, nullptr);
  ASSERT_NE(logic->flame2Batch, nullptr);
  ASSERT_NE(logic->weaponBatch, nullptr);
  EXPECT_EQ(logic->weaponBatch->getZOrder(), 2);

  engine::Node* dim = logic->childWithTag(GameLogic::kTagCountdownDim);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->getZOrder(), 2);
  EXPECT_FALSE(layer->isTouchEnabled());
}

// The held weapon decides which swing sheet stays loaded; a stored id out of
// range reads as weapon 0 instead of leaving the battle without a batch.
TEST_F(GameLogicTest, SwingSheetFollowsTheHeldWeapon) {
  struct Case {
    int weaponId;
    const char* kept;
  } cases[] = {{0, "v3/allweapon1.png"},
               {5, "v3/allweapon2.png"},
               {10, "v3/allweapon3.png"},
               {42, "v3/allweapon1.png"},
               {-1, "v3/allweapon1.png"}};
  // Each case builds another battle in the same engine; assigning the new layer drops the
  // fixture's reference to the previous one.
  for (const Case& c : cases) {
    auto& textures = engine::TextureCache::instance();
    // All three sheets are loaded up front. Otherwise a sheet missing at the end could just as
    // well have not been loaded at all.
    for (const char* sheet : {"v3/allweapon1.png", "v3/allweapon2.png", "v3/allweapon3.png"}) textures.load(sheet);
    auto* weapon = new Weapon();
    weapon->weaponId = c.weaponId;
    game->setWeapon(weapon);
    // Gives up the reference that came with new, so this pointer must not be used from here on.
    weapon->release();
    GameLogic* logic = startBattle(3);
    ASSERT_NE(logic->weaponBatch, nullptr) << c.weaponId;
    EXPECT_EQ(logic->weaponBatch->getTexture(), textures.find(c.kept)) << c.weaponId;
    // Checks every sheet, not just the kept one: for weapon 5, allweapon2 must be cached and the
    // other two must be gone.
    for (const char* sheet : {"v3/allweapon1.png", "v3/allweapon2.png", "v3/allweapon3.png"})
      EXPECT_EQ(textures.contains(sheet), std::string(sheet) == c.kept) << c.weaponId << " " << sheet;
  }
}

TEST_F(GameLogicTest, CountdownShowsFourPicturesThenOpensTheBattle) {
  GameLogic* logic = startBattle(3);
  // Construction has already filled the list; without this the check that the countdown runs no
  // battle step would fail.
  steps.clear();
  std::vector<int> shownAt;  // the countdown step seen after each second
  for (int second = 1; second <= 4; ++second) {
    // 64 frames are one second, so after pass n the countdown must stand at step n.
    fx->step(64, kDt);
    engine::Node* picture = logic->childWithTag(GameLogic::kTagCountdown);
    ASSERT_NE(picture, nullptr) << second;
    EXPECT_EQ(picture->getZOrder(), 6);
    EXPECT_EQ(picture->getPosition(), Vec2(400, 210));
    EXPECT_EQ(picture->getChildrenCount(), second == 4 ? 1u : 0u) << "the light joins the last picture";
    shownAt.push_back(logic->countdownStep);
    EXPECT_FALSE(layer->isTouchEnabled());
  }
  EXPECT_EQ(shownAt, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(steps.empty()) << "nothing of the battle runs during the countdown";

  // 4 * 64 + 63 = 319 frames leave the countdown running and frame 320 ends it, which pins its
  // length to exactly five seconds.
  fx->step(63, kDt);
  EXPECT_TRUE(logic->countdownRunning);
  fx->step(1, kDt);
  EXPECT_FALSE(logic->countdownRunning);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagCountdown), nullptr);
  EXPECT_EQ(logic->childWithTag(GameLogic::kTagCountdownDim), nullptr);
  EXPECT_TRUE(layer->isTouchEnabled());
  ASSERT_NE(logic->rageBar, nullptr);
  EXPECT_EQ(logic->rageBar->getPosition(), Vec2(11, 418));
  EXPECT_EQ(logic->rageBarSize, logic->rageBar->getContentSize());
  EXPECT_FLOAT_EQ(logic->waveState, 0) << "the first wave starts on the next frame";

  std::vector<std::string> sounds;
  // Searching backwards from position 0 can only match at the start of the text, so this keeps the
  // playEffect calls and leaves out other audio calls.
  for (const std::string& call : fx->audio().calls())
    if (call.rfind("playEffect", 0) == 0) sounds.push_back(call);
  EXPECT_EQ(sounds, (std::vector<std::string>{"playEffect tone/di.mp3", "playEffect tone/di.mp3",
                                              "playEffect tone/di.mp3", "playEffect tone/di_start.mp3"}));

  // The wave state goes from 0, a wave waiting to start, to 10 once the wave has been set up.
  fx->step(1, kDt);
  EXPECT_FLOAT_EQ(logic->waveState, 10);
  EXPECT_TRUE(contains(steps, "initStoryMonster"));
}

// One frame after the countdown, in the fixed order; then a frame with every
// optional step switched on; then a stopped frame.
TEST_F(GameLogicTest, FrameUpdateRunsItsStepsInOrder) {
  GameLogic* logic = startBattle(3);
  runCountdown(logic);

  fx->step(1, kDt);
  const std::vector<std::string> live = {"drawForceSys",  "drawFireSys",    "drawPropDigtal",  "drawTopFrameInfo",
                                         "enemyMove",     "drawVeFigure",   "deleteVegetable", "drawVeIcon",
                                         "removeEnemy",   "removeProp",     "isEndGame",       "hailEffect",
                                         "weaponAnimate", "drawEnemyBlood", "weaponEffect",    "showTalk"};
  std::vector<std::string> first = {"decide_ve", "initStoryMonster"};
  first.insert(first.end(), live.begin(), live.end());
  EXPECT_EQ(steps, first);
  EXPECT_GE(logic->monsterTalkInterval, 4);
  EXPECT_LE(logic->monsterTalkInterval, 11);
  EXPECT_GE(logic->monsterTalkMax, 2);
  EXPECT_LE(logic->monsterTalkMax, 4);
  EXPECT_GE(logic->vegetableTalkInterval, 6);
  EXPECT_LE(logic->vegetableTalkInterval, 17);
  EXPECT_GE(logic->vegetableTalkMax, 1);
  EXPECT_LE(logic->vegetableTalkMax, 2);

  // Idle timers, a due spawn, re-routing, lightning and both falling spells.
  logic->fullPlotIdleTimer = 3.0f;
  logic->halfPlotIdleTimer = 3.0f;
  auto* entry = new EnInfo();
  logic->wave->entries->append(entry);
  entry->release();
  logic->spawnEnabled = true;
  logic->pathsDirty = true;
  logic->lightningRunning = true;
  logic->rainRunning = true;
  logic->rainFrameTimer = 0.06f;
  logic->hailRunning = true;
  logic->hailFrameTimer = 0.06f;
  steps.clear();
  fx->step(1, kDt);
  std::vector<std::string> busy = {"drawVetableDifferent", "vegetableAnimate",  "randCreateEntry",
                                   "setEnemyPath",         "drawWOfH",          "drawForceSys",
                                   "drawFireSys",          "rainOfFireAnimate", "hailAnimate"};
  busy.insert(busy.end(), live.begin() + 2, live.end());
  EXPECT_EQ(steps, busy);
  EXPECT_FALSE(logic->pathsDirty);

  // Stopped: the gauge, the monsters and the end check rest; the HUD, the
  // lightning and the falling spells go on.
  logic->isStopped = true;
  logic->lightningRunning = true;  // the last frame's look found no marked monster
  const float gauge = logic->rageGauge;
  steps.clear();
  fx->step(1, kDt);
  EXPECT_EQ(steps, (std::vector<std::string>{"drawWOfH", "drawForceSys", "drawFireSys", "drawPropDigtal",
                                             "drawTopFrameInfo"}));
  EXPECT_FLOAT_EQ(logic->rageGauge, gauge);
}

TEST_F(GameLogicTest, StoppedBattleStillEndsItsFallingSpellsAndTheGaugeStaysCapped) {
  GameLogic* logic = startBattle(3);
  runCountdown(logic);
  // Starts so close to the maximum that two frames are enough to reach it; the exact comparison
  // then shows that the gauge does not go past it.
  logic->rageGauge = logic->rageMax - 0.001f;
  fx->step(2, kDt);
  EXPECT_FLOAT_EQ(logic->rageGauge, logic->rageMax);

  logic->isStopped = true;
  logic->rainRunning = true;
  steps.clear();
  // 127 frames are 1.984 s, and the next one makes 128 / 64 = 2 s, which ends the rain and sets
  // the spell clock back to 0.
  fx->step(127, kDt);
  EXPECT_TRUE(logic->rainRunning);
  fx->step(1, kDt);
  EXPECT_FALSE(logic->rainRunning) << "the rain falls for 2 s";
  EXPECT_FLOAT_EQ(logic->spellElapsed, 0);
  int fireballs = 0;
  for (const std::string& s : steps) fireballs += s == "rainOfFireAnimate";
  // 2 / 0.06 gives 33 whole intervals, which needs the frame timer to keep its remainder. A timer
  // set back to 0 would fire every fourth frame (0.0625 s), only 32 times.
  EXPECT_EQ(fireballs, 33) << "one fireball every 0.06 s of the fall";
  EXPECT_FALSE(contains(steps, "isEndGame"));
  EXPECT_FALSE(contains(steps, "enemyMove"));

  // Both spells at once share one clock: it gains two frames a frame, and the
  // first to end restarts it for the other.
  logic->rainRunning = true;
  logic->hailRunning = true;
  // After 63 frames the shared clock stands at 126 / 64 s. In frame 64 the rain's share makes 127
  // / 64, still short of 2 s, and the hail's share makes 128 / 64, so the hail ends and the rain
  // goes on from 0.
  fx->step(63, kDt);
  EXPECT_TRUE(logic->hailRunning);
  fx->step(1, kDt);
  EXPECT_FALSE(logic->hailRunning);
  EXPECT_TRUE(logic->rainRunning);
  EXPECT_FLOAT_EQ(logic->spellElapsed, 0);
}

// At most one monster a frame, and the spawn clock keeps its remainder.
TEST_F(GameLogicTest, SpawningTakesOneDueEntryAFrameAndKeepsTheRemainder) {
  GameLogic* logic = startBattle(3);
  runCountdown(logic);
  fx->step(1, kDt);  // the first wave starts; its entries make way for these
  logic->wave->entries->removeAll();
  logic->spawnIndex = 0;
  logic->spawnTimer = 0;
  // The first three entries are due at once, which tests the limit of one a frame; the fourth has
  // to wait for a quarter of a second.
  for (float interval : {0.0f, 0.0f, 0.0f, 0.25f}) {
    auto* entry = new EnInfo();
    entry->interval = interval;
    logic->wave->entries->append(entry);
    entry->release();
  }
  logic->spawnEnabled = true;
  // Counts in the captured list itself, so clearing steps also starts this count again.
  auto spawns = [&] { return std::count(steps.begin(), steps.end(), std::string("randCreateEntry")); };
  steps.clear();
  fx->step(1, kDt);
  EXPECT_EQ(spawns(), 1);
  fx->step(2, kDt);
  EXPECT_EQ(spawns(), 3);
  EXPECT_EQ(logic->spawnDueIndex, 3);
  fx->step(12, kDt);  // 15 frames: 0.234 s gathered
  EXPECT_EQ(spawns(), 3);
  // The 16th frame makes 16 / 64 = 0.25 s exactly. The entry's interval is taken off the clock,
  // which leaves 0.
  fx->step(1, kDt);
  EXPECT_EQ(spawns(), 4);
  EXPECT_FLOAT_EQ(logic->spawnTimer, 0.0f);

  // A wave clear leaves the remainder for the next wave (the boss wave, whose
  // spawning waits for its banner).
  logic->spawnTimer = 0.125f;
  game->waveNumber = 6;
  // Wave state 0 makes the next frame start wave 6, so the spawn clock is watched across a wave
  // start.
  logic->waveState = 0;
  logic->spawnEnabled = false;
  fx->step(3, kDt);
  EXPECT_FLOAT_EQ(logic->spawnTimer, 0.125f) << "the clock only runs while spawning is on";
  logic->spawnEnabled = true;
  fx->step(1, kDt);
  EXPECT_FLOAT_EQ(logic->spawnTimer, 0.125f + kDt);
}

TEST_F(GameLogicTest, LossStopsTheBattleOnceAndSavesTheGold) {
  GameLogic* logic = startBattle(3);
  runCountdown(logic);
  fx->step(1, kDt);
  game->gold = 345;
  // Spawning is switched on so that the check below can see the loss switch it off.
  logic->spawnEnabled = true;
  // Wave state 1 stands for the loss here: the next frame handles it and puts the state back to
  // 10, which keeps it from being handled again.
  logic->waveState = 1;
  fx->step(1, kDt);
  EXPECT_FLOAT_EQ(logic->waveState, 10);
  EXPECT_EQ(game->battleStatus, 2);
  EXPECT_TRUE(logic->isStopped);
  EXPECT_FALSE(logic->spawnEnabled);
  EXPECT_EQ(logic->spawnDueIndex, 0);
  EXPECT_EQ(logic->waveSpawned, 0);
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_EQ(engine::SettingsStore::instance().getInt("gold", 0), 345);
  steps.clear();
  fx->step(2, kDt);
  EXPECT_FALSE(contains(steps, "initStoryMonster")) << "no new wave after a loss";
}

// The roadblock tip comes once per installation: the flag is saved cleared.
TEST_F(GameLogicTest, RoadblockTipOnlyWhileItsUnlockFlagIsSet) {
  // The pending case runs first and must clear the flag by itself; the second case sets it cleared
  // and expects no tip.
  for (bool pending : {true, false}) {
    game->unlockProp[0] = pending;
    GameLogic* logic = startBattle(1);
    runCountdown(logic);
    bool tipShown = false;
    for (const auto& child : layer->getChildren()) tipShown |= dynamic_cast<TipLayerProp*>(child.get()) != nullptr;
    EXPECT_EQ(tipShown, pending);
    EXPECT_FALSE(game->unlockProp[0]);
    EXPECT_EQ(layer->isTouchEnabled(), !pending);
    if (pending) {
      // The default is true, so reading false proves that a cleared flag was really stored.
      EXPECT_FALSE(engine::SettingsStore::instance().getBool("unlockprop0", true));
    }
    // A paused node runs no frame update until the tip resumes it.
    const float gauge = logic->rageGauge;
    fx->step(4, kDt);
    // The gauge must stand still exactly when the tip is up: equal with a tip, changed without
    // one.
    EXPECT_EQ(logic->rageGauge == gauge, pending);
  }
}

// A pause that comes during the countdown holds it: the battle's input stays
// off beneath the pause, and the countdown goes on after the resume.
TEST_F(GameLogicTest, CountdownWaitsWhileTheBattleIsStopped) {
  GameLogic* logic = startBattle(3);
  // 96 frames are 1.5 s, so the countdown is stopped halfway between its first and second step.
  fx->step(64 + 32, kDt);
  logic->isStopped = true;
  // Six seconds are longer than the whole countdown, so one that ignored the stop would be over by
  // now.
  fx->step(6 * 64, kDt);
  EXPECT_TRUE(logic->countdownRunning);
  EXPECT_EQ(logic->countdownStep, 1);
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_NE(logic->childWithTag(GameLogic::kTagCountdownDim), nullptr);
  logic->isStopped = false;
  // 96 + 224 = 320 frames of running time, the usual five seconds; the stopped frames do not
  // count.
  fx->step(4 * 64 - 32, kDt);
  EXPECT_FALSE(logic->countdownRunning);
  EXPECT_TRUE(layer->isTouchEnabled());
}

// The level-1 weapon trial runs in wave 6 only while the battle is live.
TEST_F(GameLogicTest, WeaponTrialOnlyWhileTheBattleRuns) {
  // A set flag would bring up the roadblock tip on level 1, and the tip pauses the frame update.
  game->unlockProp[0] = false;
  GameLogic* logic = startBattle(1);
  runCountdown(logic);
  fx->step(1, kDt);
  // The first case allows the trial; each of the others changes one condition, the wave, the
  // battle status or the stop.
  struct Case {
    int wave;
    int status;
    bool stopped;
    bool trial;
  } cases[] = {{6, 0, false, true}, {5, 0, false, false}, {6, 1, false, false}, {6, 0, true, false}};
  for (const Case& c : cases) {
    game->waveNumber = c.wave;
    game->battleStatus = c.status;
    logic->isStopped = c.stopped;
    logic->waveSpawned = 1000;  // no wave is cleared under the cases
    steps.clear();
    fx->step(1, kDt);
    EXPECT_EQ(contains(steps, "tryWeapon"), c.trial) << c.wave << " " << c.status << " " << c.stopped;
  }
}

TEST_F(GameLogicTest, WaveStartHooksOfTheFirstLevels) {
  struct Case {
    int mode;
    int level;
    int wave;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 1, 1, {"initStoryMonster"}},
      {0, 1, 2, {"guideRoadblockStep", "initStoryMonster"}},
      {0, 1, 3, {"showWaveDemonstration", "initStoryMonster"}},
      {0, 2, 2, {"initStoryMonster"}},
      {0, 4, 3, {"decide_ve", "initStoryMonster"}},
      {1, 1, 1, {"decide_ve", "initLessMonster"}},
  };
  for (const Case& c : cases) {
    game->unlockProp[0] = false;
    GameLogic* logic = startBattle(c.level, c.mode);
    runCountdown(logic);
    // Set after the countdown and before the first battle frame, because that frame starts
    // whatever wave is current.
    game->waveNumber = c.wave;
    fx->step(1, kDt);
    std::vector<std::string> wave;
    for (const std::string& s : steps) {
      // drawForceSys is the first step that comes in every frame, so what stands before it belongs
      // to the wave start or to optional steps. The two idle animations hang on timers and are
      // left out.
      if (s == "drawForceSys") break;
      if (s != "drawVetableDifferent" && s != "vegetableAnimate") wave.push_back(s);
    }
    EXPECT_EQ(wave, c.expected) << c.mode << " " << c.level << " " << c.wave;
  }
}

TEST_F(GameLogicTest, DestructionEmptiesTheSharedListsAndNewWavesClearTheOld) {
  GameLogic* logic = startBattle(3);
  auto* enemy = new Enemy();
  logic->enemyArray->append(enemy);
  auto* entry = new EnInfo();
  logic->wave->entries->append(entry);
  logic->deleteArrayOfObject();
  EXPECT_TRUE(logic->enemyArray->empty());
  EXPECT_TRUE(logic->wave->entries->empty());
  // The array has given back its own reference, so only the one from new is left, and the test
  // releases it below.
  EXPECT_EQ(enemy->retainCount(), 1u);
  enemy->release();
  entry->release();

  // Holds the list itself, so that it can still be looked at after the battle logic is gone.
  engine::RefPtr<RetainedArray<Entry>> entrances(layer->gameMap->getEntryArray());
  ASSERT_FALSE(entrances->empty());
  // The logic pointer must not be used after this.
  layer->removeChild(logic);
  EXPECT_TRUE(entrances->empty()) << "the map's own entrance list goes with the battle";
}

}  // namespace
