#include "engine/platform/frame_times.h"

#include <time.h>

#include <cstdio>

#include "engine/base/log.h"

namespace engine {
namespace {

// The calling thread's CPU time: the loader thread's decoding is not the
// frame's.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

bool FrameTimes::open(const std::string& path) {
  path_ = path;
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    log("frame times: cannot write %s", path.c_str());
    return false;
  }
  out_ << "frame\tcpu_ms\twall_ms\tscreen\n";
  return true;
}

void FrameTimes::begin() {
  if (!isOpen()) return;
  wallStart_ = std::chrono::steady_clock::now();
  cpuStart_ = threadCpuMs();
}

void FrameTimes::end(uint64_t frame, const std::string& screen) {
  if (!isOpen()) return;
  const double cpu = threadCpuMs() - cpuStart_;
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart_).count();
  char line[96];
  std::snprintf(line, sizeof line, "%llu\t%.3f\t%.3f\t", static_cast<unsigned long long>(frame), cpu, wall);
  out_ << line << (screen.empty() ? "none" : screen) << '\n';
}

bool FrameTimes::close() {
  if (!isOpen()) return true;
  out_.close();
  if (!out_) {
    log("frame times: writing %s failed", path_.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
