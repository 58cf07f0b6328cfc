#include "tools/battlesim/BattleSim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "battle_scene/BattleScreens.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/Singleton.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::Enemy;
using quvora::Game;
using quvora::game;
using quvora::GameLogic;
using quvora::GameRandomHooks;
using quvora::GameScene;
using quvora::Global;
using quvora::kPassCount;
using quvora::setGameRandomHooks;
using quvora::Singleton;
using quvora::Weapon;

#ifndef QV_BATTLESIM_RES
#define QV_BATTLESIM_RES ""
#endif

namespace battlesim {

namespace {

// The running simulation's clock and seed, for the battle's random hooks.
time_t g_clockBase = 0;
long g_seed = 0;
// Points at the running simulation's frame_ and is null outside a run; simNow has no object to ask
// for it.
const int* g_frame = nullptr;

// Sixty frames make a second and parts are dropped: frame 150 gives the base plus 2. Time follows
// the frame count, not the speed of the machine.
time_t simNow() { return g_clockBase + (g_frame ? *g_frame / 60 : 0); }
// The battle reseeds from its clock; the run's own seed goes into every
// reseed, so the same clock with another seed gives another battle.
void simSeed(long s) { srand48(s ^ (g_seed * 2654435761L)); }

}  // namespace

// --- Hash and result ------------------------------------------------------

void TraceHash::add(const void* bytes, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  // FNV-1a: the byte is xored in, then the hash is multiplied. The result depends on the order of
  // the bytes, so trace() has to add its values in a fixed order.
  for (std::size_t i = 0; i < n; ++i) {
    h_ ^= p[i];
    h_ *= 1099511628211ull;
  }
}

const char* outcomeName(BattleResult::Outcome outcome) {
  switch (outcome) {
    case BattleResult::Outcome::Win:
      return "win";
    case BattleResult::Outcome::Loss:
      return "loss";
    case BattleResult::Outcome::EndlessWin:
      return "endless win";
    case BattleResult::Outcome::RoundsDone:
      return "rounds done";
    case BattleResult::Outcome::Timeout:
      return "timeout";
    case BattleResult::Outcome::NotStarted:
      return "not started";
  }
  return "?";
}

bool BattleResult::operator==(const BattleResult& o) const {
  // The trace hash is part of equality, so two runs that end alike but went differently are not
  // equal.
  return outcome == o.outcome && frames == o.frames && stars == o.stars && vegetablesLeft == o.vegetablesLeft &&
         std::memcmp(plotCounts, o.plotCounts, sizeof plotCounts) == 0 &&
         std::memcmp(plotKeptCounts, o.plotKeptCounts, sizeof plotKeptCounts) == 0 && gold == o.gold &&
         score == o.score && wave == o.wave && round == o.round &&
         std::memcmp(propCount, o.propCount, sizeof propCount) == 0 && weaponId == o.weaponId && kills == o.kills &&
         escapes == o.escapes && liveMonstersPeak == o.liveMonstersPeak && traceHash == o.traceHash;
}

std::string BattleResult::describe() const {
  std::ostringstream s;
  s << outcomeName(outcome) << " after " << frames << " frames; stars " << stars << ", vegetables " << vegetablesLeft
    << ", gold " << gold << ", score " << score << ", wave " << wave << ", round " << round << ", weapon " << weaponId
    << ", kills " << kills << ", escapes " << escapes << ", peak monsters " << liveMonstersPeak << ", props {";
  for (int i = 0; i < quvora::kPropKindCount; ++i) s << (i ? "," : "") << propCount[i];
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(traceHash));
  s << "}, trace " << hash;
  return s.str();
}

// --- The run --------------------------------------------------------------

BattleSim::BattleSim(BattleSetup setup) : setup_(std::move(setup)) {}

BattleSim::~BattleSim() {
  if (fx_) {
    if (engine::Scene* root = fx_->scene()) root->removeAllChildren(true);
    fx_->director().setBackend(&fx_->backend());
    fx_->step(1, kFrame);
    setGameRandomHooks(GameRandomHooks{});
    g_frame = nullptr;
    good_.reset();
    player_.reset();
    fx_.reset();
    quvora::qvScreens::clear();
    quvora::qvStage::destroy();
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }
  renderer_.reset();
}

void BattleSim::applyPlayerState() {
  Global* global = Global::instance();
  global->initArrayInfo();
  global->initDropChanceTable();
  for (int i = 0; i < kPassCount; ++i) {
    const bool open = i < setup_.unlockedLevels;
    global->passInfos[i].unlocked = open ? 1 : 0;
    global->passInfos[i].opened = open ? 1 : 0;
  }
  global->guideStep = setup_.guideStep;
  global->lowSpecDevice = setup_.lowSpecDevice;

  game->gold = setup_.gold;
  for (int i = 0; i < quvora::kPropKindCount; ++i) game->propCount[i] = setup_.propCount[i];
  for (bool& pending : game->unlockProp) pending = false;
  game->unlockProp[0] = setup_.roadblockTip;
  for (bool& done : game->newGuide) done = setup_.guidesDone;
  Weapon* held = new Weapon();
  game->setWeapon(held);
  held->release();
  held->weaponId = Weapon::validId(setup_.weaponId);
}

