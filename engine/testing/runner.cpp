#include "engine/testing/runner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/director/node_probe.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_entries.h"
#include "engine/platform/settings_store.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/sdl_render_backend.h"

namespace engine::testing {
namespace {

// Always returns false, so that a parser can set the message and give up in one return statement.
// A null error drops the message.
bool fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Limits of the script's numbers: checked before any cast.
constexpr double kMaxCount = 1e9;
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSurface = 16384;
// A script expands its repeat blocks when it is read: at most this many
// commands in all.
constexpr double kMaxRepeat = 1e6;
constexpr std::size_t kMaxCommands = 1000000;

// Accepts a word only when strtod consumes all of it and the result is finite: "10" and "1e3"
// pass, "10s" and "inf" fail, and so does running out of words. v may already be overwritten when
// this returns false.
bool readNumber(std::istringstream& in, double& v) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

// Callers cast to int or long after this check, and converting a double outside the target's range
// is undefined behaviour. Both bounds are inclusive: as a renderer size 16384 passes, 16385 and
// 100.5 do not.
bool isWhole(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

bool parseLine(const std::string& raw, int line, std::vector<ScriptCommand>& out, std::string* error) {
  std::string text = raw.substr(0, raw.find('#'));
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) return true;  // blank
  ScriptCommand c{};
  c.line = line;
  double a = 0, b = 0, id = 0;
  using K = ScriptCommand::Kind;
  if (word == "dt") {
    if (!readNumber(in, a) || a <= 0) return fail(error, line, "dt needs a positive number of seconds");
    c.kind = K::Dt;
    c.value = a;
  } else if (word == "frames") {
    if (!readNumber(in, a) || !isWhole(a, 0, kMaxCount)) return fail(error, line, "frames needs a count");
    c.kind = K::Frames;
    c.count = static_cast<long>(a);
  } else if (word == "wait") {
    if (!readNumber(in, a) || a < 0 || a > kMaxCount) return fail(error, line, "wait needs seconds");
    c.kind = K::Wait;
    c.value = a;
  } else if (word == "touch") {
    std::string phase;
    in >> phase;
    if (phase == "down")
      c.kind = K::TouchDown;
    else if (phase == "move")
      c.kind = K::TouchMove;
    else if (phase == "up")
      c.kind = K::TouchUp;
    else if (phase == "cancel")
      c.kind = K::TouchCancel;
    else
      return fail(error, line, "touch needs down, move, up or cancel");
    if (!readNumber(in, id) || !readNumber(in, a) || !readNumber(in, b) || !isWhole(id, 0, INT_MAX) ||
        std::fabs(a) > kMaxCoordinate || std::fabs(b) > kMaxCoordinate)
      return fail(error, line, "touch needs an id and x y in window pixels");
    c.id = static_cast<int>(id);
    c.x = static_cast<float>(a);
    c.y = static_cast<float>(b);
  } else if (word == "key") {
    std::string which;
    in >> which;
    if (which == "back")
      c.kind = K::KeyBack;
    else if (which == "menu")
      c.kind = K::KeyMenu;
    else
      return fail(error, line, "key needs back or menu");
  } else if (word == "background") {
    c.kind = K::Background;
  } else if (word == "foreground") {
    c.kind = K::Foreground;
  } else if (word == "renderer-init") {
    if (!readNumber(in, a) || !readNumber(in, b) || !isWhole(a, 1, kMaxSurface) || !isWhole(b, 1, kMaxSurface))
      return fail(error, line, "renderer-init needs a width and a height");
    c.kind = K::RendererInit;
    c.id = static_cast<int>(a);
    c.height = static_cast<int>(b);
  } else if (word == "expect-end") {
    c.kind = K::ExpectEnd;
    c.count = 1;
    if (in >> std::ws && !in.eof()) {
      if (!readNumber(in, a) || !isWhole(a, 0, kMaxCount)) return fail(error, line, "expect-end takes a frame count");
      c.count = static_cast<long>(a);
    }
  } else if (word == "state") {
    if (!(in >> c.text)) return fail(error, line, "state needs a file");
    c.kind = K::State;
  } else if (word == "tap") {
    std::string what;
    in >> what;
    if (what == "monster") {
      c.kind = K::TapTarget;
      c.text = what;
    } else if (what == "tag") {
      if (!readNumber(in, a) || !isWhole(a, INT_MIN, INT_MAX)) return fail(error, line, "tap tag needs a tag number");
      c.kind = K::TapTag;
      c.id = static_cast<int>(a);
    } else {
      return fail(error, line, "tap needs monster or tag N");
    }
  } else if (word == "screenshot" || word == "expect-scene") {
    if (!(in >> c.text))
      return fail(error, line, word + (word == "screenshot" ? " needs a file" : " needs a class name"));
    c.kind = word == "screenshot" ? K::Screenshot : K::ExpectScene;
  } else {
    return fail(error, line, "unknown command \"" + word + "\"");
  }
  std::string extra;
  if (in >> extra) return fail(error, line, "unexpected \"" + extra + "\"");
  out.push_back(c);
  return true;
}

}  // namespace

std::optional<Script> Script::parse(const std::string& text, std::string* error) {
  Script s;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  // Open repeat blocks: where the block's commands start, how often they run.
  struct Block {
    std::size_t start;
    long times;
    int line;
  };
  std::vector<Block> open;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    words >> word;
    if (word == "repeat" || word == "end") {
      double times = 0;
      std::string extra;
      if (word == "repeat") {
        if (!readNumber(words, times) || !isWhole(times, 1, kMaxRepeat) || (words >> extra)) {
          if (error) *error = "line " + std::to_string(n) + ": repeat needs a count 1..1000000";
          return std::nullopt;
        }
        open.push_back({s.commands.size(), static_cast<long>(times), n});
        continue;
      }
      if (open.empty() || (words >> extra)) {
        if (error) *error = "line " + std::to_string(n) + ": end without repeat";
        return std::nullopt;
      }
      const Block b = open.back();
      open.pop_back();
      const std::size_t length = s.commands.size() - b.start;
      if (b.start + length * static_cast<std::size_t>(b.times) > kMaxCommands) {
        if (error) *error = "line " + std::to_string(b.line) + ": the repeat makes the script too long";
        return std::nullopt;
      }
      const std::vector<ScriptCommand> body(s.commands.begin() + static_cast<std::ptrdiff_t>(b.start),
                                            s.commands.end());
      for (long i = 1; i < b.times; ++i) s.commands.insert(s.commands.end(), body.begin(), body.end());
      continue;
    }
    if (!parseLine(line, n, s.commands, error)) return std::nullopt;
  }
  if (!open.empty()) {
    if (error) *error = "line " + std::to_string(open.back().line) + ": repeat without end";
    return std::nullopt;
  }
  return s;
}

