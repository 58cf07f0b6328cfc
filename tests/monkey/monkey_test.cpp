// The monkey through the real application: a fixed set of seeds from a
// fresh data folder and from one with progress, every script kept in
// tests/monkey/found/ replayed, and a long soak when asked for
// (scripts/monkey-soak). A failing seed is cut down to a short script,
// written to <build>/monkey-found/ and printed, to be kept in found/.
#include "tests/monkey/monkey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/entry.h"
#include "engine/platform/settings_store.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "tests/app/app_run_fixture.h"

using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::Global;
using quvora::kPassCount;

namespace {

using qvtest::monkey::Failure;
using qvtest::monkey::Start;

class MonkeyFixture : public qvtest::AppRunFixture, public qvtest::monkey::Driver {
 public:
  // The fixture's own test body is the caller's; these run the pieces.
  void begin(Start start) {
    start_ = start;
    if (!fx) return;
    // The monkey looks at the scene, not at pixels: the recording backend
    // draws much faster than the software renderer.
    fx->director().setBackend(&fx->backend());
    renderer.reset();
    if (start == Start::Progress) seedProgress();
    logSeen_ = fx->log().lines().size();
  }
  void restart() {
    TearDown();
    SetUp();
    begin(start_);
  }
  bool ready() const { return fx != nullptr && game != nullptr; }

  // Driver
  void step(int frames) override {
    for (int i = 0; i < frames && !appEnded(); ++i) {
      engine::TextureCache::instance().waitForLoader();
      fx->step(1, kFrame);
      ++frames_;
    }
  }
  void touchDown(int id, engine::Vec2 p) override { fx->touchDown(id, p); }
  void touchMove(int id, engine::Vec2 p) override { fx->touchMove(id, p); }
  void touchUp(int id, engine::Vec2 p) override { fx->touchUp(id, p); }
  void keyBack() override { fx->key(engine::Key::Back); }
  void keyMenu() override { fx->key(engine::Key::Menu); }
  void background() override { fx->background(); }
  void foreground() override { fx->foreground(); }
  void rendererReset() override { quvora::app::onRendererInit(800, 480); }
  // A new process: no frame runs between the old application's end and the
  // new one's start.
  void relaunch() override {
    engine::SettingsStore::instance().flush();
    engine::TextureCache::instance().waitForLoader();
    shutdown();
    engine::Director::reset();
    engine::host::ensureView(800, 480);
    engine::Director::instance().setClock(&fx->clock());
    engine::SettingsStore::reset();
    boot();
    fx->director().setBackend(&fx->backend());
    fx->step(2, kFrame);
  }
  bool appEnded() const override { return engine::Director::instance().hasEnded(); }
  engine::Node* runningScene() const override { return engine::Director::instance().runningScene(); }
  std::vector<std::string> takeErrors() override {
    const auto& lines = fx->log().lines();
    const auto& levels = fx->log().levels();
    std::vector<std::string> out;
    for (std::size_t i = std::min(logSeen_, lines.size()); i < lines.size(); ++i)
      if (levels[i] == engine::LogLevel::kError) out.push_back(lines[i]);
    logSeen_ = lines.size();
    return out;
  }

  long frames() const { return frames_; }

 private:
  // A player some way in: spring won with three stars, summer's first level
  // open, the first-play lessons behind them and gold near the cap.
  void seedProgress() {
    launchToMainMenu();
    Global* g = Global::instance();
    for (int i = 0; i < 8; ++i) {
      g->passInfos[i].stars = 3;
      g->passInfos[i].unlocked = 1;
      g->passInfos[i].opened = 1;
    }
    g->passInfos[8].unlocked = 1;
    FileUtil::instance()->savePassInfo(FileUtil::kPassFile, g->passInfos, kPassCount);
    store().setInt("gold", 999999000);
    store().setInt("isfirstplay", 0);
    store().setBool("firstEntryScene", false);
    store().flush();
    relaunch();
    stepUntil<EntryScene>(400);
    fx->step(30, kFrame);
  }