bool BattleSim::start() {
  if (started_) return scene_ != nullptr;
  started_ = true;
  const std::string res = setup_.resourceRoot.empty() ? std::string(QV_BATTLESIM_RES) + "/" : setup_.resourceRoot;
  if (!std::ifstream(res + "map/map1.tmx")) {
    engine::log("battle sim: no resource tree at %s", res.c_str());
    return false;
  }
  engine::testing::HeadlessFixture::Options options;
  options.dt = kFrame;
  fx_ = std::make_unique<engine::testing::HeadlessFixture>(options);
  player_ = std::make_unique<AutoPlayer>(*fx_);
  good_ = std::make_unique<GoodPlayer>(*fx_);
  engine::FileUtils::instance().setResourceRoot(res);
  quvora::qvDevice::getDevice()->setViewSizeType(3, 0);
  new Game();

  g_clockBase = setup_.clockBase;
  g_seed = setup_.seed;
  g_frame = &frame_;
  GameRandomHooks hooks;
  hooks.now = simNow;
  hooks.seed = simSeed;
  setGameRandomHooks(hooks);
  simSeed(setup_.seed);

  if (setup_.draw) {
    renderer_ = engine::SdlRenderBackend::createHeadless(800, 480);
    if (!renderer_) engine::log("battle sim: no software renderer; the run is not drawn");
  }
  fx_->director().setBackend(renderer_ ? static_cast<engine::RenderBackend*>(renderer_.get()) : nullptr);
  fx_->runScene();

  // The player's state as the screens before the battle leave it, then the
  // game's own straight start into the battle.
  applyPlayerState();
  scene_ = dynamic_cast<GameScene*>(quvora::openBattleStraight(setup_.mode, setup_.level));
  if (!scene_) {
    engine::log("battle sim: level %d (mode %d) cannot be opened", setup_.level, setup_.mode);
    return false;
  }
  fx_->scene()->addChild(scene_);
  return true;
}

GameLogic* BattleSim::logic() const { return battleLogic(); }

// An event that finds its target missing is logged and the run goes on. A bar event without a
// battle, or a box event without a box, passes with no log line.
void BattleSim::deliver(const SimEvent& event) {
  switch (event.kind) {
    case SimEvent::Kind::Tap:
      fx_->tap(event.at);
      break;
    case SimEvent::Kind::Bar:
      if (GameLogic* l = logic())
        if (!press(dynamic_cast<engine::Menu*>(l->childWithTag(GameLogic::kTagPropBarMenu)), event.index))
          engine::log("battle sim: bar item %d is not on at frame %d", event.index, frame_);
      break;
    case SimEvent::Kind::Box:
      if (engine::Node* box = topBox(fx_->scene())) {
        if (!press(firstMenu(box), boxItem(box, event.index)))
          engine::log("battle sim: box button %d is not on at frame %d", event.index, frame_);
      }
      break;
    case SimEvent::Kind::TapEnemy:
      if (!player_->tapEnemy(event.index))
        engine::log("battle sim: monster %d is not there at frame %d", event.index, frame_);
      break;
    case SimEvent::Kind::TapNode:
      if (!player_->tapNodeTagged(event.index)) engine::log("battle sim: no node %d at frame %d", event.index, frame_);
      break;
  }
}

void BattleSim::runPolicies() {
  if (setup_.autoTutorial) player_->answerLesson();
  if (setup_.autoBox > 0) player_->answerBoxes(setup_.autoBox);
  if (setup_.policy == BattleSetup::Policy::Good)
    good_->play();
  else if (setup_.autoStrike > 0 && frame_ % setup_.autoStrike == 0)
    player_->strikeFirstMonster();
}

// Monsters are counted by the frame they leave: one that was alive in the
// last frame and is now dead counts as an escape when it left with its loot,
// else as a kill; one gone from the list without being seen dead counts as a
// kill. The harness holds no reference of its own (the list is the monsters'
// only owner), so a gone monster's pointer is only compared, never read.
void BattleSim::countLosses() {
  GameLogic* l = logic();
  std::vector<Enemy*> live;
  if (l && l->enemyArray) {
    for (Enemy* e : *l->enemyArray) {
      // A dead monster can stay in the list for several frames; it is counted once, since it is no
      // longer in lastLive_ after the first.
      const bool wasLive = std::find(lastLive_.begin(), lastLive_.end(), e) != lastLive_.end();
      if (!e->isDead) {
        live.push_back(e);
      } else if (wasLive) {
        ++(e->escaped ? escapes_ : kills_);
      }
    }
  }
  for (Enemy* e : lastLive_) {
    bool present = false;
    if (l && l->enemyArray)
      for (Enemy* now : *l->enemyArray) present = present || now == e;
    if (!present) ++kills_;
  }
  lastLive_ = std::move(live);
  if (static_cast<int>(lastLive_.size()) > livePeak_) livePeak_ = static_cast<int>(lastLive_.size());
}

