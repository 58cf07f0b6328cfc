#include "engine/platform/file_utils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/base/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

std::unique_ptr<FileUtils>& slot() {
  static std::unique_ptr<FileUtils> p;
  return p;
}

std::string withSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// Absolute and lexically normal, without touching the disk.
std::string normalise(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (p.is_relative()) p = fs::current_path(ec) / p;
  return p.lexically_normal().string();
}

bool isInside(const std::string& path, const std::string& folder) {
  // folder ends with "/"; the folder itself also counts.
  if (folder.empty()) return false;
  if (path.compare(0, folder.size(), folder) == 0) return true;
  return path + "/" == folder;
}

// A name against the resource root (absolute names kept), collapsed.
std::string resolve(const std::string& root, const std::string& name) {
  fs::path p(name);
  return (p.is_absolute() ? p : fs::path(root) / p).lexically_normal().string();
}

// Created when missing; a failure is logged and the folder kept anyway.
void makeFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) log("FileUtils: cannot create the writable folder \"%s\": %s", path.c_str(), ec.message().c_str());
}

std::string defaultWritable() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = withSlash(xdg) + "quvora/";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = withSlash(home) + ".local/share/quvora/";
  }
  if (base.empty() || base.size() > FileUtils::kMaxWritablePathLength) base = "/tmp/quvora/";
  return base;
}

}  // namespace

FileUtils& FileUtils::instance() {
  auto& p = slot();
  if (!p) p.reset(new FileUtils());
  return *p;
}

void FileUtils::reset() { slot().reset(); }

FileUtils::FileUtils() { root_ = withSlash(normalise(".")); }

void FileUtils::setResourceRoot(const std::string& folder) { root_ = withSlash(normalise(folder)); }

bool FileUtils::setWritablePath(const std::string& folder) {
  std::string path = withSlash(normalise(folder));
  if (path.size() > kMaxWritablePathLength) {
    log("FileUtils: writable folder \"%s\" is longer than %zu bytes; refused", path.c_str(), kMaxWritablePathLength);
    return false;
  }
  makeFolder(path);
  writable_ = path;
  return true;
}

const std::string& FileUtils::getWritablePath() {
  if (writable_.empty()) {
    writable_ = defaultWritable();
    makeFolder(writable_);
  }
  return writable_;
}

bool FileUtils::isAllowed(const std::string& absolutePath) {
  std::string p = fs::path(absolutePath).lexically_normal().string();
  return isInside(p, root_) || isInside(p, getWritablePath());
}

bool refuseNulName(const std::string& name, const char* who) {
  if (name.find('\0') == std::string::npos) return false;
  std::string shown;
  for (char c : name) {
    if (c == '\0')
      shown += "\\0";
    else
      shown.push_back(c);
  }
  log("%s: \"%s\" holds a NUL byte; refused", who, shown.c_str());
  return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
  if (name.empty() || refuseNulName(name, "FileUtils")) return "";
  std::string full = resolve(root_, name);
  if (!isAllowed(full)) {
    log("FileUtils: \"%s\" lies outside the resource root and the writable folder; refused", name.c_str());
    return "";
  }
  return full;
}

std::optional<std::vector<uint8_t>> FileUtils::getFileData(const std::string& name) {
  std::string full = fullPathForFilename(name);
  if (full.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(full, ec)) {
    log("FileUtils: \"%s\" is a folder, not a file", full.c_str());
    return std::nullopt;
  }
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    log("FileUtils: cannot open \"%s\"", full.c_str());
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  char buf[16384];
  while (in) {
    in.read(buf, sizeof buf);
    std::streamsize n = in.gcount();
    if (n > 0) data.insert(data.end(), buf, buf + n);
  }
  if (in.bad()) {
    log("FileUtils: read error in \"%s\"", full.c_str());
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) {
  auto data = getFileData(name);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

bool FileUtils::isFileExist(const std::string& name) {
  if (name.empty() || refuseNulName(name, "FileUtils")) return false;
  std::string full = resolve(root_, name);
  if (!isAllowed(full)) return false;
  std::error_code ec;
  return fs::is_regular_file(full, ec);
}

}  // namespace engine
