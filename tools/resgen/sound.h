// Placeholder sounds: short synthesised tones as 16-bit mono WAV bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

constexpr int kSampleRate = 22050;

// `style` is the waveform (sine, square, saw, noise); `data` is
// "<start Hz> <end Hz> <milliseconds>". Music: style "melody", data
// "<ms per note> <MIDI note>...". Returns false on bad data.
bool synthesise(const std::string& style, const std::string& data, std::vector<int16_t>& samples, std::string& error);
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int rate = kSampleRate);

}  // namespace resgen
