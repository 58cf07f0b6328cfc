#include "tools/resgen/sound.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace resgen {

namespace {
constexpr double kTau = 6.283185307179586;

double wave(const std::string& style, double phase, uint32_t& noise, double& low, double cutoff) {
  double p = phase - std::floor(phase);
  if (style == "square") return p < 0.5 ? 1.0 : -1.0;
  if (style == "saw") return 2 * p - 1;
  if (style == "noise") {
    noise = noise * 1664525u + 1013904223u;
    double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    low += cutoff * (white - low);  // one-pole low-pass: lower pitch = darker noise
    return low;
  }
  return std::sin(kTau * p);
}

// A square or a saw sounds louder than a sine of the same peak, and noise
// louder still for its length: their peaks are set lower.
double loudnessOf(const std::string& style) {
  if (style == "square") return 0.6;
  if (style == "saw") return 0.8;
  return 1.0;
}

// The wave scaled so its largest sample is `peak`; the filtered noise's
// level depends on its pitch, so every sound is measured, not assumed.
void toSamples(const std::vector<double>& wave, double peak, std::vector<int16_t>& samples) {
  double largest = 0;
  for (double v : wave) largest = std::max(largest, std::abs(v));
  double gain = largest > 0 ? peak / largest : 0;
  samples.reserve(wave.size());
  for (double v : wave) samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v * gain, -peak, peak))));
}
}  // namespace

bool synthesise(const std::string& style, const std::string& data, std::vector<int16_t>& samples, std::string& error) {
  samples.clear();
  std::istringstream in(data);
  if (style == "melody") {
    double noteMs = 0;
    if (!(in >> noteMs) || noteMs <= 0) {
      error = "melody needs \"<ms per note> <notes...>\"";
      return false;
    }
    std::vector<int> notes;
    for (int n; in >> n;) notes.push_back(n);
    if (notes.empty()) {
      error = "melody without notes";
      return false;
    }
    auto perNote = static_cast<std::size_t>(noteMs / 1000.0 * kSampleRate);
    std::vector<double> tune;
    for (int n : notes) {
      double f = 440.0 * std::pow(2.0, (n - 69) / 12.0);
      for (std::size_t i = 0; i < perNote; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, i / 200.0) * std::exp(-3.0 * static_cast<double>(i) / perNote);
        double v =
            0.5 * std::sin(kTau * f * t) + 0.2 * std::sin(kTau * 2 * f * t) + 0.15 * std::sin(kTau * f * 0.5 * t);
        tune.push_back(v * env);
      }
    }
    toSamples(tune, kMusicPeak, samples);
    return true;
  }
  double f0 = 0, f1 = 0, ms = 0;
  if (!(in >> f0 >> f1 >> ms) || f0 <= 0 || f1 <= 0 || ms <= 0 || ms > 10000) {
    error = "sound needs \"<start Hz> <end Hz> <milliseconds>\"";
    return false;
  }
  if (style != "sine" && style != "square" && style != "saw" && style != "noise") {
    error = "unknown waveform \"" + style + "\"";
    return false;
  }
  auto n = static_cast<std::size_t>(ms / 1000.0 * kSampleRate);
  double phase = 0, low = 0;
  uint32_t noise = 12345u;
  std::vector<double> sound;
  sound.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double f = f0 + (f1 - f0) * t;
    phase += f / kSampleRate;
    double cutoff = std::min(1.0, f / 4000.0);
    double env = std::min(1.0, i / 110.0) * (1.0 - t) * (1.0 - t);
    sound.push_back(wave(style, phase, noise, low, cutoff) * env);
  }
  toSamples(sound, kEffectPeak * loudnessOf(style), samples);
  return true;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(t[k]));
  };
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  // This size leaves out the tag and itself: 36 more header bytes, then the samples.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace resgen
