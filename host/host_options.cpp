#include "host/host_options.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace desktop {
namespace {

// Succeeds only when the text up to its terminator is a decimal number that fits a long: "12"
// passes, "12a" fails because `end` stops at the 'a'. `*out` is untouched on failure. Signs are
// accepted, so callers check the range themselves.
bool parseLong(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so a stale value would
  // look like a failure.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool leapYear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "2026-03-01"; a day the calendar does not have (2026-02-30) is refused.
bool parseDate(const std::string& text, HostOptions& o) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  if (!parseLong(text.substr(0, 4), &y) || !parseLong(text.substr(5, 2), &m) || !parseLong(text.substr(8, 2), &d))
    return false;
  if (y < 1970 || y > 2999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0))
    return false;
  o.year = static_cast<int>(y);
  o.month = static_cast<int>(m);
  o.day = static_cast<int>(d);
  return true;
}

}  // namespace

bool parseReplayOption(const std::string& name, const std::string& value, HostOptions& options, std::string* error) {
  if (name == "--seed") {
    long seed = 0;
    if (!parseLong(value, &seed) || seed < 0 || seed > 2147483647L) {
      if (error) *error = "--seed needs a number 0..2147483647, got \"" + value + "\"";
    } else {
      options.seeded = true;
      options.seed = seed;
    }
    return true;
  }
  if (name == "--date") {
    if (!parseDate(value, options) && error) *error = "--date needs a day YYYY-MM-DD, got \"" + value + "\"";
    return true;
  }
  return false;
}

std::string replayUsage() {
  return "  --seed N              an exact replay: the game's random draws from N, on a fixed frame time\n"
         "  --date YYYY-MM-DD     the game's day (sign-in, score dates), its clock from 12:00 local time\n";
}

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
    } else if (name == "--demo") {
      o.demo = true;
    } else if (name == "--level") {
      long level = 0;
      if (!takeValue() || !parseLong(value, &level) || level < 1 || level > 32)
        return fail("--level needs a story level 1..32, got \"" + value + "\"");
      o.level = static_cast<int>(level);
    } else if (name == "--endless") {
      o.endless = true;
    } else if (name == "--seed" || name == "--date") {
      std::string why;
      if (!takeValue()) return fail(name + " needs a value");
      parseReplayOption(name, value, o, &why);
      if (!why.empty()) return fail(why);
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
  if (o.endless && o.level > 0) return fail("--level and --endless exclude each other: give one of them");
  return o;
}

std::string hostUsage(const std::string& program) {
  return "usage: " + program +
         " [--headless] [--frames N] [--screenshot PATH[@FRAME]]... [--data-dir DIR] [--resources DIR]"
         " [--size WxH] [--no-vsync] [--demo] [--state-out FILE] [--level N | --endless] [--seed N] [--date "
         "YYYY-MM-DD]\n"
         "  --headless            no window: software renderer on an off-screen surface\n"
         "  --frames N            stop after N frames (headless default: 60)\n"
         "  --screenshot PATH@N   write frame N as a PNG; without @N, the last frame\n"
         "  --data-dir DIR        settings and saves (default: $XDG_DATA_HOME/quvora)\n"
         "  --resources DIR       the resource tree (default: res/ beside the program)\n"
         "  --size WxH            window or surface size (default 800x480)\n"
         "  --no-vsync            pace by the clock only\n"
         "  --demo                the engine demo scene instead of the game\n"
         "  --state-out FILE      write the game's state at exit as one JSON object\n"
         "  --level N             straight into the battle of story level N (1..32)\n"
         "  --endless             straight into the first endless round\n" +
         replayUsage() + "A window needs a display; without one, run with --headless.\n";
}

bool isResourceTree(const std::string& dir) {
  std::error_code ec;
  // The error_code overload returns false for a missing or unreadable path instead of throwing.
  // The empty test matters because "" / "v3" would otherwise look in the working directory.
  return !dir.empty() && std::filesystem::is_directory(std::filesystem::path(dir) / "v3", ec);
}

std::string resourceTreeBesideProgram() {
  char self[PATH_MAX];
  // The link gives the executable's real path, independent of argv[0] and the working directory.
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  const std::string beside = (std::filesystem::path(self).parent_path() / "res").string();
  return isResourceTree(beside) ? beside : "";
}

}  // namespace desktop
