#include "host/host_options.h"

#include <cerrno>
#include <cstdlib>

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
      const auto at = takeValue() ? value.rfind('@') : std::string::npos;
      Screenshot s;
      if (at == std::string::npos || at == 0 || !parseLong(value.substr(at + 1), &s.frame) || s.frame < 1)
        return fail("--screenshot needs PATH@FRAME, got \"" + value + "\"");
      s.path = value.substr(0, at);
      o.screenshots.push_back(s);
    } else if (name == "--data-dir" || name == "--res-dir") {
      if (!takeValue() || value.empty()) return fail(name + " needs a folder");
      (name == "--data-dir" ? o.dataDir : o.resDir) = value;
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
         " [--headless] [--frames N] [--screenshot PATH@FRAME]... [--data-dir DIR] [--res-dir DIR]"
         " [--size WxH] [--no-vsync]\n";
}

}  // namespace desktop