  Start start_ = Start::Fresh;
  std::size_t logSeen_ = 0;
  long frames_ = 0;
};

std::string startName(Start s) { return s == Start::Fresh ? "fresh" : "progress"; }

std::string describe(const Failure& f) {
  return f.what + (f.step >= 0 ? " (after step " + std::to_string(f.step + 1) + ")" : " (in the escape)");
}

// Runs one seed on a fixture already set up; on a failure, cuts the steps
// down and writes the script where the build keeps its outputs.
Failure runSeed(MonkeyFixture& m, uint64_t seed, Start start, int steps, std::string* report,
                std::set<std::string>* screens = nullptr) {
  qvtest::monkey::Options options;
  options.steps = steps;
  std::vector<std::string> played;
  qvtest::monkey::Monkey monkey(m, options);
  Failure f = monkey.runRandom(seed, played);
  if (screens) screens->insert(monkey.screensSeen().begin(), monkey.screensSeen().end());
  // QV_MONKEY_DUMP=DIR keeps every run's steps, for faults that show only at
  // the process's end (a leak report).
  if (const char* dump = std::getenv("QV_MONKEY_DUMP"); dump && *dump) {
    std::ofstream out(std::string(dump) + "/seed-" + std::to_string(seed) + ".txt");
    out << "start " << startName(start) << "\n";
    for (const std::string& s : played) out << s << "\n";
  }
  if (!f.failed || !report) return f;
  std::vector<std::string> shortest = played;
  if (f.step >= 0) shortest.resize(static_cast<std::size_t>(f.step) + 1);
  if (!std::getenv("QV_MONKEY_NO_REDUCE")) {
    // A minute at most: a sanitizer build replays slowly, and the failure
    // and its whole script are reported either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    shortest = qvtest::monkey::reduce(
        shortest,
        [&](const std::vector<std::string>& trial) {
          if (std::chrono::steady_clock::now() > deadline) return false;
          m.restart();
          if (!m.ready()) return false;
          return qvtest::monkey::Monkey(m, options).replay(trial).failed;
        },
        80);
  }
  std::ostringstream script;
  script << "# seed " << seed << ", " << startName(start) << " start: " << describe(f) << "\n";
  script << "start " << startName(start) << "\n";
  for (const std::string& s : shortest) script << s << "\n";
  if (const char* root = std::getenv("QV_TEST_ROOT")) {
    std::filesystem::create_directories(std::string(root) + "/monkey-found");
    std::ofstream(std::string(root) + "/monkey-found/seed-" + std::to_string(seed) + ".txt") << script.str();
  }
  *report = describe(f) + "\nreduced script (" + std::to_string(shortest.size()) + " steps):\n" + script.str();
  return f;
}

struct SeedCase {
  uint64_t seed;
  Start start;
};

class MonkeySeeds : public MonkeyFixture, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(MonkeySeeds, PlaysWithoutBreakingAnInvariant) {
  if (!ready()) GTEST_SKIP() << "no generated resource tree";
  begin(GetParam().start);
  std::string report;
  std::set<std::string> screens;
  const Failure f = runSeed(*this, GetParam().seed, GetParam().start, 500, &report, &screens);
  EXPECT_FALSE(f.failed) << report;
  std::string seen;
  for (const std::string& s : screens) seen += " " + s;
  std::printf("%ld frames; screens:%s\n", frames(), seen.c_str());
}

// Enough seeds to reach every screen; the long soak goes further.
INSTANTIATE_TEST_SUITE_P(
    Monkey, MonkeySeeds,
    ::testing::Values(SeedCase{1, Start::Fresh}, SeedCase{2, Start::Fresh}, SeedCase{3, Start::Fresh},
                      SeedCase{4, Start::Fresh}, SeedCase{5, Start::Fresh}, SeedCase{6, Start::Fresh},
                      SeedCase{7, Start::Fresh}, SeedCase{8, Start::Fresh}, SeedCase{9, Start::Fresh},
                      SeedCase{10, Start::Fresh}, SeedCase{11, Start::Progress}, SeedCase{12, Start::Progress},
                      SeedCase{13, Start::Progress}, SeedCase{14, Start::Progress}, SeedCase{15, Start::Progress},
                      SeedCase{16, Start::Progress}),
    [](const auto& info) { return "Seed" + std::to_string(info.param.seed) + "_" + startName(info.param.start); });

