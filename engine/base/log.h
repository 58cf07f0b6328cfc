// The engine log: one line per call to stderr, or to a sink that tests
// install to read what was said.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// How much a line matters. Most lines only tell what happened; a warning is
// bad input met with a safe default (a damaged file, a value out of range);
// an error is a fault of the game or of the machine (a screen that cannot
// be built, a save that did not reach the disk). The level is not written
// into the line: its text reads the same at every level.
enum class LogLevel { kInfo, kWarning, kError };

// printf-style; a trailing newline is not needed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(const std::string& line, LogLevel level = LogLevel::kInfo);

using LogSink = std::function<void(const std::string&)>;
using LevelLogSink = std::function<void(LogLevel, const std::string&)>;
// Replace the sink (null restores stderr) and return the previous one. A
// sink taken from setLogSink and given back to it keeps seeing the levels.
LogSink setLogSink(LogSink sink);
LevelLogSink setLevelLogSink(LevelLogSink sink);

// Collects every log line and its level while it lives (lines still reach
// stderr only when `echo` is set).
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  // The level of each line, in the same order.
  const std::vector<LogLevel>& levels() const { return levels_; }
  // Whether any line holds `needle`.
  bool contains(const std::string& needle) const;
  std::size_t count(const std::string& needle) const;
  void clear() {
    lines_.clear();
    levels_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
  LevelLogSink previous_;
  bool echo_;
};

}  // namespace engine
