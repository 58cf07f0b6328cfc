// Runs one battle headless and prints its result and trace hash:
//   qv_battlesim [--mode 0|1] [--level N] [--weapon N] [--seed N]
//                [--frames N] [--strike N] [--box N] [--lessons] [--draw]
//                [--resources DIR] [--policy simple|good]
//   qv_battlesim --report [--seed N]
// --lessons answers the tutorial's steps as they come (level 1 teaches at
// every play, so without it level 1 waits at its first lesson). Two runs with
// the same arguments print the same line. --policy good plays as a skilled
// player would (tools/battlesim/GoodPlayer.h); --report plays every story
// level with it and prints whether it wins, with which stars.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/battlesim/BattleSim.h"
#include "tools/battlesim/Report.h"

namespace {

bool number(const char* text, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || end == text) return false;
  *out = v;
  return true;
}

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--mode 0|1] [--level N] [--weapon N] [--seed N] [--frames N] [--strike N] [--box N] "
               "[--lessons] [--draw] [--resources DIR] [--policy simple|good] [--report]\n",
               program);
  return 2;
}

// A refused command line: what is wrong, then the usage; exit code 2.
int refuse(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return usage(program);
}

}  // namespace

int main(int argc, char** argv) {
  battlesim::BattleSetup setup;
  setup.autoBox = 30;
  setup.autoStrike = 20;
  bool report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") {
      report = true;
      continue;
    }
    if (arg == "--policy") {
      const std::string policy = i + 1 < argc ? argv[++i] : "";
      if (policy != "good" && policy != "simple")
        return refuse(argv[0], "--policy needs good or simple, got \"" + policy + "\"");
      setup.policy = policy == "good" ? battlesim::BattleSetup::Policy::Good : battlesim::BattleSetup::Policy::Simple;
      continue;
    }
    if (arg == "--draw") {
      setup.draw = true;
      continue;
    }
    if (arg == "--lessons") {
      setup.guidesDone = false;
      setup.autoTutorial = true;
      continue;
    }
    if (i + 1 >= argc) return refuse(argv[0], "no value after " + arg);
    const char* value = argv[++i];
    if (arg == "--resources") {
      setup.resourceRoot = std::string(value) + "/";
      continue;
    }
    long v = 0;
    if (!number(value, &v) || v < 0 || v > 100000000)
      return refuse(argv[0], arg + " needs a whole number 0..100000000, got \"" + value + "\"");
    if (arg == "--mode") {
      if (v > 1) return refuse(argv[0], "--mode needs 0 (story) or 1 (endless), got \"" + std::string(value) + "\"");
      setup.mode = static_cast<int>(v);
    } else if (arg == "--level") {
      setup.level = static_cast<int>(v);  // its range depends on the mode: checked below
    } else if (arg == "--weapon") {
      if (v > 10) return refuse(argv[0], "--weapon needs a weapon 0..10, got \"" + std::string(value) + "\"");
      setup.weaponId = static_cast<int>(v);
    } else if (arg == "--seed") {
      setup.seed = v;
    } else if (arg == "--frames") {
      setup.maxFrames = static_cast<int>(v);
    } else if (arg == "--strike") {
      setup.autoStrike = static_cast<int>(v);
    } else if (arg == "--box") {
      setup.autoBox = static_cast<int>(v);
    } else {
      return refuse(argv[0], "unknown option \"" + arg + "\"");
    }
  }
  if (report) {
    battlesim::printStoryReport(stdout, setup.seed);
    return 0;
  }
  if (setup.mode == 0 && (setup.level < 1 || setup.level > 32))
    return refuse(argv[0], "--level needs a story level 1..32, got " + std::to_string(setup.level));
  if (setup.mode == 1 && (setup.level < 1 || setup.level > 100))
    return refuse(argv[0], "--level needs an endless round 1..100 with --mode 1, got " + std::to_string(setup.level));
  battlesim::BattleSim sim(setup);
  if (!sim.start()) {
    std::fprintf(stderr, "the battle cannot be built\n");
    return 1;
  }
  const battlesim::BattleResult result = sim.run();
  std::printf("%s\n", result.describe().c_str());
  return 0;
}