std::optional<Script> Script::load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the script \"" + path + "\"";
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  return parse(buf.str(), error);
}

namespace {

bool writeStateFile(const RunnerHooks& hooks, const std::string& path) {
  if (!hooks.stateJson) {
    log("runner: the game gives no state; %s was not written", path.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << hooks.stateJson() << '\n';
  // Closing flushes the buffer, so the test below also catches errors that show only when the data
  // is written out, such as a full disk.
  out.close();
  if (!out) {
    log("runner: cannot write the state to %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

RunResult runHeadless(const RunnerHooks& hooks, const Script& script, const RunnerOptions& options) {
  RunResult r;

  std::shared_ptr<std::ofstream> logFile;
  LogSink previousSink;
  bool sinkInstalled = false;
  if (!options.logFile.empty()) {
    logFile = std::make_shared<std::ofstream>(options.logFile, std::ios::app);
    if (*logFile) {
      previousSink = setLogSink([logFile](const std::string& line) {
        *logFile << line << '\n';
        logFile->flush();
        std::fprintf(stderr, "%s\n", line.c_str());
      });
      sinkInstalled = true;
    } else {
      log("runner: cannot write the log file \"%s\"", options.logFile.c_str());
    }
  }

  TextureCache::shutdown();
  Director::reset();
  SettingsStore::reset();
  if (!options.resourceRoot.empty()) FileUtils::instance().setResourceRoot(options.resourceRoot);
  if (!options.writablePath.empty()) FileUtils::instance().setWritablePath(options.writablePath);
  AudioEngine::setInstance(std::make_unique<SilentAudioEngine>());
  DesktopHostBridge bridge(options.bridge);
  HostBridge::setCurrent(&bridge);
  ManualClock clock;
  // Real pixels on an off-screen surface, so that screenshots show the game.
  std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::createHeadless(options.width, options.height);
  {
    Director& d = Director::instance();
    d.setClock(&clock);
    d.setBackend(backend.get());
  }

  bool loaded = false;
  auto finish = [&](int code, const std::string& error) {
    r.exitCode = code;
    r.error = error;
    if (!error.empty()) log("runner: %s", error.c_str());
    r.hostCalls = bridge.calls();
    // Nothing may deliver into the director once it is gone.
    if (loaded && hooks.shutdown) hooks.shutdown();
    TextureCache::shutdown();
    Director::reset();
    SettingsStore::reset();
    AudioEngine::setInstance(nullptr);
    HostBridge::setCurrent(nullptr);
    if (sinkInstalled) setLogSink(previousSink);
    return r;
  };

  if (!backend) return finish(kExitLaunchFailed, "no off-screen surface to draw on");
  loaded = true;
  if (hooks.onLoad) hooks.onLoad(&bridge);
  if (!hooks.rendererInit) return finish(kExitLaunchFailed, "no renderer initialisation to call");
  hooks.rendererInit(options.width, options.height);
  host::ensureView(static_cast<float>(options.width), static_cast<float>(options.height));
  Application* app = Application::instance();
  if (!app || !app->hasLaunched()) return finish(kExitLaunchFailed, "the application did not launch");

  double dt = options.dt;
  bool tooMany = false;
  // One frame; false once the run must stop.
  auto frame = [&]() {
    if (r.frames >= options.maxFrames) {
      tooMany = true;
      return false;
    }
    // What the loader has decoded by now depends on the machine: every
    // result is back before the frame, so a script sees the same screens
    // on a fast machine and on a loaded one.
    TextureCache::instance().waitForLoader();
    clock.advance(dt);
    host::frame();
    backend->present();
    ++r.frames;
    if (Director::instance().hasEnded()) {
      r.endedByApp = true;
      return false;
    }
    return true;
  };
  // Frames to run for `count` (a double from the script, at most 1e9 there);
  // past the frame limit it stops where frame() does.
  auto runFrames = [&](double count, bool& running) {
    const double room = static_cast<double>(options.maxFrames - r.frames) + 1;
    const long n = static_cast<long>(std::min(count, std::min(room, 2e9)));
    for (long i = 0; i < n && running; ++i) running = frame();
  };
  auto at = [](const ScriptCommand& c) { return "line " + std::to_string(c.line) + ": "; };

  using K = ScriptCommand::Kind;
  bool running = true;
  for (const ScriptCommand& c : script.commands) {
    if (!running) break;
    switch (c.kind) {
      case K::Dt:
        dt = c.value;
        break;
      case K::Frames:
        runFrames(static_cast<double>(c.count), running);
        break;
      case K::Wait:
        runFrames(std::ceil(c.value / dt - 1e-9), running);
        break;
      case K::TouchDown:
        host::touchesBegin(c.id, c.x, c.y);
        break;
      case K::TouchMove:
        host::touchesMove(1, &c.id, &c.x, &c.y);
        break;
      case K::TouchUp:
        host::touchesEnd(c.id, c.x, c.y);
        break;
      case K::TouchCancel:
        host::touchesCancel(1, &c.id, &c.x, &c.y);
        break;
      case K::KeyBack:
        host::keyDown(Key::Back);
        break;
      case K::KeyMenu:
        host::keyDown(Key::Menu);
        break;
      case K::Background:
        host::onPause();
        break;
      case K::Foreground:
        host::onResume();
        break;
      case K::RendererInit:
        hooks.rendererInit(c.id, c.height);
        break;
      case K::ExpectEnd:
        runFrames(static_cast<double>(c.count), running);
        if (running && !tooMany) return finish(kExitNotEnded, at(c) + "the application has not ended");
        break;
      case K::Screenshot:
        if (r.frames == 0) return finish(kExitNotWritten, at(c) + "no frame drawn yet for " + c.text);
        if (!backend->screenshot(c.text)) return finish(kExitNotWritten, at(c) + "cannot write " + c.text);
        log("runner: frame %llu written to %s", static_cast<unsigned long long>(r.frames), c.text.c_str());
        break;
      case K::State:
        if (!writeStateFile(hooks, c.text))
          return finish(kExitNotWritten, at(c) + "the state file " + c.text + " was not written");
        break;
      case K::TapTarget:
      case K::TapTag: {
        float x = 0, y = 0;
        bool found = false;
        if (c.kind == K::TapTag) {
          if (const auto centre = visibleTaggedCentre(Director::instance().runningScene(), c.id)) {
            x = centre->x;
            y = centre->y;
            found = true;
          }
        } else {
          found = hooks.aim && hooks.aim(c.text, x, y);
        }
        if (!found) {
          log("runner: line %d: nothing to tap", c.line);
          break;
        }
        host::touchesBegin(0, x, y);
        host::touchesEnd(0, x, y);
        break;
      }
      case K::ExpectScene: {
        if (!hooks.runningScreen) return finish(kExitWrongScene, at(c) + "the game does not name its screens");
        const std::string now = hooks.runningScreen();
        if (now != c.text)
          return finish(kExitWrongScene,
                        at(c) + "the running screen is " + (now.empty() ? "none" : now) + ", not " + c.text);
        break;
      }
    }
  }
  if (tooMany) return finish(kExitTooManyFrames, "more than " + std::to_string(options.maxFrames) + " frames");
  // The state as the script left it, before the runner ends the run.
  const bool stateWritten = options.stateOut.empty() || writeStateFile(hooks, options.stateOut);
  if (!r.endedByApp) {
    // The script ran out: end the way the host does on window close.
    Director::instance().end();
    clock.advance(dt);
    host::frame();
    ++r.frames;
  }
  if (!stateWritten) return finish(kExitNotWritten, "the state file " + options.stateOut + " was not written");
  return finish(kExitClean, "");
}

namespace {

// The whole text must be the number.
bool parseDouble(const std::string& text, double& out) {
  // strtod would skip leading blanks by itself, so they are refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure. A text such as "1e999" is caught this way.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Digits only: no sign, no space, no fraction.
bool parseCount(const std::string& text, uint64_t& out) {
  // Eighteen digits stay below 1e18, which fits in uint64_t, so the sum below cannot overflow. out
  // is written only when the whole text is valid.
  if (text.empty() || text.size() > 18) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

std::string runnerUsage(const std::string& program, const std::string& extraUsage) {
  return "usage: " + program +
         " [--script FILE] [--dt SECONDS] [--size WxH] [--resources DIR] [--data-dir DIR] [--log FILE]"
         " [--max-frames N] [--state-out FILE]\n"
         "  --script FILE      the commands to run (see engine/testing/runner.h); without one, 60 frames\n"
         "  --dt SECONDS       frame time (default 1/60)\n"
         "  --size WxH         surface size in pixels (default 800x480)\n"
         "  --resources DIR    the resource tree (default: res/ beside the program)\n"
         "  --data-dir DIR     settings and saves (default: $XDG_DATA_HOME/quvora)\n"
         "  --log FILE         also append the log lines to FILE\n"
         "  --max-frames N     fail a run longer than N frames (default 1000000)\n"
         "  --state-out FILE   write the game's state at the end as one JSON object\n" +
         extraUsage +
         "Exit codes: 0 clean, 1 launch failed, 2 bad options or script, 3 not ended, 4 too many frames,\n"
         "5 another screen than expected, 6 a screenshot or the state file not written.\n";
}

int runnerMain(int argc, char** argv, const RunnerHooks& hooks, const RunnerDefaults& defaults) {
  RunnerOptions options;
  std::string scriptPath;
  bool resourcesGiven = false;
  const std::string program = argc > 0 ? argv[0] : "runner";
  auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "runner: %s\n", why.c_str());
    std::fputs(runnerUsage(program, defaults.extraUsage).c_str(), stderr);
    return kExitBadScript;
  };
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    bool inlineValue = false;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto take = [&]() {
      if (inlineValue) return !value.empty();
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return !value.empty();
    };
    if (name == "--help" || name == "-h") {
      std::fputs(runnerUsage(program, defaults.extraUsage).c_str(), stdout);
      return kExitClean;
    } else if (name == "--script") {
      if (!take()) return bad("--script needs a file");
      scriptPath = value;
    } else if (name == "--dt") {
      if (!take() || !parseDouble(value, options.dt) || !(options.dt > 0) || options.dt > 10)
        return bad("--dt needs seconds above 0 (at most 10), got \"" + value + "\"");
    } else if (name == "--size") {
      const auto x = take() ? value.find('x') : std::string::npos;
      uint64_t w = 0, h = 0;
      if (x == std::string::npos || !parseCount(value.substr(0, x), w) || !parseCount(value.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 8192 || h > 8192)
        return bad("--size needs WIDTHxHEIGHT, got \"" + value + "\"");
      options.width = static_cast<int>(w);
      options.height = static_cast<int>(h);
    } else if (name == "--resources" || name == "--res-dir") {
      if (!take()) return bad(name + " needs a folder");
      options.resourceRoot = value;
      resourcesGiven = true;
    } else if (name == "--data-dir") {
      if (!take()) return bad("--data-dir needs a folder");
      options.writablePath = value;
    } else if (name == "--log") {
      if (!take()) return bad("--log needs a file");
      options.logFile = value;
    } else if (name == "--state-out") {
      if (!take()) return bad("--state-out needs a file");
      options.stateOut = value;
    } else if (name == "--max-frames") {
      if (!take() || !parseCount(value, options.maxFrames) || options.maxFrames < 1 ||
          options.maxFrames > 1000000000000ull)
        return bad("--max-frames needs a frame count from 1, got \"" + value + "\"");
    } else {
      return bad("unknown option \"" + std::string(argv[i]) + "\"");
    }
  }
  if (resourcesGiven) {
    std::error_code ec;
    const bool tree = defaults.isResourceTree ? defaults.isResourceTree(options.resourceRoot)
                                              : std::filesystem::is_directory(options.resourceRoot, ec);
    if (!tree) {
      std::fprintf(stderr, "runner: --resources %s is not a resource tree\n", options.resourceRoot.c_str());
      return kExitBadScript;
    }
  } else if (!defaults.resourceRoot.empty()) {
    options.resourceRoot = defaults.resourceRoot;
  } else if (defaults.isResourceTree) {
    std::fprintf(stderr, "runner: no resource tree beside the program; give --resources DIR\n");
    return kExitBadScript;
  }
  Script script;
  if (scriptPath.empty()) {
    script = *Script::parse("frames 60");
  } else {
    std::string error;
    auto s = Script::load(scriptPath, &error);
    if (!s) {
      std::fprintf(stderr, "runner: %s\n", error.c_str());
      return kExitBadScript;
    }
    script = std::move(*s);
  }
  RunResult r = runHeadless(hooks, script, options);
  std::fprintf(stderr, "runner: %llu frames, exit code %d%s%s\n", static_cast<unsigned long long>(r.frames), r.exitCode,
               r.error.empty() ? "" : ": ", r.error.c_str());
  return r.exitCode;
}

}  // namespace engine::testing
