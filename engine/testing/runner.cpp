#include "engine/testing/runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_entries.h"
#include "engine/platform/settings_store.h"
#include "engine/render/draw_list.h"

namespace engine::testing {
namespace {

bool fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool readNumber(std::istringstream& in, double& v) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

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
    if (!readNumber(in, a) || a < 0 || a != std::floor(a)) return fail(error, line, "frames needs a count");
    c.kind = K::Frames;
    c.count = static_cast<long>(a);
  } else if (word == "wait") {
    if (!readNumber(in, a) || a < 0) return fail(error, line, "wait needs seconds");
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
    if (!readNumber(in, id) || !readNumber(in, a) || !readNumber(in, b) || id != std::floor(id))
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
    if (!readNumber(in, a) || !readNumber(in, b) || a <= 0 || b <= 0)
      return fail(error, line, "renderer-init needs a width and a height");
    c.kind = K::RendererInit;
    c.id = static_cast<int>(a);
    c.height = static_cast<int>(b);
  } else if (word == "expect-end") {
    c.kind = K::ExpectEnd;
    c.count = 1;
    if (in >> std::ws && !in.eof()) {
      if (!readNumber(in, a) || a < 0 || a != std::floor(a)) return fail(error, line, "expect-end takes a frame count");
      c.count = static_cast<long>(a);
    }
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
  while (std::getline(in, line)) {
    if (!parseLine(line, ++n, s.commands, error)) return std::nullopt;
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

  Director::reset();
  SettingsStore::reset();
  if (!options.resourceRoot.empty()) FileUtils::instance().setResourceRoot(options.resourceRoot);
  if (!options.writablePath.empty()) FileUtils::instance().setWritablePath(options.writablePath);
  AudioEngine::setInstance(std::make_unique<RecordingAudioEngine>());
  DesktopHostBridge bridge(options.bridge);
  HostBridge::setCurrent(&bridge);
  ManualClock clock;
  RecordingBackend backend;
  {
    Director& d = Director::instance();
    d.setClock(&clock);
    d.setBackend(&backend);
  }

  auto finish = [&](int code, const std::string& error) {
    r.exitCode = code;
    r.error = error;
    if (!error.empty()) log("runner: %s", error.c_str());
    r.hostCalls = bridge.calls();
    Director::reset();
    SettingsStore::reset();
    AudioEngine::setInstance(nullptr);
    HostBridge::setCurrent(nullptr);
    if (sinkInstalled) setLogSink(previousSink);
    return r;
  };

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
    clock.advance(dt);
    host::frame();
    ++r.frames;
    if (Director::instance().hasEnded()) {
      r.endedByApp = true;
      return false;
    }
    return true;
  };

  using K = ScriptCommand::Kind;
  bool running = true;
  for (const ScriptCommand& c : script.commands) {
    if (!running) break;
    switch (c.kind) {
      case K::Dt:
        dt = c.value;
        break;
      case K::Frames:
        for (long i = 0; i < c.count && running; ++i) running = frame();
        break;
      case K::Wait: {
        const long n = static_cast<long>(std::ceil(c.value / dt - 1e-9));
        for (long i = 0; i < n && running; ++i) running = frame();
        break;
      }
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
        for (long i = 0; i < c.count && running; ++i) running = frame();
        if (running && !tooMany)
          return finish(kExitNotEnded, "line " + std::to_string(c.line) + ": the application has not ended");
        break;
    }
  }
  if (tooMany) return finish(kExitTooManyFrames, "more than " + std::to_string(options.maxFrames) + " frames");
  if (!r.endedByApp) {
    // The script ran out: end the way the host does on window close.
    Director::instance().end();
    clock.advance(dt);
    host::frame();
    ++r.frames;
  }
  return finish(kExitClean, "");
}

int runnerMain(int argc, char** argv, const RunnerHooks& hooks) {
  RunnerOptions options;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "runner: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--script") {
      if (!(v = value("--script"))) return kExitBadScript;
      scriptPath = v;
    } else if (a == "--dt") {
      if (!(v = value("--dt"))) return kExitBadScript;
      options.dt = std::strtod(v, nullptr);
      if (!(options.dt > 0)) {
        std::fprintf(stderr, "runner: --dt needs a positive number\n");
        return kExitBadScript;
      }
    } else if (a == "--size") {
      if (!(v = value("--size"))) return kExitBadScript;
      if (std::sscanf(v, "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 || options.height <= 0) {
        std::fprintf(stderr, "runner: --size needs WxH\n");
        return kExitBadScript;
      }
    } else if (a == "--res-dir") {
      if (!(v = value("--res-dir"))) return kExitBadScript;
      options.resourceRoot = v;
    } else if (a == "--data-dir") {
      if (!(v = value("--data-dir"))) return kExitBadScript;
      options.writablePath = v;
    } else if (a == "--log") {
      if (!(v = value("--log"))) return kExitBadScript;
      options.logFile = v;
    } else if (a == "--max-frames") {
      if (!(v = value("--max-frames"))) return kExitBadScript;
      options.maxFrames = std::strtoull(v, nullptr, 10);
    } else {
      std::fprintf(stderr, "runner: unknown option \"%s\"\n", a.c_str());
      return kExitBadScript;
    }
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
