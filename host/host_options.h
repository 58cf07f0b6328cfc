// The desktop host's command line.
//   --headless             no window: software renderer on an 800 × 480 surface
//   --frames N             stop after N frames (headless default: 60)
//   --screenshot PATH@N    write the frame N as a PNG (repeatable)
//   --data-dir DIR         writable folder (saves, settings)
//   --res-dir DIR          resource root
//   --size WxH             window or surface size (default 800x480)
//   --no-vsync             pace by the clock only
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Screenshot {
  std::string path;
  long frame = 0;  // 1 = the first frame drawn
};

struct HostOptions {
  bool headless = false;
  long frames = -1;  // -1: until the game ends (headless: 60)
  std::vector<Screenshot> screenshots;
  std::string dataDir;
  std::string resDir;
  int width = 800, height = 480;
  bool vsync = true;
  bool help = false;
};

// Nothing (and `error` set) for a bad command line.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string* error);
std::string hostUsage(const std::string& program);

}  // namespace desktop
