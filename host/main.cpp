// The desktop executable.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <climits>
#include <filesystem>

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
  // The resource tree is found beside the program unless given.
  if (options->resDir.empty()) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      self[n] = 0;
      const auto beside = std::filesystem::path(self).parent_path() / "res";
      if (std::filesystem::is_directory(beside)) options->resDir = beside.string();
    }
  }
  if (options->endless || options->level > 0) quvora::app::setFirstBattle(options->endless ? 1 : 0, options->level);
  const desktop::GameHooks hooks = options->demo ? desktop::demoHooks() : quvora::app::gameHooks();
  return desktop::runHost(*options, hooks);
}
