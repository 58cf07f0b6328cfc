// Fuzzes the game's start-up on a fuzzed data folder: a settings file and
// the three save files, cut from the input at each "\n--\n". The start-up
// routines read them into the play state the way the main menu does; what
// they leave must be a state the game can play with, and the next start must
// read back what is held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/StartupState.h"
#include "fuzz/scratch_folder.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Purse.h"

using quvora::FileUtil;
using quvora::Game;
using quvora::game;
using quvora::Global;
using quvora::kPassCount;
using quvora::kPropKinds;
using quvora::loadStartupSettings;
using quvora::loadStartupState;
using quvora::Singleton;

namespace purse = quvora::purse;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (parts.size() < 3) {
    const std::size_t cut = all.find("\n--\n", at);
    if (cut == std::string::npos) break;
    parts.push_back(all.substr(at, cut - at));
    at = cut + 4;
  }
  parts.push_back(all.substr(at));
  return parts;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  // One engine for the whole run: the start-up needs a director and a view.
  static engine::testing::HeadlessFixture* fx = [] {
    engine::testing::HeadlessFixture::Options options;
    options.captureLog = false;
    auto* f = new engine::testing::HeadlessFixture(options);
    engine::setLogSink([](const std::string&) {});
    return f;
  }();
  const std::string dir = fuzzing::scratchFolder("startup");
  if (!engine::FileUtils::instance().setWritablePath(dir)) std::abort();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);

  const std::vector<std::string> parts = split(data, size);
  const char* const files[] = {engine::SettingsStore::kFileName, FileUtil::kPassFile, FileUtil::kWeaponFile,
                               FileUtil::kScoreFile};
  for (std::size_t i = 0; i < parts.size(); ++i) writeFile(dir + files[i], parts[i]);

  engine::SettingsStore::reset();
  Singleton<Global>::destroyInstance();
  engine::RefPtr<Game> stage = engine::RefPtr<Game>::adopt(new Game());
  loadStartupSettings();
  loadStartupState();

  // A state the game can play with.
  if (game->gold < 0 || game->gold > 1000000000) __builtin_trap();
  for (int i = 0; i < kPropKinds; ++i)
    if (game->propCount[i] < 0 || game->propCount[i] > 99999) __builtin_trap();
  const Global* g = Global::instance();
  for (int i = 0; i < kPassCount; ++i)
    if (g->passInfos[i].stars < 0 || g->passInfos[i].stars > 3) __builtin_trap();
  // What the start-up stored is what it holds: the next start reads the
  // same gold and counts back (a value it had to bound reads back bounded).
  engine::SettingsStore::instance().flush();
  engine::SettingsStore::reset();
  if (purse::readGold() != game->gold) __builtin_trap();
  for (int i = 0; i < kPropKinds; ++i)
    if (purse::readPropCount(i) != game->propCount[i]) __builtin_trap();
  stage.reset();
  fx->step(1);
  return 0;
}
