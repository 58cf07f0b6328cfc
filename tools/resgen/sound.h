// Placeholder sounds: short synthesised tones as 16-bit mono WAV bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

constexpr int kSampleRate = 22050;

// Peaks of the generated sounds, well under full scale (32767): the mixer
// sums every channel that plays, and a busy battle moment (several strikes,
// a spell, coins, a monster's cry, over the music) must still not clip.
constexpr int kEffectPeak = 7000;  // about -13 dBFS
constexpr int kMusicPeak = 5000;   // about -16 dBFS

// `style` is the waveform (sine, square, saw, noise); `data` is
// "<start Hz> <end Hz> <milliseconds>". Music: style "melody", data
// "<ms per note> <MIDI note>...". Every effect peaks at kEffectPeak scaled
// by its waveform's loudness, the music at kMusicPeak. Returns false on bad
// data.
bool synthesise(const std::string& style, const std::string& data, std::vector<int16_t>& samples, std::string& error);
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int rate = kSampleRate);

}  // namespace resgen
