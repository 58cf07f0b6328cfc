// The desktop host's command line.
//   --headless             no window: software renderer on an 800 × 480 surface
//   --frames N             stop after N frames (headless default: 60)
//   --screenshot PATH[@N]  write frame N (default: the last) as a PNG (repeatable)
//   --data-dir DIR         writable folder (saves, settings)
//   --resources DIR        resource root (also --res-dir)
//   --size WxH             window or surface size (default 800x480)
//   --no-vsync             pace by the clock only
//   --demo                 the engine demo scene instead of the game
//   --state-out FILE       the game's state at exit as one JSON object
//   --level N              straight into the battle of story level N (1..32)
//   --endless              straight into the first endless round
//   --seed N               an exact replay: the game's random draws from N, a fixed frame time
//   --date YYYY-MM-DD      the game's day (sign-in, score dates), from 12:00 local time
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Screenshot {
  std::string path;
  long frame = 0;  // 1 = the first frame drawn; 0 = the last one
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
  bool demo = false;
  std::string stateOut;
  int level = 0;  // 0: the logo screen as usual
  bool endless = false;
  // --seed and --date (year 0: not given).
  bool seeded = false;
  long seed = 0;
  int year = 0, month = 0, day = 0;
};

// --seed and --date, shared by the game and the runner: true when `name` is
// one of them (then `value` was used, and `error` is set when it was bad).
bool parseReplayOption(const std::string& name, const std::string& value, HostOptions& options, std::string* error);
// The lines of the usage for them.
std::string replayUsage();

// Nothing (and `error` set) for a bad command line.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string* error);
std::string hostUsage(const std::string& program);

// A resource tree is a folder holding the images of the view size ("v3/").
bool isResourceTree(const std::string& dir);
// The "res" folder beside the running program, when it is a resource tree.
std::string resourceTreeBesideProgram();

}  // namespace desktop
