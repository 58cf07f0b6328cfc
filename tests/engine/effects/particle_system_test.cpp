/*
 * Runs particle emitters in a headless scene and checks emission, self-removal, seeding and the
 * handling of bad definition files. Emitters come either from a ParticleDesc in memory or from a
 * plist written under the resource root, are added to the scene, and then live through fixed
 * frames of 1/64 s. The expected particle counts follow from rate, lifespan and the number of
 * frames stepped.
 */
#include "engine/effects/particle_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/assets/texture_cache.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"

namespace {

using engine::ParticleSystem;
using engine::formats::ParticleDesc;

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    fx->runScene();
  }
  void TearDown() override { fx.reset(); }

  // 10 particles a second living 0.5 s, for one second.
  static ParticleDesc burst() {
    // Rate times lifespan bounds the living particles at about 10 * 0.5 = 5, far below
    // maxParticles, so the limit of 50 does not affect the counts below.
    ParticleDesc d;
    d.maxParticles = 50;
    d.emissionRate = 10;
    d.lifespan = 0.5f;
    d.duration = 1;
    d.speed = 40;
    d.speedVariance = 20;
    d.angleVariance = 180;
    d.textureFileName = "particleTexture.png";
    return d;
  }
  std::unique_ptr<engine::testing::HeadlessFixture> fx;
};

TEST_F(ParticleTest, EmitsAtItsRateThenRemovesItselfWhenTheLastParticleDies) {
  // The image lies beside the plist because its name is resolved against the directory of the
  // plist, which gives the key "v3/particleTexture.png".
  ASSERT_TRUE(engine::formats::writePng(fx->resourceRoot() + "v3/particleTexture.png",
                                        engine::formats::Image(4, 4, engine::Rgba(255, 255, 255, 255))));
  ASSERT_TRUE(engine::formats::writeParticlePlist(fx->resourceRoot() + "v3/p0.plist", burst()));
  ParticleSystem* ps = ParticleSystem::create("v3/p0.plist");
  ASSERT_NE(ps, nullptr);
  EXPECT_TRUE(engine::TextureCache::instance().contains("v3/particleTexture.png"));
  EXPECT_EQ(ps->getTexture(), engine::TextureCache::instance().find("v3/particleTexture.png"));
  ps->setSeed(42);
  // The emitter takes itself out of the scene at the end; this reference keeps it alive for the
  // checks made after that.
  engine::RefPtr<ParticleSystem> keep(ps);
  fx->scene()->addChild(ps, 0, 301);

  // 1/64 s frames: one particle about every 0.1 s, each living 0.5 s (the
  // checks stay clear of the emission instants).
  fx->step(30);  // 0.47 s
  // Particles born near 0.1, 0.2, 0.3 and 0.4 s are alive at 30 / 64 = 0.47 s.
  EXPECT_EQ(ps->particleCount(), 4u);
  fx->step(30);  // 0.94 s: the first four have died
  // At 0.94 s the living ones are those born near 0.5, 0.6, 0.7, 0.8 and 0.9 s.
  EXPECT_EQ(ps->particleCount(), 5u);
  EXPECT_TRUE(ps->isActive());
  fx->step(8);  // 1.06 s: emission has stopped
  EXPECT_FALSE(ps->isActive());
  const std::size_t alive = ps->particleCount();
  EXPECT_GT(alive, 0u);
  EXPECT_EQ(ps->getParent(), fx->scene());
  std::size_t quads = 0;
  // Each living particle gives one draw command that carries the emitter as its node, so counting
  // those commands must match particleCount().
  for (const auto& c : fx->backend().lastFrame().commands()) quads += c.node == ps;
  EXPECT_EQ(quads, alive);
  fx->step(40);  // 1.69 s: the last one, born by 1 s, has died
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_EQ(ps->getParent(), nullptr);
  EXPECT_EQ(fx->scene()->childWithTag(301), nullptr);
}