// --- Kept reproducers --------------------------------------------------------

std::vector<std::string> foundScripts() {
  std::vector<std::string> out;
  // QV_MONKEY_REPLAY=FILE replays one script of the caller's instead.
  if (const char* one = std::getenv("QV_MONKEY_REPLAY"); one && *one) return {one};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QV_MONKEY_FOUND, ec))
    if (e.path().extension() == ".txt") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

class MonkeyFound : public MonkeyFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(MonkeyFound, ReplayStaysGreen) {
  if (!ready()) GTEST_SKIP() << "no generated resource tree";
  std::ifstream in(GetParam());
  ASSERT_TRUE(in) << GetParam();
  std::vector<std::string> steps;
  Start start = Start::Fresh;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "start progress") {
      start = Start::Progress;
      continue;
    }
    if (line == "start fresh") continue;
    steps.push_back(line);
  }
  begin(start);
  const Failure f = qvtest::monkey::Monkey(*this, {}).replay(steps);
  EXPECT_FALSE(f.failed) << describe(f);
}

INSTANTIATE_TEST_SUITE_P(Found, MonkeyFound, ::testing::ValuesIn(foundScripts()), [](const auto& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MonkeyFound);

// --- The long soak -----------------------------------------------------------
// QV_MONKEY_SEEDS=N and/or QV_MONKEY_MINUTES=M (scripts/monkey-soak sets them):
// seeds from QV_MONKEY_FIRST_SEED (default 1000) on, alternating the two
// starts, until either runs out. Prints the figures at the end.
class MonkeySoak : public MonkeyFixture {};

TEST_F(MonkeySoak, Long) {
  const char* seedsEnv = std::getenv("QV_MONKEY_SEEDS");
  const char* minutesEnv = std::getenv("QV_MONKEY_MINUTES");
  if (!(seedsEnv && *seedsEnv) && !(minutesEnv && *minutesEnv))
    GTEST_SKIP() << "set QV_MONKEY_SEEDS or QV_MONKEY_MINUTES for the long soak";
  if (!ready()) GTEST_SKIP() << "no generated resource tree";
  const long seeds = seedsEnv && *seedsEnv ? std::atol(seedsEnv) : 1000000;
  const double minutes = minutesEnv && *minutesEnv ? std::atof(minutesEnv) : 1e9;
  const uint64_t first =
      std::getenv("QV_MONKEY_FIRST_SEED") ? std::strtoull(std::getenv("QV_MONKEY_FIRST_SEED"), nullptr, 10) : 1000;
  const auto t0 = std::chrono::steady_clock::now();
  long runs = 0, failures = 0, frames = 0;
  std::set<std::string> screens;
  std::map<std::string, int> faults;
  for (long i = 0; i < seeds; ++i) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() > minutes * 60) break;
    const Start start = i % 3 == 2 ? Start::Progress : Start::Fresh;
    if (i > 0) {
      TearDown();
      SetUp();
    }
    begin(start);
    std::string report;
    const Failure f = runSeed(*this, first + static_cast<uint64_t>(i), start, 300, &report, &screens);
    ++runs;
    frames = this->frames();
    if (f.failed) {
      ++failures;
      ++faults[f.what.substr(0, 80)];
      ADD_FAILURE() << "seed " << first + static_cast<uint64_t>(i) << ": " << report;
    }
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("monkey soak: %ld runs, %ld frames in %.0f s, %zu screens reached, %ld failed\n", runs, frames, took,
              screens.size(), failures);
  for (const std::string& s : screens) std::printf("  screen %s\n", s.c_str());
  for (const auto& [what, n] : faults) std::printf("  %4d x %s\n", n, what.c_str());
}

}  // namespace
