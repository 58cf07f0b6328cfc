// Sound effects and background music. The game talks to AudioEngine::
// instance(); the desktop host installs the SDL2_mixer backend (or the silent
// one where no audio device opens), tests the recording backend. Audio never
// stops the game: a device that cannot open or a
// missing file is logged (once) and the call does nothing.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/effect_gate.h"

namespace engine {

class AudioEngine {
 public:
  // The installed backend; a SilentAudioEngine until one is installed.
  static AudioEngine& instance();
  // Installs a backend (null puts a fresh silent one back).
  static void setInstance(std::unique_ptr<AudioEngine> engine);

  virtual ~AudioEngine() = default;

  // Paths are resource names ("tone/btn.mp3").
  virtual void preloadEffect(const std::string& path) = 0;
  // Not looped. Returns an id (0 when nothing plays).
  virtual unsigned playEffect(const std::string& path) = 0;
  virtual void stopAllEffects() = 0;
  // 0..1; applies to later and to playing effects.
  virtual void setEffectsVolume(float volume) = 0;
  virtual float getEffectsVolume() const = 0;

  // Starts the music from the beginning.
  virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
  // With releaseData the decoded music is dropped as well.
  virtual void stopBackgroundMusic(bool releaseData = false) = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;
  virtual float getBackgroundMusicVolume() const = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;

  // Shuts the audio down; later calls do nothing until audio is used again.
  virtual void end() = 0;
};

// Plays nothing and remembers only the volumes and whether music would play:
// the backend of a machine without an audio device.
class SilentAudioEngine : public AudioEngine {
 public:
  void preloadEffect(const std::string&) override {}
  unsigned playEffect(const std::string&) override { return 0; }
  void stopAllEffects() override {}
  void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
  float getEffectsVolume() const override { return effectsVolume_; }
  void playBackgroundMusic(const std::string&, bool) override { musicPlaying_ = true; }
  void stopBackgroundMusic(bool) override { musicPlaying_ = false; }
  void pauseBackgroundMusic() override {}
  void resumeBackgroundMusic() override {}
  void setBackgroundMusicVolume(float volume) override { musicVolume_ = volume; }
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
  void end() override { musicPlaying_ = false; }

 private:
  float effectsVolume_ = 1, musicVolume_ = 1;
  bool musicPlaying_ = false;
};

// Tests only: plays nothing and keeps a log of every call (the list grows
// with each call), one text per call:
// "preloadEffect tone/a.mp3", "playEffect tone/a.mp3", "stopAllEffects",
// "setEffectsVolume 0.5", "playBackgroundMusic tone/m.mp3 loop" (or
// "once"), "stopBackgroundMusic keep" (or "release"),
// "pauseBackgroundMusic", "resumeBackgroundMusic",
// "setBackgroundMusicVolume 1", "end".
class RecordingAudioEngine : public AudioEngine {
 public:
  void preloadEffect(const std::string& path) override;
  unsigned playEffect(const std::string& path) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
  void end() override;

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  const std::string& musicPath() const { return musicPath_; }

 private:
  std::vector<std::string> calls_;
  float effectsVolume_ = 1, musicVolume_ = 1;
  bool musicPlaying_ = false;
  std::string musicPath_;
  unsigned nextId_ = 1;
};

// SDL2_mixer. The device opens at the first call; if it cannot, that is
// logged once and every call does nothing. Effects are decoded once and
// kept; the format is found from the content (MP3, WAV, OGG ...). The same
// effect asked for again at the same instant is not started twice
// (EffectGate): playEffect gives the id of the copy already playing.
class SdlAudioEngine : public AudioEngine {
 public:
  SdlAudioEngine();
  ~SdlAudioEngine() override;

  void preloadEffect(const std::string& path) override;
  unsigned playEffect(const std::string& path) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override;
  void end() override;

  // Opens the device now; false (logged once) when it cannot.
  bool open() { return ensureOpen(); }
  // Whether the device is open (after the first call tried to open it).
  bool isOpen() const { return open_; }
  std::size_t loadedEffectCount() const;

 private:
  struct Impl;
  bool ensureOpen();
  void* loadEffect(const std::string& path);

  std::unique_ptr<Impl> impl_;
  EffectGate gate_;
  bool open_ = false;
  bool failed_ = false;
  float effectsVolume_ = 1, musicVolume_ = 1;
  std::set<std::string> reported_;
};

// The desktop's sound: installs the SDL2_mixer backend when its device opens
// (on SDL's dummy driver too), otherwise the silent backend, after the one
// log line that says why. True when the mixer was installed.
bool installDesktopAudio();

}  // namespace engine
