#include "engine/effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/image_decoder.h"
#include "engine/assets/plist_reader.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// The raw numbers are cast straight to BlendFactor later, so this test keeps out values other than
// 0, 1 and 0x0300 to 0x0307 inclusive.
bool knownFactor(uint32_t f) { return f == 0 || f == 1 || (f >= 0x0300 && f <= 0x0307); }

// The image of a definition: the cached texture under the derived key, the
// file under that key, the embedded image data, or (logged) the cache's
// placeholder.
Texture* particleTexture(const std::string& plistPath, const formats::ParticleDesc& d) {
  TextureCache& cache = TextureCache::instance();
  const std::string key = d.textureFileName.empty() ? "" : derivedKey(plistPath, d.textureFileName);
  if (!key.empty()) {
    if (Texture* t = cache.find(key)) return t;
    if (FileUtils::instance().isFileExist(key)) return cache.load(key);
  }
  if (!d.textureImageData.empty()) {
    std::string error;
    DecodedImage img = decodeImageBytes(d.textureImageData.data(), d.textureImageData.size(), &error);
    if (img.ok()) {
      Texture* t = Texture::createFromPixels(img.width, img.height, std::move(img.rgba), key);
      const std::string bytes = d.textureImageData;
      t->setReloader([bytes](Texture& tex) {
        DecodedImage again = decodeImageBytes(bytes.data(), bytes.size());
        if (!again.ok()) return false;
        tex.setPixels(again.width, again.height, std::move(again.rgba));
        return true;
      });
      // Decoded again from the bytes held here, never from the disk.
      t->setRestorable(true);
      if (!key.empty()) cache.add(key, t);
      return t;
    }
    log("particles: '%s': embedded image data cannot be decoded: %s", plistPath.c_str(), error.c_str());
  }
  if (!key.empty()) return cache.load(key);  // logs the miss, gives the placeholder
  log("particles: '%s' names no texture; particles are drawn flat", plistPath.c_str());
  return nullptr;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistPath) {
  formats::PlistValue root;
  formats::ParticleDesc desc;
  std::string why;
  if (!loadPlistFile(plistPath, root) || !formats::particleFromPlist(root, desc, &why)) {
    if (why.empty())
      log("particles: '%s' is no particle definition; the emitter stays empty", plistPath.c_str());
    else
      log("particles: '%s' is no particle definition (%s); the emitter stays empty", plistPath.c_str(), why.c_str());
    // Drops whatever the failed parse left behind. With no particles and duration 0, the first
    // update stops the emitter and, finding nothing alive, takes it off its parent.
    desc = formats::ParticleDesc{};
    desc.maxParticles = 0;
    desc.duration = 0;
    return createWithDesc(desc, nullptr);
  }
  return createWithDesc(desc, particleTexture(plistPath, desc));
}

