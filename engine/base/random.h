// The engine's own seeded generator (particles and other effects). The game's
// rules draw from their own generator; the two never share a sequence.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x9e3779b97f4a7c15ull) { reseed(seed); }
  void reseed(uint64_t s) { state_ = s ? s : 0x9e3779b97f4a7c15ull; }
  uint64_t next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Uniform in [0, 1).
  float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
  // Uniform in [-1, 1).
  float signedUnit() { return unit() * 2.0f - 1.0f; }

 private:
  uint64_t state_;
};

}  // namespace engine
