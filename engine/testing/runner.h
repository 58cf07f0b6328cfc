// The headless runner: boots an application the way the host does (the
// library-load hook, then the renderer initialisation, which creates and
// runs the application), on a manual clock with the software renderer on an
// off-screen surface and silent audio, and drives it frame by frame from a
// script.
//
// Script, one command per line ('#' starts a comment):
//   dt 0.015625              frame time for the following frames
//   frames 10                run 10 frames
//   wait 1.5                 run frames until 1.5 s have passed
//   touch down 0 400 240     touch id 0 at window pixels (origin top-left);
//   touch move 0 410 240       also "up" and "cancel"
//   key back | key menu
//   background | foreground  life-cycle events
//   renderer-init 800 480    the renderer initialisation again (context lost)
//   expect-end [frames]      run up to that many frames (default 1) until the
//                            application has ended; fails when it has not
//   screenshot shot.png      write the last frame drawn as a PNG; fails when
//                            it cannot be written
//   expect-scene LogoScene   fails unless the running screen is of that class
//   state now.json           write the game's state as it is now (the run goes
//                            on); fails when it cannot be written
//   tap monster              a touch down and up (id 0) at the centre of the
//                            live monster nearest the garden; nothing when
//                            none lives (the game's aim hook)
//   tap tag 6668             a touch down and up (id 0) at the centre of the
//                            visible node with that tag drawn on top; nothing
//                            when none shows
//   repeat 20                the commands up to the matching "end" run 20
//   ...                      times (blocks nest; a script holds at most 1e6
//   end                      commands once they are expanded)
// Counts and waits run up to 1e9 (frames, seconds), touch ids 0 .. 2^31-1,
// coordinates within ±1e6 pixels, renderer sizes 1 .. 16384; anything else
// is a bad script.
// Input is delivered between frames, as the host does before each frame.
// Before each frame the runner also waits for the texture loader to finish
// what it was asked to decode, so a script sees the same screens on a fast
// machine and on a loaded one.
// When the application ends (the director finished after a frame) the run
// stops with exit code 0. When the script runs out first the runner ends
// the director itself, which is a clean end too. Either way the state file
// is written (when asked) and the game's shutdown hook runs before the
// director goes, and the texture loader is stopped and joined.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/game_hooks.h"
#include "engine/platform/host_bridge.h"

namespace engine::testing {

// The same hooks the desktop host takes.
using RunnerHooks = GameHooks;

struct RunnerOptions {
  int width = 800;
  int height = 480;
  double dt = 1.0 / 60.0;
  // A run never takes more frames than this (a runaway script fails).
  uint64_t maxFrames = 1000000;
  // Folders; empty keeps what FileUtils has.
  std::string resourceRoot;
  std::string writablePath;
  // Log lines also go to this file (appended).
  std::string logFile;
  // The game's state at the end of the run, as its stateJson hook gives it.
  std::string stateOut;
  DesktopHostBridge::Config bridge;
};

struct ScriptCommand {
  enum class Kind {
    Dt,
    Frames,
    Wait,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    KeyBack,
    KeyMenu,
    Background,
    Foreground,
    RendererInit,
    ExpectEnd,
    Screenshot,
    ExpectScene,
    State,
    TapTarget,  // text: the game's target name
    TapTag,     // id: the tag
  };
  Kind kind;
  double value = 0;  // dt, wait seconds
  long count = 0;    // frames, expect-end frames
  int id = 0;        // touch id; renderer width
  float x = 0, y = 0;
  int height = 0;    // renderer height
  std::string text;  // screenshot path, screen class, state file, tap target
  int line = 0;
};

struct Script {
  std::vector<ScriptCommand> commands;
  // Null with `error` set ("line 3: unknown command \"jump\"").
  static std::optional<Script> parse(const std::string& text, std::string* error = nullptr);
  static std::optional<Script> load(const std::string& path, std::string* error = nullptr);
};

enum RunnerExit : int {
  kExitClean = 0,
  kExitLaunchFailed = 1,
  kExitBadScript = 2,
  kExitNotEnded = 3,
  kExitTooManyFrames = 4,
  kExitWrongScene = 5,  // expect-scene found another screen
  kExitNotWritten = 6,  // a screenshot or the state file was not written
};

struct RunResult {
  int exitCode = kExitClean;
  uint64_t frames = 0;
  // The application ended by itself (not by the end of the script).
  bool endedByApp = false;
  std::string error;
  // What the host bridge was asked, in order.
  std::vector<std::string> hostCalls;
};

RunResult runHeadless(const RunnerHooks& hooks, const Script& script, const RunnerOptions& options = {});

// What the program around the runner knows: the resource tree to use when
// --resources is not given (empty: keep FileUtils' root), and what counts as
// a resource tree (unset: any folder).
struct RunnerDefaults {
  std::string resourceRoot;
  std::function<bool(const std::string& dir)> isResourceTree;
  // Usage lines of the options the program takes before the runner's.
  std::string extraUsage;
};

std::string runnerUsage(const std::string& program, const std::string& extraUsage = "");

// Command line (see runnerUsage): [--script FILE] [--dt SECONDS] [--size WxH]
//   [--resources DIR] [--data-dir DIR] [--log FILE] [--max-frames N]
//   [--state-out FILE] [--help]; "--name=value" works too.
// Without a script it runs 60 frames. Returns the exit code.
int runnerMain(int argc, char** argv, const RunnerHooks& hooks, const RunnerDefaults& defaults = {});

}  // namespace engine::testing
