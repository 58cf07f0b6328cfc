// Fuzzes the TMX reader with arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/tilemap/tmx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  engine::formats::TmxMap map;
  std::string error;
  if (engine::parseTmx(std::string(reinterpret_cast<const char*>(data), size), map, &error)) {
    // What the reader promises: every layer holds exactly its tiles, no flip bits.
    for (const auto& layer : map.layers) {
      if (layer.gids.size() != static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height))
        __builtin_trap();
      for (uint32_t g : layer.gids)
        if (g & engine::formats::kTmxFlipMask) __builtin_trap();
    }
  } else if (error.empty()) {
    __builtin_trap();  // a failure always says why
  }
  return 0;
}
