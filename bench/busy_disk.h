// A child process that keeps the disk busy for a benchmark: it writes a
// large file in the given folder and fsyncs it, over and over, until the
// parent ends it (when the object goes).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace bench {

class BusyDisk {
 public:
  explicit BusyDisk(const std::string& folder) : file_(folder + "busy-disk.bin") {
    pid_ = ::fork();
    if (pid_ != 0) return;
    // Only plain system calls from here: the parent has other threads. The
    // chunk is the child's own (in the parent it would count in the
    // benchmark's peak memory).
    constexpr std::size_t kChunk = 8 << 20;
    void* chunk = ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (chunk == MAP_FAILED) ::_exit(1);
    std::memset(chunk, 'b', kChunk);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ::_exit(1);
    for (;;) {
      ::lseek(fd, 0, SEEK_SET);
      for (int i = 0; i < 16; ++i) {
        if (::write(fd, chunk, kChunk) < 0) ::_exit(1);
        if (i % 4 == 3) ::fsync(fd);
      }
    }
  }
  ~BusyDisk() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::unlink(file_.c_str());
  }
  BusyDisk(const BusyDisk&) = delete;
  BusyDisk& operator=(const BusyDisk&) = delete;

 private:
  std::string file_;
  pid_t pid_ = -1;
};

}  // namespace bench