void BattleSim::trace() {
  // The frame number goes in even when no battle is shown, so a shift in time alone changes the
  // hash.
  hash_.value(frame_);
  GameLogic* l = logic();
  if (!l) return;
  hash_.value(l->rageGauge);
  hash_.value(l->spawnIndex);
  hash_.value(l->waveState);
  hash_.value(l->vegetablesLeft);
  if (!l->enemyArray) return;
  for (const Enemy* e : *l->enemyArray) {
    hash_.value(e->isDead);
    hash_.value(e->hitPoints);
    const engine::Vec2 p = e->body ? e->body->getPosition() : engine::Vec2();
    hash_.value(p.x);
    hash_.value(p.y);
  }
}

// Timeout also means "not over yet", and step() goes on when it gets it. The battle's own status
// is asked first, so a win or a loss beats the endless endings.
BattleResult::Outcome BattleSim::endNow() const {
  if (game->battleStatus == 1) return BattleResult::Outcome::Win;
  if (game->battleStatus == 2) return BattleResult::Outcome::Loss;
  if (game->gameMode == 1 && game->level > 100 && topBox(fx_->scene())) return BattleResult::Outcome::EndlessWin;
  // With lastRound at 5 the run ends once the level reaches 6.
  if (game->gameMode == 1 && setup_.lastRound > 0 && game->level > setup_.lastRound)
    return BattleResult::Outcome::RoundsDone;
  return BattleResult::Outcome::Timeout;
}

bool BattleSim::step() {
  if (!started_ && !start()) return false;
  if (!scene_) return false;
  if (finished_) return false;
  // An end at frame 500 with 60 frames to settle stops the run at 560. Scripted events are still
  // delivered in that time, but the policies no longer act.
  if (endFrame_ >= 0 && frame_ >= endFrame_ + setup_.settleFrames) {
    finished_ = true;
    return false;
  }
  if (endFrame_ < 0 && frame_ >= setup_.maxFrames) {
    endFrame_ = frame_;
    outcome_ = BattleResult::Outcome::Timeout;
    finished_ = true;
    return false;
  }
  // The script must be sorted by frame, as an event waits behind a later one listed before it. All
  // that are due go out before the frame advances.
  while (nextEvent_ < setup_.script.size() && setup_.script[nextEvent_].frame <= frame_)
    deliver(setup_.script[nextEvent_++]);
  if (endFrame_ < 0) runPolicies();
  fx_->step(1, kFrame);
  // Raised after the fixture's step, so the battle's clock reads the old number during it, while
  // the trace and the end frame get the new one.
  ++frame_;
  countLosses();
  trace();
  if (endFrame_ < 0) {
    const BattleResult::Outcome now = endNow();
    if (now != BattleResult::Outcome::Timeout) {
      endFrame_ = frame_;
      outcome_ = now;
    }
  }
  return true;
}

BattleResult BattleSim::run() {
  if (!start()) return result();
  while (step()) {
  }
  return result();
}

BattleResult BattleSim::result() const {
  BattleResult r;
  if (!scene_) return r;
  r.outcome = endFrame_ >= 0 ? outcome_ : BattleResult::Outcome::Timeout;
  r.frames = endFrame_ >= 0 ? endFrame_ : frame_;
  const int level = game->level;
  if (game->gameMode == 0 && level >= 1 && level <= kPassCount)
    r.stars = Global::instance()->passInfos[level - 1].stars;
  if (GameLogic* l = logic()) {
    r.vegetablesLeft = l->vegetablesLeft;
    for (int i = 0; i < 3; ++i) {
      r.plotCounts[i] = l->plotCounts[i];
      r.plotKeptCounts[i] = l->plotKeptCounts[i];
    }
  }
  r.gold = game->gold;
  r.score = game->score;
  r.wave = game->waveNumber;
  r.round = game->gameMode == 1 ? level : 0;
  for (int i = 0; i < quvora::kPropKindCount; ++i) r.propCount[i] = game->propCount[i];
  r.weaponId = game->weapon ? game->weapon->weaponId : 0;
  r.kills = kills_;
  r.escapes = escapes_;
  r.liveMonstersPeak = livePeak_;
  r.traceHash = hash_.get();
  return r;
}

}  // namespace battlesim
