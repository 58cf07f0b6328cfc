// Which sound backend the desktop gets: the mixer where a device opens,
// otherwise silence after one log line; never a growing call list.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/effect_gate.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

// Puts SDL's audio driver back to the tests' dummy one.
struct AudioDriver {
  // The final 1 makes setenv overwrite a value that is already set. Declare the guard before
  // installDesktopAudio(), so the name is in place when the backend is chosen.
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() {
    // With no instance set, the next instance() call gives the silent default, so no mixer reaches
    // the next test.
    AudioEngine::setInstance(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST(DesktopAudio, TheDefaultBackendIsSilentAndKeepsNoCalls) {
  AudioEngine::setInstance(nullptr);
  AudioEngine& a = AudioEngine::instance();
  ASSERT_NE(dynamic_cast<SilentAudioEngine*>(&a), nullptr);
  for (int i = 0; i < 1000; ++i) a.playEffect("tone/btn.mp3");
  // 0 is the silent engine's effect id; the recording engine of the platform tests returns a
  // non-zero one.
  EXPECT_EQ(a.playEffect("tone/btn.mp3"), 0u);
  a.setEffectsVolume(0.25f);
  a.setBackgroundMusicVolume(0.5f);
  a.playBackgroundMusic("tone/m.mp3", true);
  // Silence still keeps state: both volumes and the playing flag read back as set. The two volumes
  // differ, so swapping them would show.
  EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.25f);
  EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 0.5f);
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  a.stopBackgroundMusic(false);
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

TEST(DesktopAudio, TheMixerOpensOnTheDummyDriver) {
  AudioDriver driver("dummy");
  LogCapture logs;
  EXPECT_TRUE(installDesktopAudio());
  auto* mixer = dynamic_cast<SdlAudioEngine*>(&AudioEngine::instance());
  ASSERT_NE(mixer, nullptr);
  EXPECT_TRUE(mixer->isOpen());
  EXPECT_TRUE(logs.contains("sound on the \"dummy\" audio driver"));
}

// A short 16-bit mono WAV of a steady tone.
void writeTone(const std::string& path, int samples) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(t[k]));
  };
  tag("RIFF");
  u32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  tag("data");
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(i % 50 < 25 ? 4000 : -4000));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

TEST(EffectGate, ACopyStartsOncePerInstantAndEachEffectOnItsOwn) {
  EffectGate gate;
  EXPECT_EQ(gate.recentCopy("tone/gold.mp3", 1000), 0u);
  gate.started("tone/gold.mp3", 1000, 7);
  struct Case {
    const char* path;
    uint32_t at;
    unsigned copy;
  } cases[] = {
      {"tone/gold.mp3", 1000, 7},                              // the same frame
      {"tone/gold.mp3", 1000 + EffectGate::kWindowMs - 1, 7},  // still the same instant
      {"tone/gold.mp3", 1000 + EffectGate::kWindowMs, 0},      // later: a copy of its own
      {"tone/bomb.mp3", 1000, 0},                              // another effect
  };
  for (const Case& c : cases) EXPECT_EQ(gate.recentCopy(c.path, c.at), c.copy) << c.path << " at " << c.at;
  // The milliseconds clock wraps after 49 days.
  gate.started("tone/hail.mp3", 0xFFFFFFF0u, 3);
  EXPECT_EQ(gate.recentCopy("tone/hail.mp3", 0x00000005u), 3u);
  gate.clear();
  EXPECT_EQ(gate.recentCopy("tone/hail.mp3", 0x00000005u), 0u);
}

TEST(DesktopAudio, TheSameEffectAskedForTwiceAtOnceStartsOnce) {
  AudioDriver driver("dummy");
  testing::HeadlessFixture fx;
  writeTone(fx.resourceRoot() + "a.wav", 22050);
  writeTone(fx.resourceRoot() + "b.wav", 22050);
  SdlAudioEngine mixer;
  ASSERT_TRUE(mixer.open());
  const unsigned first = mixer.playEffect("a.wav");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(mixer.playEffect("a.wav"), first) << "the copy already playing";
  EXPECT_EQ(mixer.playEffect("a.wav"), first);
  const unsigned other = mixer.playEffect("b.wav");
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, first);
  EXPECT_EQ(Mix_Playing(-1), 2) << "one channel for each effect";
  mixer.stopAllEffects();
  EXPECT_NE(mixer.playEffect("a.wav"), 0u) << "after a stop the effect starts again";
  EXPECT_EQ(Mix_Playing(-1), 1);
  mixer.end();
}

TEST(DesktopAudio, NoAudioDeviceGivesSilenceAndOneLogLine) {
  AudioDriver driver("no-such-driver");
  LogCapture logs;
  EXPECT_FALSE(installDesktopAudio());
  AudioEngine& a = AudioEngine::instance();
  EXPECT_NE(dynamic_cast<SilentAudioEngine*>(&a), nullptr);
  a.preloadEffect("tone/btn.mp3");
  a.playEffect("tone/btn.mp3");
  a.playBackgroundMusic("tone/m.mp3", true);
  // Exactly one line after three sound calls: the install reports the missing device and the calls
  // add nothing.
  EXPECT_EQ(logs.count("AudioEngine:"), 1u);
  EXPECT_TRUE(logs.contains("playing without sound"));
}

}  // namespace
}  // namespace engine
