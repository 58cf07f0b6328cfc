// The real game in the host, started straight into a battle, meeting the
// window events a desktop sends: the ones SDL sends while it sets up the
// window and renderer leave the battle running; a minimise pauses it under
// its pause dialog.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "app/entry.h"
#include "app/game_hooks.h"
#include "battle_scene/GameMenu.h"
#include "engine/director/director.h"
#include "framework/Game.h"
#include "host/desktop_host.h"
#include "tests/app/app_shutdown.h"
#include "tests/support/scene_queries.h"

using quvora::game;
using quvora::GameMenu;

namespace desktop {
namespace {

namespace fs = std::filesystem;

SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// What the battle looked like at the end of the run.
struct Seen {
  bool paused = false;
  int battleStatus = 0;
  size_t pauseDialogs = 0;
  bool inBattle = false;
};

class HostLifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = qvtest::resourceTree("map/map3.tmx");
    if (tree.empty()) GTEST_SKIP() << "no generated resource tree";
    char dir[] = "/tmp/qv_hostlifeXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    data = dir;
  }
  void TearDown() override {
    quvora::app::setFirstBattle(0, 0);
    if (!data.empty()) fs::remove_all(data);
  }

  // Runs story level 3 for `frames` frames; `events` are pushed at the end
  // of the frame they are keyed by (0: before the first frame, as SDL
  // queues them while the window opens).
  Seen run(const std::map<uint64_t, std::vector<SDL_Event>>& events, long frames) {
    quvora::app::setFirstBattle(0, 3);
    HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.resDir = tree;
    o.dataDir = data;
    GameHooks h = quvora::app::gameHooks();
    auto init = h.rendererInit;
    auto push = [](const std::vector<SDL_Event>& list) {
      for (SDL_Event e : list) SDL_PushEvent(&e);
    };
    Seen seen;
    h.rendererInit = [&, init, push](int w, int hgt) {
      init(w, hgt);
      if (auto it = events.find(0); it != events.end()) push(it->second);
      engine::Director::instance().setFrameEndHook([&, frames, push] {
        const uint64_t n = engine::Director::instance().frameCount();
        if (auto it = events.find(n); it != events.end()) push(it->second);
        if (n != static_cast<uint64_t>(frames)) return;
        seen.paused = engine::Director::instance().isPaused();
        seen.battleStatus = game ? game->battleStatus : -1;
        seen.inBattle = game && game->inBattle == 1;
        if (engine::Scene* s = engine::Director::instance().runningScene())
          seen.pauseDialogs = qvtest::all<GameMenu>(s).size();
      });
    };
    EXPECT_EQ(runHost(o, h), kHostExitClean);
    qvtest::closeApplication();
    return seen;
  }

  std::string tree;
  std::string data;
};

TEST_F(HostLifeCycle, TheWindowsStartUpEventsLeaveTheBattleRunning) {
  const std::vector<SDL_Event> startUp = {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_HIDDEN),
                                          window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_EXPOSED),
                                          window(SDL_WINDOWEVENT_FOCUS_GAINED)};
  // At start, and once more while the battle runs (a window manager may
  // hide and show a window that is not minimised).
  const Seen s =
      run({{0, startUp}, {60, {window(SDL_WINDOWEVENT_HIDDEN)}}, {61, {window(SDL_WINDOWEVENT_SHOWN)}}}, 120);
  EXPECT_TRUE(s.inBattle);
  EXPECT_FALSE(s.paused);
  EXPECT_NE(s.battleStatus, 3);
  EXPECT_EQ(s.pauseDialogs, 0u);
}

TEST_F(HostLifeCycle, MinimiseAndRestorePauseTheBattleUnderItsDialog) {
  const Seen s = run({{60, {window(SDL_WINDOWEVENT_MINIMIZED)}}, {61, {window(SDL_WINDOWEVENT_RESTORED)}}}, 120);
  EXPECT_TRUE(s.inBattle);
  EXPECT_FALSE(s.paused);  // the director runs again; the battle waits under the dialog
  EXPECT_EQ(s.battleStatus, 3);
  EXPECT_EQ(s.pauseDialogs, 1u);
}

}  // namespace
}  // namespace desktop
