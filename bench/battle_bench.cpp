// The battle's cost, on the real battle screen driven by the battle
// simulator: one frame of a heavy endless round (the logic and the scene's
// visit alone, and with drawing into the software renderer), a whole story
// level simulated as fast as it goes, and a battle's start-up to its first
// drawn frame. The drawn heavy frame also runs with a calm disk against a
// busy one, its saves written inside the frame or by the save writer after
// it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameLogic.h"
#include "bench/busy_disk.h"
#include "engine/director/director.h"
#include "engine/platform/save_writer.h"
#include "engine/testing/headless_fixture.h"
#include "tools/battlesim/BattleSim.h"

using quvora::Enemy;
using quvora::GameLogic;

using battlesim::BattleSetup;
using battlesim::BattleSim;

namespace {

// Endless from round 51 (four entrances, ten to twelve monsters a round),
// a striker tapping every few frames and every box answered.
BattleSetup heavyEndless(bool draw) {
  BattleSetup s;
  s.mode = 1;
  s.level = 51;
  s.seed = 51;
  s.maxFrames = 1 << 30;
  s.autoBox = 20;
  s.autoStrike = 6;
  s.draw = draw;
  s.gold = 100000;
  for (int& n : s.propCount) n = 99;
  // Every second and a half a prop from the bar (roadblocks, traps, spikes,
  // spells in turn) put down on the map; presses of props that are not on
  // yet are only logged.
  for (int f = 360; f < 8000; f += 90) {
    s.script.push_back(battlesim::SimEvent::bar(f, (f / 90) % 8));
    s.script.push_back(battlesim::SimEvent::tap(f + 1, static_cast<float>(150 + (f * 37) % 500),
                                                static_cast<float>(60 + (f * 53) % 340)));
  }
  return s;
}

double threadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

int liveMonsters(const BattleSim& sim) {
  int live = 0;
  if (GameLogic* l = sim.logic())
    if (l->enemyArray)
      for (const Enemy* e : *l->enemyArray) live += e->isDead ? 0 : 1;
  return live;
}

void reportFrames(benchmark::State& state, std::vector<double>& us, int worstLive, std::size_t worstDraws) {
  if (us.empty()) return;
  double sum = 0;
  for (double v : us) sum += v;
  std::sort(us.begin(), us.end());
  state.counters["mean_us"] = sum / static_cast<double>(us.size());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
  state.counters["live_at_worst"] = worstLive;
  state.counters["draws_at_worst"] = static_cast<double>(worstDraws);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void heavyEndlessFrame(benchmark::State& state, bool draw, bool busyDisk = false, bool savesOffFrame = false) {
  BattleSim sim(heavyEndless(draw));
  if (!sim.start()) {
    state.SkipWithError("no generated resource tree");
    return;
  }
  // As the game runs: the saves go to the writer at the frame's end.
  // Otherwise every save is written before the frame goes on.
  if (savesOffFrame) engine::SaveWriter::instance().attachToFrames();
  std::atomic<int> writes{0};
  engine::SaveWriter::instance().observeSteps(
      [&writes](const std::string&, engine::SaveWriter::Step step, const std::string&) {
        if (step == engine::SaveWriter::Step::Replaced) ++writes;
      });
  std::unique_ptr<bench::BusyDisk> disk;
  if (busyDisk) {
    disk = std::make_unique<bench::BusyDisk>(sim.fixture().writablePath());
    usleep(500 * 1000);  // the disk cache fills
  }
  // Past the countdown and into the round.
  for (int i = 0; i < 60 * 12 && sim.step(); ++i) {
  }
  std::vector<double> us;
  us.reserve(1 << 16);
  std::vector<double> cpu;  // the frame thread's own time: what is not waiting
  cpu.reserve(1 << 16);
  double worst = -1;
  int worstLive = 0;
  std::size_t worstDraws = 0;
  for (auto _ : state) {
    const double c0 = threadCpuUs();
    const auto t0 = std::chrono::steady_clock::now();
    const bool going = sim.step();
    const auto t1 = std::chrono::steady_clock::now();
    cpu.push_back(threadCpuUs() - c0);
    if (!going) {
      state.SkipWithError("the run ended");
      break;
    }
    const double d = std::chrono::duration<double, std::micro>(t1 - t0).count();
    us.push_back(d);
    if (d > worst) {
      worst = d;
      worstLive = liveMonsters(sim);
      worstDraws = sim.fixture().director().lastDrawList().size();
    }
  }
  reportFrames(state, us, worstLive, worstDraws);
  if (!cpu.empty()) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_p99_us"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
    state.counters["cpu_max_us"] = cpu.back();
  }
  state.counters["round"] = sim.result().round;
  state.counters["peak_live"] = sim.result().liveMonstersPeak;
  if (savesOffFrame) engine::SaveWriter::instance().detachFromFrames();
  engine::SaveWriter::instance().observeSteps(nullptr);
  state.counters["file_writes"] = writes.load();
}

}  // namespace

static void BM_HeavyEndlessFrame_Logic(benchmark::State& state) { heavyEndlessFrame(state, false); }
BENCHMARK(BM_HeavyEndlessFrame_Logic)->Unit(benchmark::kMicrosecond)->Iterations(3600);

static void BM_HeavyEndlessFrame_Drawn(benchmark::State& state) { heavyEndlessFrame(state, true); }
BENCHMARK(BM_HeavyEndlessFrame_Drawn)->Unit(benchmark::kMicrosecond)->Iterations(1800);

// Args: busy disk (0/1), saves off the frame (0/1). Run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true to
// alternate them.
static void BM_HeavyEndlessFrame_DrawnSaves(benchmark::State& state) {
  heavyEndlessFrame(state, true, state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_HeavyEndlessFrame_DrawnSaves)
    ->ArgNames({"busy_disk", "off_frame"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1800);

// A story level from its countdown to its end (or three minutes of battle),
// simulated flat out: frames_per_s against the 60 of real time.
static void BM_StoryLevelSimulated(benchmark::State& state) {
  BattleSetup s;
  s.mode = 0;
  s.level = static_cast<int>(state.range(0));
  s.weaponId = 2;
  s.seed = 3;
  s.maxFrames = 60 * 180;
  s.autoBox = 30;
  s.autoStrike = 20;
  int64_t frames = 0;
  for (auto _ : state) {
    BattleSim sim(s);
    if (!sim.start()) {
      state.SkipWithError("no generated resource tree");
      return;
    }
    while (sim.step()) ++frames;
    benchmark::DoNotOptimize(sim.result().traceHash);
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoryLevelSimulated)->Arg(3)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3);

// A battle's start-up: the engine and the battle screen built (map, logic,
// HUD) and its first frame drawn into the software renderer. The teardown is
// not timed.
static void BM_BattleStartupToFirstDrawnFrame(benchmark::State& state) {
  BattleSetup s;
  s.mode = static_cast<int>(state.range(0));
  s.level = s.mode == 1 ? 51 : 1;
  s.draw = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto sim = std::make_unique<BattleSim>(s);
    if (!sim->start() || !sim->step()) {
      state.SkipWithError("no generated resource tree");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    sim.reset();
  }
}
BENCHMARK(BM_BattleStartupToFirstDrawnFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
