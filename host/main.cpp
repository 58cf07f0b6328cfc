// The desktop executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Replay.h"
#include "app/entry.h"
#include "app/game_hooks.h"
#include "host/demo.h"
#include "host/desktop_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = desktop::parseHostOptions(args, &error);
  if (!options || options->help) {
    if (!options) std::fprintf(stderr, "%s\n", error.c_str());
    std::fputs(desktop::hostUsage(argv[0]).c_str(), options ? stdout : stderr);
    return options ? desktop::kHostExitClean : desktop::kHostExitBadOptions;
  }
  // The resource tree is found beside the program unless given; the demo
  // draws its own pictures and needs none.
  if (!options->resDir.empty() && !desktop::isResourceTree(options->resDir)) {
    std::fprintf(stderr, "game: --resources %s is not a resource tree (no v3/ folder in it)\n",
                 options->resDir.c_str());
    return desktop::kHostExitBadOptions;
  }
  if (options->resDir.empty()) options->resDir = desktop::resourceTreeBesideProgram();
  if (options->resDir.empty() && !options->demo) {
    std::fprintf(stderr, "game: no resource tree beside the program (res/ with a v3/ folder); give --resources DIR\n");
    return desktop::kHostExitBadOptions;
  }
  if (options->endless || options->level > 0) quvora::app::setFirstBattle(options->endless ? 1 : 0, options->level);
  quvora::app::setReplay({options->seeded, options->seed, options->year, options->month, options->day});
  const desktop::GameHooks hooks = options->demo ? desktop::demoHooks() : quvora::app::gameHooks();
  return desktop::runHost(*options, hooks);
}