ParticleSystem* ParticleSystem::createWithDesc(const formats::ParticleDesc& desc, Texture* texture) {
  auto* p = new ParticleSystem();
  if (!p->initWithDesc(desc, texture)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

// Copies the definition and repairs the values the simulation relies on: the count and the
// lifespan end up at 0 or above. Call it before the first update, since the emission rate is
// worked out here and not again.
bool ParticleSystem::initWithDesc(const formats::ParticleDesc& desc, Texture* texture) {
  desc_ = desc;
  if (desc_.maxParticles < 0) {
    log("particles: maxParticles %d is negative; using 0", desc_.maxParticles);
    desc_.maxParticles = 0;
  }
  // Written as a negated comparison so that NaN becomes 0 as well as negative values.
  if (!(desc_.lifespan >= 0)) desc_.lifespan = 0;
  // A rate given in the definition wins. Otherwise it is the one that keeps the emitter about
  // full: 100 particles living 2 seconds give 50 per second. With lifespan 0 the rate is 0 and
  // update emits nothing.
  if (desc_.emissionRate > 0)
    emissionRate_ = desc_.emissionRate;
  else
    emissionRate_ = desc_.lifespan > 0 ? static_cast<float>(desc_.maxParticles) / desc_.lifespan : 0;
  if (knownFactor(desc_.blendSource) && knownFactor(desc_.blendDestination)) {
    blend_ = Blend{static_cast<BlendFactor>(desc_.blendSource), static_cast<BlendFactor>(desc_.blendDestination)};
  } else {
    log("particles: unknown blend factors 0x%x/0x%x; using the normal blend", desc_.blendSource,
        desc_.blendDestination);
    blend_ = Blend::normal();
  }
  texture_ = texture;
  // The 4096 caps the memory set aside up front, not the number of particles; the vector grows
  // past it if the definition allows more.
  particles_.reserve(static_cast<std::size_t>(std::min(desc_.maxParticles, 4096)));
  startFrameUpdate();
  return true;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

// The random generator is left where it is, so a restarted emitter goes on with new values unless
// setSeed is called as well.
void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

// Draws every starting value at random and stores the end values as rates of change per second, so
// update needs just additions. Each vary call takes a number from the generator; adding, dropping
// or reordering calls changes what a given seed produces.
void ParticleSystem::addParticle() {
  const formats::ParticleDesc& d = desc_;
  Particle p;
  p.timeToLive = std::max(0.0f, vary(d.lifespan, d.lifespanVariance));
  p.pos = Vec2(d.positionVarianceX * random_.signedUnit(), d.positionVarianceY * random_.signedUnit());

  auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  const float sr = clamp01(vary(d.startColor.r, d.startColorVariance.r));
  const float sg = clamp01(vary(d.startColor.g, d.startColorVariance.g));
  const float sb = clamp01(vary(d.startColor.b, d.startColorVariance.b));
  const float sa = clamp01(vary(d.startColor.a, d.startColorVariance.a));
  const float er = clamp01(vary(d.endColor.r, d.endColorVariance.r));
  const float eg = clamp01(vary(d.endColor.g, d.endColorVariance.g));
  const float eb = clamp01(vary(d.endColor.b, d.endColorVariance.b));
  const float ea = clamp01(vary(d.endColor.a, d.endColorVariance.a));
  // Guards the divisions below. A particle with no lifetime gets finite rates and is removed in
  // the same update that emitted it.
  const float life = p.timeToLive > 0 ? p.timeToLive : 1;
  p.r = sr, p.g = sg, p.b = sb, p.a = sa;
  p.dr = (er - sr) / life, p.dg = (eg - sg) / life, p.db = (eb - sb) / life, p.da = (ea - sa) / life;

  p.size = std::max(0.0f, vary(d.startSize, d.startSizeVariance));
  // An endSize of exactly -1 means the size stays as it started, with deltaSize left at 0.
  // Otherwise a particle going from 10 to 30 in 2 seconds gets a deltaSize of 10 per second.
  if (d.endSize != -1) p.deltaSize = (std::max(0.0f, vary(d.endSize, d.endSizeVariance)) - p.size) / life;

  p.rotation = vary(d.startSpin, d.startSpinVariance);
  p.deltaRotation = (vary(d.endSpin, d.endSpinVariance) - p.rotation) / life;

  // Degrees, counted anticlockwise from the positive x axis: 90 sends the particle straight up.
  const float angle = vary(d.angle, d.angleVariance) * kPi / 180.0f;
  const float speed = vary(d.speed, d.speedVariance);
  p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
  p.radialAccel = vary(d.radialAccel, d.radialAccelVariance);
  p.tangentialAccel = vary(d.tangentialAccel, d.tangentialAccelVariance);
  particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
  // Negative counts were raised to 0 on initialisation, so this conversion cannot wrap round to a
  // huge limit.
  const std::size_t maxCount = static_cast<std::size_t>(desc_.maxParticles);
  if (active_ && emissionRate_ > 0) {
    const float interval = 1.0f / emissionRate_;
    // Time is not banked while the emitter is full; otherwise a long full spell would be followed
    // by a burst as soon as places came free.
    if (particles_.size() < maxCount) emitCounter_ += dt;
    // Several particles can be due in one tick, and the remainder carries over. At 10 per second a
    // step of 0.25 emits two and leaves about 0.05 in the counter.
    while (particles_.size() < maxCount && emitCounter_ >= interval) {
      addParticle();
      emitCounter_ -= interval;
    }
  }
  elapsed_ += dt;
  // Tested after emission, so the tick that reaches the duration still emits its share. A negative
  // duration does not end by itself.
  if (active_ && desc_.duration >= 0 && elapsed_ >= desc_.duration) stopSystem();

  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Removal moves the last particle into the gap, which avoids shifting the rest but does not
      // keep their order. The index stays put so that the moved particle is stepped too.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    Vec2 radial;
    const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
    // At the emitter's origin there is no outward direction; radial stays zero there and gravity
    // alone acts, without a division by zero.
    if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
    // The outward direction turned a quarter anticlockwise: (1, 0) becomes (0, 1), so a positive
    // value swings particles anticlockwise around the origin.
    const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
    const Vec2 accel(radial.x * p.radialAccel + tangential.x + desc_.gravityX,
                     radial.y * p.radialAccel + tangential.y + desc_.gravityY);
    // The velocity is updated before the position, so this tick's acceleration already affects
    // this tick's movement.
    p.dir = Vec2(p.dir.x + accel.x * dt, p.dir.y + accel.y * dt);
    p.pos = Vec2(p.pos.x + p.dir.x * dt, p.pos.y + p.dir.y * dt);
    p.r += p.dr * dt, p.g += p.dg * dt, p.b += p.db * dt, p.a += p.da * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  // A stop by hand through stopSystem ends here too, not just an elapsed duration. To reuse an
  // emitter after that, switch autoRemove_ off first.
  if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
    // Our parent may hold the last reference: stay alive until the frame's
    // pool drain, after this update has returned.
    retain();
    autorelease();
    removeFromParent(true);
  }
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world) {
  if (particles_.empty()) return;
  const float tw = texture_ ? static_cast<float>(texture_->pixelsWide()) : 0;
  const float th = texture_ ? static_cast<float>(texture_->pixelsHigh()) : 0;
  // Clamps before scaling, since accumulated steps can carry a channel slightly outside 0..1 and
  // the byte conversion would wrap.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Quad;
    cmd.texture = texture_;
    // The node's opacity scales alpha alone: a particle alpha of 0.5 under opacity 102 gives 0.2,
    // stored as 51.
    cmd.color = Rgba(byte(p.r), byte(p.g), byte(p.b), byte(p.a * static_cast<float>(opacity_) / 255.0f));
    cmd.blend = blend_;
    cmd.node = this;
    const float h = p.size / 2;
    // Clockwise rotation in a y-up space.
    const float rad = p.rotation * kPi / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    const Vec2 corner[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
    // Texture coordinates are in pixels with row 0 at the top, so the two bottom corners take th.
    // Without a texture all four are (0, 0).
    const Vec2 uv[4] = {{0, th}, {tw, th}, {0, 0}, {tw, 0}};
    for (int i = 0; i < 4; ++i) {
      const Vec2 local(p.pos.x + corner[i].x * c + corner[i].y * s, p.pos.y - corner[i].x * s + corner[i].y * c);
      cmd.pos[i] = world.apply(local);
      cmd.uv[i] = uv[i];
    }
    list.addQuad(std::move(cmd));
  }
}

}  // namespace engine
