// Fuzzes the particle definitions: the input is a particle property list,
// loaded as the game loads one and run for a few frames on a headless
// stage, drawn every frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/texture_cache.h"
#include "engine/effects/particle_system.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"

namespace {

engine::testing::HeadlessFixture& fixture() {
  static auto* fx = [] {
    auto* f = new engine::testing::HeadlessFixture();
    f->runScene();
    engine::formats::writePng(f->resourceRoot() + "fx/particleTexture.png",
                              engine::formats::Image(4, 4, engine::Rgba(255, 255, 255, 255)));
    return f;
  }();
  return *fx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::testing::HeadlessFixture& fx = fixture();
  fx.log().clear();
  engine::formats::writeFile(fx.resourceRoot() + "fx/p.plist", std::string(reinterpret_cast<const char*>(data), size));
  // Held here: a finished emitter leaves the stage by itself.
  engine::RefPtr<engine::ParticleSystem> ps(engine::ParticleSystem::create("fx/p.plist"));
  if (!ps) __builtin_trap();  // never null
  if (ps->desc().maxParticles < 0 || ps->desc().maxParticles > engine::formats::kMaxParticleCount) __builtin_trap();
  ps->setSeed(1);
  fx.scene()->addChild(ps.get(), 0, 77);
  fx.step(4, 0.25f);
  if (ps->particleCount() > static_cast<std::size_t>(ps->desc().maxParticles)) __builtin_trap();
  fx.scene()->removeChildWithTag(77, true);
  fx.step(1);
  engine::TextureCache::reset();  // every name the input made up goes again
  return 0;
}
