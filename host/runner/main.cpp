// The headless runner: starts the game without a window under a manual
// clock and drives it from a script of frames, touches, keys and life-cycle
// events (see engine/testing/runner.h for the commands).
//   game-runner [--script FILE] [--dt SECONDS] [--size WxH] [--res-dir DIR]
//               [--data-dir DIR] [--log FILE] [--max-frames N]
#include "app/game_hooks.h"
#include "engine/testing/runner.h"

int main(int argc, char** argv) {
  const desktop::GameHooks game = quvora::app::gameHooks();
  return engine::testing::runnerMain(argc, argv, {game.onLoad, game.rendererInit});
}
