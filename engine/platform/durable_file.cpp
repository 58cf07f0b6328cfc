#include "engine/platform/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kCorruptTag = ".corrupt-";
constexpr std::size_t kStampLength = 19;  // YYYYMMDD-HHMMSS-mmm

std::string stampOf(int64_t ms) {
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// The milliseconds of a stamp made by stampOf; -1 for anything else.
int64_t msOfStamp(const std::string& stamp) {
  if (stamp.size() != kStampLength) return -1;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    const bool dash = i == 8 || i == 15;
    if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return -1;
  }
  std::tm tm{};
  int ms = 0;
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d-%3d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &ms) != 7)
    return -1;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&tm)) * 1000 + ms;
}

// The copies of a corrupt settings file kept so far, oldest first. Their
// fixed-width stamps sort by time.
std::vector<fs::path> copiesOf(const std::string& file) {
  std::vector<fs::path> out;
  const fs::path p(file);
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const std::string prefix = p.filename().string() + kCorruptTag;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kStampLength && name.compare(0, prefix.size(), prefix) == 0 &&
        msOfStamp(name.substr(prefix.size())) >= 0)
      out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// "<file>.corrupt-<UTC time to the millisecond>", always later than every
// copy already there, so a clock set back or two copies in one millisecond
// cannot put the new copy among the old ones.
std::string nextCorruptCopy(const std::string& file) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  int64_t ms = std::max<int64_t>(now, 0);
  const auto copies = copiesOf(file);
  if (!copies.empty()) {
    const std::string last = copies.back().filename().string();
    ms = std::max(ms, msOfStamp(last.substr(last.size() - kStampLength)) + 1);
  }
  return file + kCorruptTag + stampOf(ms);
}

}  // namespace

bool syncParentFolder(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    log("cannot open folder \"%s\" to sync it: %s", folder.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok) log("cannot sync folder \"%s\": %s", folder.c_str(), std::strerror(err));
  return ok;
}

bool replaceFile(const std::string& tmp, const std::string& path) {
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return false;
  const int err = errno;
  syncParentFolder(path);
  errno = err;
  return true;
}

bool keepAside(const std::string& path, const std::string& why, const char* who, std::string* aside) {
  const std::string copy = nextCorruptCopy(path);
  if (aside) *aside = copy;
  std::error_code ec;
  fs::rename(path, copy, ec);
  if (ec) {
    log(LogLevel::kError, "%s: \"%s\" is corrupt (%s) and cannot be kept as \"%s\": %s", who, path.c_str(), why.c_str(),
        copy.c_str(), ec.message().c_str());
    return false;
  }
  log(LogLevel::kWarning, "%s: \"%s\" is corrupt (%s); kept as \"%s\"", who, path.c_str(), why.c_str(), copy.c_str());
  syncParentFolder(path);
  return true;
}

bool writeFileDurably(const std::string& path, const std::string& bytes, const char* who,
                      const std::function<void()>& beforeRename) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    log(LogLevel::kError, "%s: cannot write \"%s\": %s", who, tmp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    log(LogLevel::kError, "%s: \"%s\" not written completely (%s); the previous save is kept", who, path.c_str(),
        std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  if (beforeRename) beforeRename();
  if (!replaceFile(tmp, path)) {
    log(LogLevel::kError, "%s: cannot replace \"%s\": %s", who, path.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

void pruneCorruptCopies(const std::string& path, std::size_t keep) {
  auto copies = copiesOf(path);
  if (copies.size() <= keep) return;
  for (std::size_t i = 0; i + keep < copies.size(); ++i) {
    std::error_code ec;
    fs::remove_all(copies[i], ec);
    if (ec) log("cannot remove the old copy \"%s\": %s", copies[i].c_str(), ec.message().c_str());
  }
}

}  // namespace engine
