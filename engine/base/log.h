// The engine log: one line per call to stderr, or to a sink that tests
// install to read what was said.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// printf-style; a trailing newline is not needed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string&)>;
// Replaces the sink (null restores stderr); returns the previous one.
LogSink setLogSink(LogSink sink);

// Collects every log line while it lives (lines still reach stderr only when
// `echo` is set).
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  // Whether any line holds `needle`.
  bool contains(const std::string& needle) const;
  std::size_t count(const std::string& needle) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
  bool echo_;
};

}  // namespace engine
