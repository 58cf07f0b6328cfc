// The generated sounds leave headroom: each one, decoded from the tree the
// way the game loads it, peaks well under full scale, and the busiest moment
// of a battle mixed as the mixer sums its channels (strikes, spells, coins
// and a monster's cry over the music) does not clip.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/effect_gate.h"
#include "engine/testing/headless_fixture.h"
#include "tools/battlesim/BattleSim.h"
#include "tools/resgen/manifest.h"
#include "tools/resgen/sound.h"

namespace {

constexpr int kRate = 22050;
constexpr int kFullScale = 32767;

using Samples = std::vector<int16_t>;

int peakOf(const Samples& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

class SoundHeadroom : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(QV_RES_DIR) + "/.generated")) GTEST_SKIP() << "no generated resource tree";
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    open_ = true;
  }
  void TearDown() override {
    if (!open_) return;
    Mix_CloseAudio();
    Mix_Quit();
  }

  // The file as the mixer plays it: 16-bit mono at kRate.
  static Samples decoded(const std::string& path) {
    std::string full = std::string(QV_RES_DIR) + "/" + path;
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
      ADD_FAILURE() << path << ": " << Mix_GetError();
      return {};
    }
    const auto* data = reinterpret_cast<const int16_t*>(chunk->abuf);
    Samples out(data, data + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return out;
  }

  bool open_ = false;
};

TEST(SoundSynthesis, EveryWaveformPeaksAtItsLevelWithNoSampleAtFullScale) {
  struct Case {
    const char* style;
    const char* data;
    int peak;
  };
  // The bright noise (a high cut-off) is the one that used to overflow.
  const Case cases[] = {
      {"sine", "880 880 120", resgen::kEffectPeak},         {"square", "1490 496 210", resgen::kEffectPeak * 6 / 10},
      {"saw", "900 450 320", resgen::kEffectPeak * 8 / 10}, {"noise", "3000 1500 250", resgen::kEffectPeak},
      {"noise", "300 40 400", resgen::kEffectPeak},         {"melody", "250 60 64 67 72", resgen::kMusicPeak},
  };
  for (const Case& c : cases) {
    Samples s;
    std::string why;
    ASSERT_TRUE(resgen::synthesise(c.style, c.data, s, why)) << c.style << ": " << why;
    EXPECT_NEAR(peakOf(s), c.peak, 1) << c.style << " " << c.data;
    EXPECT_LT(peakOf(s), kFullScale / 4) << c.style << " " << c.data;
  }
}

