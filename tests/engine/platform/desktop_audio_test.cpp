// Which sound backend the desktop gets: the mixer where a device opens,
// otherwise silence after one log line; never a growing call list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"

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
