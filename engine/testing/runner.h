// The headless runner: boots an application the way the host does (the
// library-load hook, then the renderer initialisation, which creates and
// runs the application), on a manual clock with a recording backend, and
// drives it frame by frame from a script.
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
// Input is delivered between frames, as the host does before each frame.
// When the application ends (the director finished after a frame) the run
// stops with exit code 0. When the script runs out first the runner ends
// the director itself, which is a clean end too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/host_bridge.h"

namespace engine::testing {

struct RunnerHooks {
  // The library-load hook; gets the host bridge, answers the interface
  // version. Optional.
  std::function<int(HostBridge* bridge)> onLoad;
  // The renderer initialisation with the surface size in pixels. The first
  // call creates and runs the application.
  std::function<void(int width, int height)> rendererInit;
};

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
  };
  Kind kind;
  double value = 0;  // dt, wait seconds
  long count = 0;    // frames, expect-end frames
  int id = 0;        // touch id; renderer width
  float x = 0, y = 0;
  int height = 0;  // renderer height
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

// Command line: runner [--script FILE] [--dt SECONDS] [--size WxH]
//   [--res-dir DIR] [--data-dir DIR] [--log FILE] [--max-frames N]
// Without a script it runs 60 frames. Returns the exit code.
int runnerMain(int argc, char** argv, const RunnerHooks& hooks);

}  // namespace engine::testing
