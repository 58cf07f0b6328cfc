// The frames a new player meets on the way into the first battle, through
// the real application on the software renderer: the logo, the first day's
// sign-in (claimed), the main menu, the story button, the loading screen and
// level 1 played with its lessons and spotlights answered as they come (a
// monster struck every third of a second) until it ends. One run per
// process (the peak memory is the process's): it reports the frame-time
// median, p99 and worst frame (render thread CPU and wall time) and the
// peak resident memory (and the frame and screen of the most resident), and
// the resident memory before the first spotlight and once it has gone. With
// QV_FRAME_TIMES=FILE it also writes every frame as `--frame-times` does.
// The same run with a busy disk (a child process filling the disk cache and
// fsyncing, as in the battle benchmark) is BM_FirstBattlePathBusyDisk; give
// each its own process (--benchmark_filter) so that the peak is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/HeadlessStart.h"
#include "app/game_hooks.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "bench/busy_disk.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/frame_times.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "state/Global.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::game;
using quvora::GameLogic;
using quvora::GameScene;
using quvora::SigninLayer;
using quvora::SigninScene;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kB
}

double currentMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

template <class T>
T* first(engine::Node* node) {
  if (!node) return nullptr;
  if (auto* t = dynamic_cast<T*>(node)) return t;
  for (const auto& c : node->getChildren())
    if (T* t = first<T>(c.get())) return t;
  return nullptr;
}

engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void firstBattlePath(benchmark::State& state, bool busyDisk) {
  const std::string tree = QV_BENCH_RES_DIR "/";
  if (!std::ifstream(tree + "map/map1.tmx")) {
    state.SkipWithError("no generated resource tree");
    return;
  }
  for (auto _ : state) {
    engine::testing::HeadlessFixture::Options options;
    options.dt = kFrame;
    auto fx = std::make_unique<engine::testing::HeadlessFixture>(options);
    std::unique_ptr<bench::BusyDisk> disk;
    if (busyDisk) {
      disk = std::make_unique<bench::BusyDisk>(fx->writablePath());
      usleep(500 * 1000);  // the disk cache fills
    }
    engine::FileUtils::instance().setResourceRoot(tree);
    auto renderer = engine::SdlRenderBackend::createHeadless(800, 480);
    fx->director().setBackend(renderer.get());
    quvora::app::startOnHeadlessView(&fx->bridge());

    engine::FrameTimes file;
    if (const char* path = std::getenv("QV_FRAME_TIMES")) file.open(path);
    std::vector<double> cpu, wall;
    double worstCpu = 0, worstWall = 0, peakBeforeSpot = 0, residentBeforeSpot = 0, residentAfterSpot = 0;
    double peakResident = 0;
    int peakFrame = 0;
    std::string worstScreen, peakScreen;
    battlesim::AutoPlayer player(*fx);
    int onScreen = 0, battleFrames = 0;
    const std::type_info* last = nullptr;
    bool spotSeen = false;
    for (int frame = 1; frame <= 60 * 60 * 10; ++frame) {
      engine::Node* scene = game ? game->currentScene : nullptr;
      const std::type_info* now = scene ? &typeid(*scene) : nullptr;
      onScreen = now == last ? onScreen + 1 : 0;
      last = now;
      // Input between frames, as the host gives it.
      if (dynamic_cast<SigninScene*>(scene) && onScreen == 30) {
        if (SigninLayer* page = first<SigninLayer>(scene))
          if (engine::Node* menu = page->childWithTag(SigninLayer::kTagMenu))
            if (engine::Node* claim = menu->childWithTag(SigninLayer::kTagClaim)) fx->tap(centreOf(claim));
      } else if (dynamic_cast<EntryScene*>(scene) && onScreen == 30 && game->entryLayer) {
        if (engine::Node* menu = game->entryLayer->childWithTag(EntryLayer::kTagModeMenu))
          if (engine::Node* story = menu->childWithTag(EntryLayer::kTagStory)) fx->tap(centreOf(story));
      } else if (dynamic_cast<GameScene*>(scene)) {
        if (game->battleStatus != 0) break;
        player.answerLesson();
        player.answerBoxes(30);
        if (++battleFrames % 20 == 0) player.strikeFirstMonster();
      }
      if (!spotSeen) {
        peakBeforeSpot = peakMiB();
        residentBeforeSpot = currentMiB();
      }

      file.begin();
      const auto w0 = std::chrono::steady_clock::now();
      const double c0 = threadCpuMs();
      fx->step(1, kFrame);
      const double c = threadCpuMs() - c0;
      const double w = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
      engine::Node* after = game ? game->currentScene : nullptr;
      const std::string name = after ? typeid(*after).name() : "none";
      file.end(static_cast<uint64_t>(frame), name);
      cpu.push_back(c);
      wall.push_back(w);
      if (c > worstCpu) {
        worstCpu = c;
        worstScreen = name;
      }
      worstWall = std::max(worstWall, w);
      const bool spotNow = game && game->gameLayer && game->gameLayer->gameLogic &&
                           game->gameLayer->gameLogic->childWithTag(GameLogic::kTagGuideMask);
      if (spotSeen && !spotNow && residentAfterSpot == 0) residentAfterSpot = currentMiB();
      spotSeen = spotSeen || spotNow;
      if (const double m = currentMiB(); m > peakResident) {
        peakResident = m;
        peakScreen = name;
        peakFrame = frame;
      }
    }
    file.close();
    state.counters["frames"] = static_cast<double>(cpu.size());
    state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
    state.counters["cpu_worst_ms"] = worstCpu;
    state.counters["wall_median_ms"] = percentile(wall, 0.5);
    state.counters["wall_p99_ms"] = percentile(wall, 0.99);
    state.counters["wall_worst_ms"] = worstWall;
    state.counters["frames_over_8ms_cpu"] =
        static_cast<double>(std::count_if(cpu.begin(), cpu.end(), [](double v) { return v > 8; }));
    state.counters["frames_over_16.7ms_wall"] =
        static_cast<double>(std::count_if(wall.begin(), wall.end(), [](double v) { return v > 1000.0 / 60.0; }));
    state.counters["peak_MiB"] = peakMiB();
    state.counters["peak_before_spotlight_MiB"] = peakBeforeSpot;
    state.counters["resident_before_spotlight_MiB"] = residentBeforeSpot;
    state.counters["resident_after_spotlight_MiB"] = residentAfterSpot;  // once it is gone
    state.counters["resident_peak_frame"] = peakFrame;
    state.counters["battle_won"] = game && game->battleStatus == 1 ? 1 : 0;
    state.SetLabel("worst CPU frame on " + worstScreen + ", most memory on " + peakScreen);

    quvora::app::gameHooks().shutdown();
    engine::TextureCache::shutdown();
    fx->director().setBackend(&fx->backend());
    quvora::app::endApplication();
    fx.reset();
    disk.reset();
  }
}

void BM_FirstBattlePath(benchmark::State& state) { firstBattlePath(state, false); }
void BM_FirstBattlePathBusyDisk(benchmark::State& state) { firstBattlePath(state, true); }

BENCHMARK(BM_FirstBattlePath)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstBattlePathBusyDisk)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
