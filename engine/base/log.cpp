/*
 * Formats a message, trims it and hands it to the installed sink, or to stderr when there is none.
 * One mutex guards the sink slot but is not held while the sink runs. LogCapture works by swapping
 * its own sink in and putting the earlier one back.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
// Built on first use, so logging also works from static initialisers.
LogSink& sinkSlot() {
  static LogSink sink;
  return sink;
}
}  // namespace

void logLine(const std::string& line) {
  // Calling a copy outside the lock lets a sink call log() or setLogSink() itself without
  // deadlock.
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void log(const char* format, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  // Text beyond 4095 bytes is cut off.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::string line(buf);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  logLine(line);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LogSink old = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return old;
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  // The sink captures this, so nested captures must end in reverse order of their start.
  previous_ = setLogSink([this](const std::string& line) {
    lines_.push_back(line);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  });
}

LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& needle) const { return count(needle) > 0; }

std::size_t LogCapture::count(const std::string& needle) const {
  std::size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
