// The desktop executable.
#include <cstdio>
#include <string>
#include <vector>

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
  // The game's entry goes here in place of the demo.
  const desktop::GameHooks hooks = desktop::demoHooks();
  return desktop::runHost(*options, hooks);
}
