// The headless runner: starts the game without a window under a manual
// clock and drives it from a script of frames, touches, keys and life-cycle
// events (see engine/testing/runner.h for the commands; --help for the
// options, which are the game's own: --resources, --data-dir, --seed, --date).
#include <cstdio>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "app/game_hooks.h"
#include "engine/testing/runner.h"
#include "host/host_options.h"

int main(int argc, char** argv) {
  engine::testing::RunnerDefaults defaults;
  defaults.resourceRoot = desktop::resourceTreeBesideProgram();
  defaults.isResourceTree = desktop::isResourceTree;
  defaults.extraUsage = desktop::replayUsage();
  // The game's replay options are taken here; the runner reads the rest.
  desktop::HostOptions replay;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    bool given = false;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      given = true;
    }
    if (name != "--seed" && name != "--date") {
      rest.push_back(argv[i]);
      continue;
    }
    if (!given && i + 1 < argc) {
      value = argv[++i];
      given = true;
    }
    std::string error;
    if (!given) error = name + " needs a value";
    if (given) desktop::parseReplayOption(name, value, replay, &error);
    if (!error.empty()) {
      std::fprintf(stderr, "runner: %s\n%s", error.c_str(),
                   engine::testing::runnerUsage(argv[0], defaults.extraUsage).c_str());
      return engine::testing::kExitBadScript;
    }
  }
  quvora::app::setReplay({replay.seeded, replay.seed, replay.year, replay.month, replay.day});
  return engine::testing::runnerMain(static_cast<int>(rest.size()), rest.data(), quvora::app::gameHooks(), defaults);
}
