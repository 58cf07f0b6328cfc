#include "host/host_options.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace desktop {
namespace {

bool parseLong(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

}  // namespace

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string* error) {
  HostOptions o;
  auto fail = [&](const std::string& why) -> std::optional<HostOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (name == "--headless") {
      o.headless = true;
    } else if (name == "--no-vsync") {
      o.vsync = false;
    } else if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--frames") {
      if (!takeValue() || !parseLong(value, &o.frames) || o.frames < 0)
        return fail("--frames needs a frame count, got \"" + value + "\"");
    } else if (name == "--screenshot") {
      if (!takeValue() || value.empty()) return fail("--screenshot needs PATH or PATH@FRAME");
      const auto at = value.rfind('@');
      Screenshot s;
      s.path = value;
      if (at != std::string::npos) {
        if (at == 0 || !parseLong(value.substr(at + 1), &s.frame) || s.frame < 1)
          return fail("--screenshot needs PATH or PATH@FRAME, got \"" + value + "\"");
        s.path = value.substr(0, at);
      }
      o.screenshots.push_back(s);
    } else if (name == "--data-dir" || name == "--res-dir" || name == "--resources") {
      if (!takeValue() || value.empty()) return fail(name + " needs a folder");
      (name == "--data-dir" ? o.dataDir : o.resDir) = value;
    } else if (name == "--state-out") {
      if (!takeValue() || value.empty()) return fail("--state-out needs a file");
      o.stateOut = value;
    } else if (name == "--frame-times") {
      if (!takeValue() || value.empty()) return fail("--frame-times needs a file");
      o.frameTimes = value;
    } else if (name == "--demo") {
      o.demo = true;
    } else if (name == "--level") {
      long level = 0;
      if (!takeValue() || !parseLong(value, &level) || level < 1 || level > 32)
        return fail("--level needs a story level 1..32, got \"" + value + "\"");
      o.level = static_cast<int>(level);
    } else if (name == "--endless") {
      o.endless = true;
    } else if (name == "--size") {
      long w = 0, h = 0;
      const auto x = takeValue() ? value.find('x') : std::string::npos;
      if (x == std::string::npos || !parseLong(value.substr(0, x), &w) || !parseLong(value.substr(x + 1), &h) ||
          w < 16 || h < 16 || w > 8192 || h > 8192)
        return fail("--size needs WIDTHxHEIGHT, got \"" + value + "\"");
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      return fail("unknown option \"" + args[i] + "\"");
    }
  }
  return o;
}

std::string hostUsage(const std::string& program) {
  return "usage: " + program +
         " [--headless] [--frames N] [--screenshot PATH[@FRAME]]... [--data-dir DIR] [--resources DIR]"
         " [--size WxH] [--no-vsync] [--demo] [--state-out FILE] [--frame-times FILE] [--level N | --endless]\n"
         "  --headless            no window: software renderer on an off-screen surface\n"
         "  --frames N            stop after N frames (headless default: 60)\n"
         "  --screenshot PATH@N   write frame N as a PNG; without @N, the last frame\n"
         "  --data-dir DIR        settings and saves (default: $XDG_DATA_HOME/quvora)\n"
         "  --resources DIR       the resource tree (default: res/ beside the program)\n"
         "  --size WxH            window or surface size (default 800x480)\n"
         "  --no-vsync            pace by the clock only\n"
         "  --demo                the engine demo scene instead of the game\n"
         "  --state-out FILE      write the game's state at exit as one JSON object\n"
         "  --frame-times FILE    write each frame's number, CPU and wall ms and screen, tab-separated\n"
         "  --level N             straight into the battle of story level N (1..32)\n"
         "  --endless             straight into the first endless round\n"
         "A window needs a display; without one, run with --headless.\n";
}

bool isResourceTree(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_directory(std::filesystem::path(dir) / "v3", ec);
}

std::string resourceTreeBesideProgram() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  const std::string beside = (std::filesystem::path(self).parent_path() / "res").string();
  return isResourceTree(beside) ? beside : "";
}

}  // namespace desktop
