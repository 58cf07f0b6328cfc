// Fuzzes the headless runner's script reader, and plays what it accepts on
// a small stand-in application (one empty scene) with a bounded frame count:
// a script is outside input, and no script may crash the runner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "engine/testing/runner.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = engine::testing::Script::parse(text, &error);
  if (!script) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  // Screenshots and state files go to the scratch folder only.
  for (const auto& c : script->commands)
    if (c.kind == engine::testing::ScriptCommand::Kind::Screenshot) return 0;
  engine::testing::RunnerHooks hooks;
  hooks.rendererInit = [](int, int) {
    if (!engine::Director::instance().runningScene())
      engine::Director::instance().runWithScene(engine::Scene::create());
  };
  engine::testing::RunnerOptions options;
  options.maxFrames = 600;
  options.writablePath = fuzzing::scratchFolder("script");
  options.width = 64;
  options.height = 48;
  (void)engine::testing::runHeadless(hooks, *script, options);
  return 0;
}
