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
LevelLogSink& sinkSlot() {
  static LevelLogSink sink;
  return sink;
}

// A levelled sink handed out by setLogSink: given back, it is unwrapped, so
// a sink put aside and restored (a capture's) keeps its levels.
struct LevelForwarder {
  LevelLogSink sink;
  void operator()(const std::string& line) const { sink(LogLevel::kInfo, line); }
};

std::string format(const char* format, va_list ap) {
  char buf[4096];
  std::vsnprintf(buf, sizeof buf, format, ap);
  std::string line(buf);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}
}  // namespace

void logLine(const std::string& line, LogLevel level) {
  LevelLogSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) {
    sink(level, line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string line = format(fmt, ap);
  va_end(ap);
  logLine(line, LogLevel::kInfo);
}

void log(LogLevel level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string line = format(fmt, ap);
  va_end(ap);
  logLine(line, level);
}

LevelLogSink setLevelLogSink(LevelLogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LevelLogSink old = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return old;
}

LogSink setLogSink(LogSink sink) {
  LevelLogSink levelled;
  if (const auto* forwarder = sink.target<LevelForwarder>()) {
    levelled = forwarder->sink;
  } else if (sink) {
    levelled = [plain = std::move(sink)](LogLevel, const std::string& line) { plain(line); };
  }
  LevelLogSink old = setLevelLogSink(std::move(levelled));
  if (!old) return nullptr;
  return LevelForwarder{std::move(old)};
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  previous_ = setLevelLogSink([this](LogLevel level, const std::string& line) {
    lines_.push_back(line);
    levels_.push_back(level);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  });
}

LogCapture::~LogCapture() { setLevelLogSink(previous_); }

bool LogCapture::contains(const std::string& needle) const { return count(needle) > 0; }

std::size_t LogCapture::count(const std::string& needle) const {
  std::size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
