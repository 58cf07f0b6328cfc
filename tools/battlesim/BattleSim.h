// A battle run headless and repeatably: the real battle screen on the engine's
// manual clock at 1/60 s, silent audio, a temporary data folder, the battle's
// random draws seeded and its clock fixed. A run is described by a setup (the
// level, the player's state, a script of taps, bar presses and box buttons,
// and simple policies) and ends with a result and a hash of every frame's
// state, so two runs of the same setup can be compared.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "framework/GameConstants.h"
#include "tools/battlesim/AutoPlayer.h"
#include "tools/battlesim/GoodPlayer.h"

namespace quvora {
class Enemy;
class GameLogic;
class GameScene;
}  // namespace quvora
namespace engine {
class SdlRenderBackend;
namespace testing {
class HeadlessFixture;
}
}  // namespace engine

namespace battlesim {

constexpr float kFrame = 1.0f / 60.0f;

// One scripted input, delivered before the frame it names is stepped.
struct SimEvent {
  enum class Kind {
    Tap,       // a touch down and up at `at` (design points), as a player's finger
    Bar,       // the prop bar's item `index` (menu and item must be on)
    Box,       // the top message box's button `index`: kOk, kCancel or kBack
    TapEnemy,  // a tap at the centre of monster `index`'s body, if it lives
    TapNode,   // a tap at the centre of the first node tagged `index`
  };
  static constexpr int kOk = AutoPlayer::kOk;
  static constexpr int kCancel = 1;
  static constexpr int kBack = 2;

  int frame = 0;
  Kind kind = Kind::Tap;
  engine::Vec2 at;
  int index = 0;

  static SimEvent tap(int frame, float x, float y) { return {frame, Kind::Tap, {x, y}, 0}; }
  static SimEvent bar(int frame, int item) { return {frame, Kind::Bar, {}, item}; }
  static SimEvent box(int frame, int button) { return {frame, Kind::Box, {}, button}; }
  static SimEvent tapEnemy(int frame, int i) { return {frame, Kind::TapEnemy, {}, i}; }
  static SimEvent tapNode(int frame, int tag) { return {frame, Kind::TapNode, {}, tag}; }
};

struct BattleSetup {
  int mode = 0;   // 0 story, 1 endless
  int level = 1;  // story 1..32 or the endless start round
  int weaponId = 0;
  long seed = 1;
  // The battle's "now" is clockBase plus the whole seconds simulated.
  time_t clockBase = 1767225600;  // 2026-01-01 00:00 UTC
  int maxFrames = 60 * 60 * 6;
  // Endless: the run ends once this round is over (0: runs on).
  int lastRound = 0;
  // Frames stepped after the end, so that the gold drops land.
  int settleFrames = 180;

  // The player.
  int gold = 200;
  int propCount[quvora::kPropKindCount] = {3, 3, 3, 3, 3, 3, 3, 1};
  int unlockedLevels = quvora::kStoryLevels;  // story levels 1..n unlocked and opened
  bool roadblockTip = false;                  // the first battle's roadblock tip (unlockProp[0])
  bool guidesDone = true;                     // the first-battle lessons already seen
  int guideStep = -1;
  bool lowSpecDevice = false;

  std::vector<SimEvent> script;
  // Press OK on any message box once it has stood this many frames (0: off).
  int autoBox = 0;
  // Tap the first live monster every this many frames (0: off).
  int autoStrike = 0;
  // Answer the first battle's lessons: each lesson step gets its tap or bar
  // press once what it points at is there.
  bool autoTutorial = false;
  // Who strikes: the simple player (autoStrike: the first live monster on a
  // fixed beat) or the good player (GoodPlayer.h: strikes, roadblocks and
  // spells as a skilled player would; autoStrike is not used).
  enum class Policy { Simple, Good };
  Policy policy = Policy::Simple;

  // Draw every frame into the software renderer (off: the scene is visited
  // but not drawn).
  bool draw = false;
  // The resource tree; empty: the generated one of this build.
  std::string resourceRoot;
};

struct BattleResult {
  enum class Outcome { Win, Loss, EndlessWin, RoundsDone, Timeout, NotStarted };
  Outcome outcome = Outcome::NotStarted;
  int frames = 0;  // frames to the end (or maxFrames)
  int stars = 0;
  int vegetablesLeft = 0;
  int plotCounts[3] = {};
  int plotKeptCounts[3] = {};
  int gold = 0;
  int score = 0;
  int wave = 0;
  int round = 0;
  int propCount[quvora::kPropKindCount] = {};
  int weaponId = 0;
  int kills = 0;
  int escapes = 0;
  int liveMonstersPeak = 0;
  uint64_t traceHash = 0;

  bool operator==(const BattleResult& o) const;
  std::string describe() const;
};

const char* outcomeName(BattleResult::Outcome outcome);

// The per-frame trace hash (64-bit FNV-1a).
class TraceHash {
 public:
  void add(const void* bytes, std::size_t n);
  template <class T>
  void value(const T& v) {
    add(&v, sizeof v);
  }
  uint64_t get() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

class BattleSim {
 public:
  explicit BattleSim(BattleSetup setup);
  ~BattleSim();
  BattleSim(const BattleSim&) = delete;
  BattleSim& operator=(const BattleSim&) = delete;

  // Builds the battle; false (logged) when it cannot be built.
  bool start();
  // One frame: the events due, the policies, the step, the trace. False once
  // the run is over (the end and its settling frames, or maxFrames).
  bool step();
  // start() and step() to the end.
  BattleResult run();
  // The outputs as they stand now.
  BattleResult result() const;

  int frame() const { return frame_; }
  bool ended() const { return endFrame_ >= 0; }
  quvora::GameLogic* logic() const;
  quvora::GameScene* scene() const { return scene_; }
  engine::testing::HeadlessFixture& fixture() { return *fx_; }
  const BattleSetup& setup() const { return setup_; }
  // The software renderer when drawing, else null.
  engine::SdlRenderBackend* renderer() const { return renderer_.get(); }

  // Exposed for scripts and tests: deliver one event now.
  void deliver(const SimEvent& event);

 private:
  void applyPlayerState();
  void runPolicies();
  void trace();
  void countLosses();
  BattleResult::Outcome endNow() const;

  BattleSetup setup_;
  std::unique_ptr<engine::testing::HeadlessFixture> fx_;
  std::unique_ptr<AutoPlayer> player_;
  std::unique_ptr<GoodPlayer> good_;
  std::unique_ptr<engine::SdlRenderBackend> renderer_;
  std::vector<quvora::Enemy*> lastLive_;
  quvora::GameScene* scene_ = nullptr;
  TraceHash hash_;
  std::size_t nextEvent_ = 0;
  int frame_ = 0;
  int endFrame_ = -1;
  int kills_ = 0;
  int escapes_ = 0;
  int livePeak_ = 0;
  BattleResult::Outcome outcome_ = BattleResult::Outcome::NotStarted;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace battlesim
