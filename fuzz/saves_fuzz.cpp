// Fuzzes the readers of the three save files: the input's first byte picks
// the file, the rest is its content in a temporary writable folder. What a
// read keeps must pass the record checks, and a sound record must read back
// the same after it is saved again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/save_writer.h"
#include "fuzz/scratch_folder.h"
#include "state/FileUtil.h"

using quvora::FileUtil;
using quvora::kPassCount;
using quvora::kScoreCount;
using quvora::kWeaponCount;
using quvora::PassInfo;
using quvora::ScoreInfo;
using quvora::WeaponInfo;

namespace {

namespace fs = std::filesystem;

const std::string& folder() {
  static const std::string* dir = new std::string([] {
    if (!engine::FileUtils::instance().setWritablePath(fuzzing::scratchFolder("saves"))) std::abort();
    return engine::FileUtils::instance().getWritablePath();
  }());
  return *dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool flag(uint8_t b) { return b == 0 || b == 1; }

bool sound(const PassInfo& r, int i) {
  return r.level == i + 1 && r.stars >= 0 && r.stars <= 3 && flag(r.unlocked) && flag(r.opened);
}
bool sound(const WeaponInfo& r, int i) { return r.id == i && flag(r.owned); }
bool sound(const ScoreInfo& r, int) {
  return r.score >= 0 && (r.year == 0 || (r.year >= 1970 && r.year <= 9999)) && r.month >= 0 && r.month <= 12 &&
         r.day >= 0 && r.day <= 31 && flag(r.finished);
}

template <class T, int N, class Read, class Save>
void check(const char* name, Read read, Save save) {
  T records[N];
  for (int i = 0; i < N; ++i) std::memset(&records[i], 0, sizeof(T));
  T defaults[N];
  std::memcpy(defaults, records, sizeof records);
  FileUtil& files = *FileUtil::instance();
  (files.*read)(name, records, N);
  for (int i = 0; i < N; ++i) {
    // A record is either kept sound or left as it was.
    if (!sound(records[i], i) && std::memcmp(&records[i], &defaults[i], sizeof(T)) != 0) __builtin_trap();
  }
  (files.*save)(name, records, N, engine::SaveWriter::Done{});
  T back[N];
  std::memcpy(back, defaults, sizeof back);
  if (!(files.*read)(name, back, N)) __builtin_trap();
  for (int i = 0; i < N; ++i) {
    if (!sound(back[i], i)) __builtin_trap();  // every record of a whole file is sound or reset
    // A sound record comes back exactly as it was saved.
    if (sound(records[i], i) && std::memcmp(&back[i], &records[i], sizeof(T)) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string dir = folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  switch (data[0] % 3) {
    case 0:
      writeFile(dir + FileUtil::kPassFile, data + 1, size - 1);
      check<PassInfo, kPassCount>(FileUtil::kPassFile, &FileUtil::readPassInfo, &FileUtil::savePassInfo);
      break;
    case 1:
      writeFile(dir + FileUtil::kWeaponFile, data + 1, size - 1);
      check<WeaponInfo, kWeaponCount>(FileUtil::kWeaponFile, &FileUtil::readWeaponInfo, &FileUtil::saveWeaponInfo);
      break;
    default:
      writeFile(dir + FileUtil::kScoreFile, data + 1, size - 1);
      check<ScoreInfo, kScoreCount>(FileUtil::kScoreFile, &FileUtil::readScoreInfo, &FileUtil::saveScoreInfo);
      break;
  }
  return 0;
}
