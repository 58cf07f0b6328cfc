#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"

namespace engine {

struct SdlAudioEngine::Impl {
  std::map<std::string, Mix_Chunk*> effects;
  Mix_Music* music = nullptr;
  std::string musicPath;
  // Whether this object started SDL audio and so owes one matching SDL_QuitSubSystem.
  bool subsystem = false;

  // Clears the path along with the music, so musicPath never names a track that is no longer
  // loaded.
  void dropMusic() {
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    musicPath.clear();
  }
};

namespace {
// Adding 0.5 rounds to the nearest step of the mixer's 0 to 128 scale: 0.7 gives 89.6, then 90.1,
// cut to 90.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

SdlAudioEngine::SdlAudioEngine() : impl_(std::make_unique<Impl>()) {}

SdlAudioEngine::~SdlAudioEngine() { end(); }

bool SdlAudioEngine::ensureOpen() {
  if (open_) return true;
  // One failure is remembered until end(), so a machine without sound is not probed and logged at
  // every effect.
  if (failed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("AudioEngine: cannot start SDL audio: %s; playing without sound", SDL_GetError());
    failed_ = true;
    return false;
  }
  impl_->subsystem = true;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("AudioEngine: cannot open the audio device: %s; playing without sound", Mix_GetError());
    // Undoes the steps above in reverse order, leaving nothing for end() to close.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->subsystem = false;
    failed_ = true;
    return false;
  }
  Mix_AllocateChannels(16);
  // Brings in the volumes that were set before the device was open; channel -1 means all channels.
  Mix_Volume(-1, mixVolume(effectsVolume_));
  Mix_VolumeMusic(mixVolume(musicVolume_));
  open_ = true;
  return true;
}

void* SdlAudioEngine::loadEffect(const std::string& path) {
  auto it = impl_->effects.find(path);
  if (it != impl_->effects.end()) return it->second;
  std::string full = FileUtils::instance().fullPathForFilename(path);
  Mix_Chunk* chunk = full.empty() ? nullptr : Mix_LoadWAV(full.c_str());
  if (!chunk) {
    // insert() reports true only for a new path, so a missing sound played every frame is logged
    // once. Music failures share the same set.
    if (reported_.insert(path).second)
      log("AudioEngine: cannot load the sound \"%s\": %s", path.c_str(), full.empty() ? "refused" : Mix_GetError());
    return nullptr;
  }
  impl_->effects[path] = chunk;
  return chunk;
}

void SdlAudioEngine::preloadEffect(const std::string& path) {
  if (ensureOpen()) loadEffect(path);
}

unsigned SdlAudioEngine::playEffect(const std::string& path) {
  if (!ensureOpen()) return 0;
  auto* chunk = static_cast<Mix_Chunk*>(loadEffect(path));
  if (!chunk) return 0;
  const uint32_t now = SDL_GetTicks();
  if (unsigned copy = gate_.recentCopy(path, now)) return copy;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return 0;  // every channel busy: the sound is dropped
  Mix_Volume(channel, mixVolume(effectsVolume_));
  const unsigned id = static_cast<unsigned>(channel) + 1;
  gate_.started(path, now, id);
  return id;
}

void SdlAudioEngine::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
  gate_.clear();
}

void SdlAudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = std::clamp(volume, 0.f, 1.f);
  if (open_) Mix_Volume(-1, mixVolume(effectsVolume_));
}

void SdlAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  if (!ensureOpen()) return;
  Mix_HaltMusic();
  // The same track starts over without being loaded again. For another path the old track is freed
  // before the new one loads, so a failed load leaves no music at all.
  if (!impl_->music || impl_->musicPath != path) {
    impl_->dropMusic();
    std::string full = FileUtils::instance().fullPathForFilename(path);
    impl_->music = full.empty() ? nullptr : Mix_LoadMUS(full.c_str());
    if (!impl_->music) {
      if (reported_.insert(path).second)
        log("AudioEngine: cannot load the music \"%s\": %s", path.c_str(), full.empty() ? "refused" : Mix_GetError());
      return;
    }
    impl_->musicPath = path;
  }
  Mix_VolumeMusic(mixVolume(musicVolume_));
  // A loop count of -1 repeats forever; 0 plays the track once.
  if (Mix_PlayMusic(impl_->music, loop ? -1 : 0) != 0)
    log("AudioEngine: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
  if (!open_) return;
  Mix_HaltMusic();
  // Without releaseData the track stays loaded, and playing the same path again skips the file.
  if (releaseData) impl_->dropMusic();
}

void SdlAudioEngine::pauseBackgroundMusic() {
  if (open_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
  if (open_) Mix_ResumeMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.f, 1.f);
  if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

// SDL_mixer counts paused music as playing, so both questions are needed.
bool SdlAudioEngine::isBackgroundMusicPlaying() const { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

std::size_t SdlAudioEngine::loadedEffectCount() const { return impl_->effects.size(); }

void SdlAudioEngine::end() {
  if (!impl_) return;
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  // Chunks and music are freed while the mixer is still open and after playback has stopped, so no
  // channel is reading them.
  for (auto& [path, chunk] : impl_->effects) Mix_FreeChunk(chunk);
  impl_->effects.clear();
  impl_->dropMusic();
  if (open_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  impl_->subsystem = false;
  open_ = false;
  failed_ = false;
}

bool installDesktopAudio() {
  auto mixer = std::make_unique<SdlAudioEngine>();
  // The device is tried before the engine is installed, so a failure puts the silent engine in its
  // place.
  if (!mixer->open()) {
    AudioEngine::setInstance(std::make_unique<SilentAudioEngine>());
    return false;
  }
  log("AudioEngine: sound on the \"%s\" audio driver", SDL_GetCurrentAudioDriver());
  AudioEngine::setInstance(std::move(mixer));
  return true;
}

}  // namespace engine