TEST_F(SoundHeadroom, EverySoundOfTheTreePeaksUnderHalfScaleAndIsHeard) {
  resgen::Manifest manifest;
  std::vector<std::string> errors;
  resgen::loadManifest(QV_RES_MANIFEST, manifest, errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  int checked = 0;
  for (const auto& e : manifest.entries) {
    if (e.kind != resgen::Kind::Effect && e.kind != resgen::Kind::Music) continue;
    Samples s = decoded(e.path);
    ASSERT_FALSE(s.empty()) << e.path;
    EXPECT_LT(peakOf(s), kFullScale / 2) << e.path;
    EXPECT_GT(peakOf(s), kFullScale / 20) << e.path << " is too quiet to hear";
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// Sounds started at given times (ms), summed as the mixer sums its channels.
struct Cue {
  std::string path;
  int atMs;
};

struct MixLevel {
  int peak = 0;
  int clipped = 0;  // samples at full scale
};

// `cues` mixed over the looping `music`, started `musicAt` samples into it.
MixLevel mixOf(const std::vector<Cue>& cues, std::map<std::string, Samples>& sounds, const Samples& music,
               std::size_t musicAt, const std::function<Samples(const std::string&)>& load) {
  std::size_t length = 0;
  for (const Cue& cue : cues) {
    Samples& s = sounds[cue.path];
    if (s.empty()) s = load(cue.path);
    length = std::max(length, static_cast<std::size_t>(cue.atMs) * kRate / 1000 + s.size());
  }
  std::vector<int> mix(length, 0);
  for (std::size_t i = 0; i < length && !music.empty(); ++i) mix[i] = music[(musicAt + i) % music.size()];
  for (const Cue& cue : cues) {
    const Samples& s = sounds[cue.path];
    std::size_t at = static_cast<std::size_t>(cue.atMs) * kRate / 1000;
    for (std::size_t i = 0; i < s.size(); ++i) mix[at + i] += s[i];
  }
  MixLevel level;
  for (int v : mix) {
    level.peak = std::max(level.peak, std::abs(v));
    level.clipped += std::abs(v) >= kFullScale;
  }
  return level;
}

TEST_F(SoundHeadroom, TheBusiestBattleMomentStaysUnderFullScale) {
  std::map<std::string, Samples> sounds;
  const Samples music = decoded("tone/func.mp3");
  ASSERT_FALSE(music.empty());
  // Rain of fire, lightning, hail and a bomb at once, three quick strikes
  // with the strongest weapons, two coins flying home and a monster's cry.
  const std::vector<Cue> moment = {
      {"tone/rainOfFire.mp3", 0}, {"tone/wOfh.mp3", 30},       {"tone/bomb.mp3", 40},       {"tone/hail.mp3", 50},
      {"tone/weapon_11.mp3", 0},  {"tone/weapon_11.mp3", 90},  {"tone/weapon_10.mp3", 180}, {"tone/gold.mp3", 10},
      {"tone/gold.mp3", 80},      {"tone/monster_24.mp3", 20},
  };
  // The moment against every part of the tune.
  MixLevel worst;
  for (std::size_t start = 0; start < music.size(); start += kRate / 20) {
    MixLevel m = mixOf(moment, sounds, music, start, decoded);
    worst.peak = std::max(worst.peak, m.peak);
    worst.clipped += m.clipped;
  }
  EXPECT_EQ(worst.clipped, 0);
  // A decibel of room left for the resampling to the device's rate.
  EXPECT_LT(worst.peak, kFullScale * 89 / 100) << "peak " << worst.peak;
  RecordProperty("MixPeak", worst.peak);
}

// Level 2 played through the real battle (its rain-of-fire lesson answered,
// a strike every five frames with the strongest weapon, boxes answered): the
// sounds it asks for, started as the mixer starts them at the frames it asks
// for them and mixed over the music, never reach full scale. (The rain of
// fire fells five monsters in one frame: five coin sounds and five cries.)
TEST_F(SoundHeadroom, LevelTwosRainOfFireWithFastStrikesDoesNotClip) {
  battlesim::BattleSetup setup;
  setup.level = 2;
  setup.weaponId = 10;
  setup.seed = 3;
  setup.maxFrames = 60 * 40;
  setup.guidesDone = false;
  setup.autoTutorial = true;
  setup.autoBox = 20;
  setup.autoStrike = 5;
  battlesim::BattleSim sim(setup);
  ASSERT_TRUE(sim.start());
  std::vector<Cue> cues;
  std::size_t seen = 0;
  engine::EffectGate gate;  // as the mixer starts them: one copy per instant
  int asked = 0;
  while (sim.step()) {
    const auto& calls = sim.fixture().audio().calls();
    for (; seen < calls.size(); ++seen) {
      if (calls[seen].rfind("playEffect ", 0) != 0) continue;
      const std::string path = calls[seen].substr(11);
      const auto ms = static_cast<uint32_t>(sim.frame() * 1000 / 60);
      ++asked;
      if (gate.recentCopy(path, ms)) continue;
      gate.started(path, ms, 1);
      cues.push_back({path, static_cast<int>(ms)});
    }
  }
  const bool rain = std::any_of(cues.begin(), cues.end(), [](const Cue& c) { return c.path == "tone/rainOfFire.mp3"; });
  ASSERT_TRUE(rain) << "the lesson casts the rain of fire";
  EXPECT_GT(asked, 100) << "a busy battle";
  EXPECT_LT(static_cast<int>(cues.size()), asked) << "a spell fells several monsters at once";
  std::map<std::string, Samples> sounds;
  const Samples music = decoded("tone/func.mp3");
  MixLevel level = mixOf(cues, sounds, music, 0, decoded);
  EXPECT_EQ(level.clipped, 0) << "of " << cues.size() << " sounds";
  EXPECT_LT(level.peak, kFullScale * 89 / 100);
  RecordProperty("BattlePeak", level.peak);
  RecordProperty("BattleSounds", static_cast<int>(cues.size()));
}

}  // namespace
