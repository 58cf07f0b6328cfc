// The time each frame took, for whoever wants to see the stutter a player
// would: a header line "frame\tcpu_ms\twall_ms\tscreen", then one line per
// frame with its number (1 = the first frame), the render thread's CPU time
// and the wall time of the frame's work in milliseconds, and the class name
// of the screen running after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace engine {

class FrameTimes {
 public:
  // False (and a log line) when the file cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return out_.is_open(); }
  // Around the frame's work; nothing when not open.
  void begin();
  void end(uint64_t frame, const std::string& screen);
  // Flushes and closes; false (and a log line) when a write failed.
  bool close();

 private:
  std::ofstream out_;
  std::string path_;
  double cpuStart_ = 0;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace engine
