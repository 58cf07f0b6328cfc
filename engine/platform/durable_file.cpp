#include "engine/platform/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/log.h"

namespace engine {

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

}  // namespace engine
