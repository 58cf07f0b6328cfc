// One start of an effect per instant. A spell that fells five monsters
// starts five copies of each of their sounds in the same frame; copies
// started together add up in phase, so they only sound louder and then clip
// in the mixer. The gate lets a second copy of the same effect start only
// once kWindowMs have passed since the first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace engine {

class EffectGate {
 public:
  static constexpr uint32_t kWindowMs = 30;

  // The id of the copy of `path` started less than kWindowMs before `nowMs`
  // (milliseconds of a clock that may wrap), or 0 when a new copy may start.
  unsigned recentCopy(const std::string& path, uint32_t nowMs) const {
    auto it = started_.find(path);
    return it != started_.end() && nowMs - it->second.first < kWindowMs ? it->second.second : 0;
  }
  // Notes that copy `id` of `path` started at `nowMs`.
  void started(const std::string& path, uint32_t nowMs, unsigned id) { started_[path] = {nowMs, id}; }
  void clear() { started_.clear(); }

 private:
  std::map<std::string, std::pair<uint32_t, unsigned>> started_;
};

}  // namespace engine
