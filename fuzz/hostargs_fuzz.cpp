// Fuzzes the desktop host's command line: the input's lines are the
// arguments. A command line is either refused with a message or gives
// options within their documented ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at <= text.size() && args.size() < 64) {
    const std::size_t end = text.find('\n', at);
    args.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::string error;
  const auto options = desktop::parseHostOptions(args, &error);
  if (!options) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (options->width <= 0 || options->height <= 0 || options->frames < -1) __builtin_trap();
  if (options->level < 0 || options->level > 32) __builtin_trap();
  if (options->level != 0 && options->endless) __builtin_trap();  // they exclude each other
  return 0;
}
