// Fuzzes the property-list reader, and the sprite-frame and particle readers
// on what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/plist_reader.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/formats/particle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the silent log sink is installed on the first input only; the comma expression then
  // yields true.
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  engine::formats::PlistValue root;
  std::string error;
  if (engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size), root, &error)) {
    engine::SpriteFrameCache::instance().addList(root, nullptr, "fuzz.plist");
    // Empties the shared cache again, so frames from one input cannot change how the next one
    // behaves.
    engine::SpriteFrameCache::instance().removeAll();
    engine::formats::ParticleDesc desc;
    engine::formats::particleFromPlist(root, desc);
  } else if (error.empty()) {
    // Rejecting the input is fine, but doing so without a message counts as a crash.
    __builtin_trap();
  }
  engine::AutoreleasePool::current().drain();
  return 0;
}
