#include "engine/platform/audio_engine.h"

#include <cstdio>

namespace engine {
namespace {

std::unique_ptr<AudioEngine>& slot() {
  static std::unique_ptr<AudioEngine> p;
  return p;
}

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

AudioEngine& AudioEngine::instance() {
  auto& p = slot();
  if (!p) p = std::make_unique<SilentAudioEngine>();
  return *p;
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  auto& p = slot();
  if (p) p->end();
  p = std::move(engine);
}

void RecordingAudioEngine::preloadEffect(const std::string& path) { calls_.push_back("preloadEffect " + path); }

unsigned RecordingAudioEngine::playEffect(const std::string& path) {
  calls_.push_back("playEffect " + path);
  return nextId_++;
}

void RecordingAudioEngine::stopAllEffects() { calls_.push_back("stopAllEffects"); }

void RecordingAudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = volume;
  calls_.push_back("setEffectsVolume " + num(volume));
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  musicPath_ = path;
  musicPlaying_ = true;
  calls_.push_back("playBackgroundMusic " + path + (loop ? " loop" : " once"));
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
  musicPlaying_ = false;
  if (releaseData) musicPath_.clear();
  calls_.push_back(std::string("stopBackgroundMusic ") + (releaseData ? "release" : "keep"));
}

void RecordingAudioEngine::pauseBackgroundMusic() { calls_.push_back("pauseBackgroundMusic"); }
void RecordingAudioEngine::resumeBackgroundMusic() { calls_.push_back("resumeBackgroundMusic"); }

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = volume;
  calls_.push_back("setBackgroundMusicVolume " + num(volume));
}

void RecordingAudioEngine::end() {
  musicPlaying_ = false;
  calls_.push_back("end");
}

}  // namespace engine
