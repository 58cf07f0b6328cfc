// A scratch folder for the fuzz targets that read files: made once, in
// memory where the system has it (every save syncs its file), and removed
// when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

// "<base>/qv_fuzz_<name>_XXXXXX/", the same folder for every call.
inline const std::string& scratchFolder(const char* name) {
  // Never destroyed: the exit handler still needs it.
  static const std::string* dir = new std::string([name] {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/qv_fuzz_" + name + "_XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    std::atexit([] {
      std::error_code gone;
      fs::remove_all(*dir, gone);
    });
    return std::string(made) + "/";
  }());
  return *dir;
}

}  // namespace fuzzing