TEST_F(ParticleTest, EndlessOrKeptEmittersStay) {
  ParticleDesc endless = burst();
  // A duration of -1 makes the emitter run without an end. After 200 frames, or 3.1 s, it holds
  // steady at 10 * 0.5 = 5 particles.
  endless.duration = -1;
  ParticleSystem* a = ParticleSystem::createWithDesc(endless);
  ParticleSystem* b = ParticleSystem::createWithDesc(burst());
  // With automatic removal off, the finished emitter stays in the scene with no particles left.
  b->setAutoRemoveOnFinish(false);
  fx->scene()->addChild(a);
  fx->scene()->addChild(b);
  fx->step(200);
  EXPECT_EQ(a->getParent(), fx->scene());
  EXPECT_TRUE(a->isActive());
  EXPECT_EQ(a->particleCount(), 5u);
  EXPECT_EQ(b->getParent(), fx->scene());
  EXPECT_EQ(b->particleCount(), 0u);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndTheGameSequenceIsUntouched) {
  ParticleSystem* a = ParticleSystem::createWithDesc(burst());
  ParticleSystem* b = ParticleSystem::createWithDesc(burst());
  ParticleSystem* c = ParticleSystem::createWithDesc(burst());
  a->setSeed(7);
  b->setSeed(7);
  c->setSeed(8);
  for (auto* p : {a, b, c}) fx->scene()->addChild(p);
  // Takes the first value that seed 99 gives, then seeds again. If stepping the emitters drew from
  // the global lrand48 sequence, the next call would return a later value instead.
  srand48(99);
  const long expected = lrand48();
  srand48(99);
  fx->step(20);
  EXPECT_EQ(lrand48(), expected);
  // 20 frames are 0.31 s, enough for the births near 0.1, 0.2 and 0.3 s.
  ASSERT_EQ(a->particleCount(), 3u);
  ASSERT_EQ(b->particleCount(), 3u);
  bool differs = false;
  for (std::size_t i = 0; i < a->particleCount(); ++i) {
    EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
    differs = differs || !(a->particles()[i].pos == c->particles()[i].pos);
  }
  EXPECT_TRUE(differs);
}

// No image file is written here, so the picture has to come from the bytes inside the plist. Its
// odd size of 3 x 5 shows that it is the embedded one. It is cached under the key the file would
// have had, and the load does not count as a miss.
TEST_F(ParticleTest, EmbeddedImageDataStandsInForAMissingFile) {
  ParticleDesc d = burst();
  auto png = engine::formats::encodePng(engine::formats::Image(3, 5, engine::Rgba(0, 255, 0, 255)));
  d.textureImageData.assign(png.begin(), png.end());
  ASSERT_TRUE(engine::formats::writeParticlePlist(fx->resourceRoot() + "fx/p1.plist", d));
  ParticleSystem* ps = ParticleSystem::create("fx/p1.plist");
  ASSERT_NE(ps->getTexture(), nullptr);
  EXPECT_EQ(ps->getTexture()->pixelsWide(), 3);
  EXPECT_EQ(ps->getTexture()->pixelsHigh(), 5);
  EXPECT_EQ(engine::TextureCache::instance().find("fx/particleTexture.png"), ps->getTexture());
  EXPECT_EQ(engine::TextureCache::instance().missCount(), 0u);
}

// An unreadable definition gives an emitter with nothing to emit, which is not null and leaves the
// scene within two frames.
TEST_F(ParticleTest, AMissingDefinitionIsLoggedAndGivesAnEmptyEmitterThatGoes) {
  ParticleSystem* ps = ParticleSystem::create("v3/none.plist");
  ASSERT_NE(ps, nullptr);
  fx->scene()->addChild(ps, 0, 300);
  fx->step(2);
  EXPECT_EQ(fx->scene()->childWithTag(300), nullptr);
  EXPECT_TRUE(fx->log().contains("v3/none.plist"));
}

TEST_F(ParticleTest, AHugeParticleCountIsUnreadableAndGivesAnEmptyEmitter) {
  engine::formats::PlistValue root = engine::formats::particleToPlist(burst());
  // One key is replaced in an otherwise good definition, so the refusal can come from nothing but
  // maxParticles. The emitter then has a maxParticles of 0 instead of a converted 1e300.
  root.set("maxParticles", engine::formats::PlistValue::real(1e300));
  ASSERT_TRUE(engine::formats::writePlist(fx->resourceRoot() + "v3/huge.plist", root));
  ParticleSystem* ps = ParticleSystem::create("v3/huge.plist");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->desc().maxParticles, 0);
  fx->scene()->addChild(ps, 0, 302);
  fx->step(2);
  EXPECT_EQ(fx->scene()->childWithTag(302), nullptr);
  EXPECT_EQ(fx->log().count("maxParticles out of range"), 1u);
}

}  // namespace
