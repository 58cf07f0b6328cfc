// Fuzzes the settings store's reader with an arbitrary settings file, then
// checks that what it read survives a flush and a second read unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "fuzz/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string& folder() { return fuzzing::scratchFolder("settings"); }

// The keys the game stores, and a few short ones a mutation finds easily.
const char* const kKeys[] = {"a", "b", "k", "x", "gold", "music", "sound", "prop0", "newGuide0", "unlockprop0"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string dir = folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  const std::string path = dir + engine::SettingsStore::kFileName;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::vector<std::string> before;
  {
    engine::SettingsStore store(path);
    for (const char* key : kKeys) {
      before.push_back(store.hasKey(key) ? "=" + store.getString(key) : "-");
      (void)store.getInt(key, 7);
      (void)store.getBool(key, true);
      (void)store.getFloat(key, 1.5f);
      (void)store.getDouble(key, 2.5);
    }
    // A value taken from the input, stored only when the file can hold it.
    const std::string text(reinterpret_cast<const char*>(data), size < 32 ? size : 32);
    if (store.setString("fuzz", text) != engine::SettingsStore::isStorableText(text)) __builtin_trap();
    if (!store.flush()) __builtin_trap();
  }
  engine::SettingsStore again(path);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const char* key = kKeys[i];
    const std::string now = again.hasKey(key) ? "=" + again.getString(key) : "-";
    if (now != before[i]) __builtin_trap();  // a flushed value read back differently
  }
  return 0;
}
