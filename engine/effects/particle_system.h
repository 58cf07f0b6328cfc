// A particle emitter read from a particle property list (the keys are listed
// in engine/formats/particle.h). Particles live in the emitter's own space
// and are drawn as textured squares, tinted with their colour.
//
// The emitter draws its randomness from its own seeded generator, never from
// the process's lrand48 sequence the game rules use. It steps once per frame
// through the scheduler, so it starts when it is on stage. With a finite
// duration it stops emitting once that time has passed and, by default,
// removes itself from its parent when its last particle has died.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/formats/particle.h"
#include "engine/scene/node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  // Reads the definition through the file utilities. A missing or broken
  // file is logged and gives an emitter that shows nothing and removes
  // itself, never null.
  static ParticleSystem* create(const std::string& plistPath);
  // From a definition in memory; a null texture draws flat squares.
  static ParticleSystem* createWithDesc(const formats::ParticleDesc& desc, Texture* texture = nullptr);
  bool initWithDesc(const formats::ParticleDesc& desc, Texture* texture);

  // Restarts the generator's sequence (tests).
  void setSeed(uint64_t seed) { random_.reseed(seed); }

  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  // Stops emitting; the living particles go on until they die.
  void stopSystem();
  // Starts emitting again from the beginning, without particles.
  void resetSystem();
  bool isActive() const { return active_; }
  std::size_t particleCount() const { return particles_.size(); }
  float getElapsed() const { return elapsed_; }

  const formats::ParticleDesc& desc() const { return desc_; }
  // -1 = until removed.
  float getDuration() const { return desc_.duration; }
  // Particles per second in force (maxParticles / lifespan when the file
  // gives none).
  float getEmissionRate() const { return emissionRate_; }

  Texture* getTexture() const { return texture_; }
  void setTexture(Texture* t) { texture_ = t; }
  Blend getBlend() const { return blend_; }
  void setBlend(Blend b) { blend_ = b; }

  void update(float dt) override;
  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

  struct Particle {
    Vec2 pos, dir;
    float radialAccel = 0, tangentialAccel = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float dr = 0, dg = 0, db = 0, da = 0;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  void addParticle();
  // A value ± variance from the generator.
  float vary(float base, float variance) { return base + variance * random_.signedUnit(); }

  formats::ParticleDesc desc_;
  RefPtr<Texture> texture_;
  Blend blend_;
  Random random_;
  std::vector<Particle> particles_;
  float emissionRate_ = 0;
  float emitCounter_ = 0;
  float elapsed_ = 0;
  bool active_ = true;
  bool autoRemove_ = true;
};

}  // namespace engine
