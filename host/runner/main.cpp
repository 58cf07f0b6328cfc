// The headless runner: starts the game without a window under a manual
// clock and drives it from a script of frames, touches, keys and life-cycle
// events (see engine/testing/runner.h for the commands; --help for the
// options, which are the game's own: --resources, --data-dir).
#include "app/game_hooks.h"
#include "engine/testing/runner.h"
#include "host/host_options.h"

int main(int argc, char** argv) {
  engine::testing::RunnerDefaults defaults;
  defaults.resourceRoot = desktop::resourceTreeBesideProgram();
  defaults.isResourceTree = desktop::isResourceTree;
  return engine::testing::runnerMain(argc, argv, quvora::app::gameHooks(), defaults);
}
